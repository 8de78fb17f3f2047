#pragma once

#include <string>

namespace platform {

// Opens the regular file at `path` to append to it, never through a link at the name
// and never a FIFO or a device (the open cannot block). The path is walked as every
// write walks it (walk_path): another user's link in a shared folder on the way is
// not followed, and the file is opened within the folder the walk reached. The
// descriptor, or -1 (with the reason in `why`, when given) when no regular file
// stands there (nothing, a link, anything else), it cannot be written or the way to
// it may not be followed; the caller closes it.
int open_for_append(const std::string& path, std::string* why = nullptr);

}   // namespace platform
