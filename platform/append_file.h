#pragma once

#include <string>

namespace platform {

// Opens the regular file at `path` to append to it, never through a link at the name
// and never a FIFO or a device (the open cannot block). The descriptor, or -1 when
// no regular file stands there (nothing, a link, anything else) or it cannot be
// written; the caller closes it.
int open_for_append(const std::string& path);

}   // namespace platform
