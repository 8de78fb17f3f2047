#pragma once

#include <string>

namespace platform {

// Opens the regular file at `path` to append to it, never through a link at the name,
// never a FIFO or a device, never a file with other names (hard links), whose other
// names would change with it. The path is walked as every write walks it (walk_path):
// another user's link in a shared folder on the way is not followed. What the walk
// reached is looked at before anything is opened for writing, and only that entry is
// opened then (a FIFO put at the name since is never opened, so a reader waiting on
// it stays waiting). The descriptor, or -1 (with the reason in `why`, when given) when
// no regular file of one name stands there (nothing, a link, anything else), it cannot
// be written or the way to it may not be followed; `other_names`, when given, is set
// when it was refused for its other names. The caller closes it.
int open_for_append(const std::string& path, std::string* why = nullptr,
                    bool* other_names = nullptr);

}   // namespace platform
