#pragma once

#include "tests/support/fs_image.h"

namespace corvantis_test {

// While it lives, the temporary folders this thread makes are on btrfs, whose files
// fstat numbers by subvolume while the kernel's maps give the file system's own device.
// made() is false where it cannot be made, and why() says what failed, for a test to
// skip with.
// Only these two are seen, as a fixture derives from it beside others.
class BtrfsTmpdir : private FsImage {
public:
    BtrfsTmpdir() : FsImage(FileSystem::btrfs) {}
    using FsImage::made;
    using FsImage::why;
};

}   // namespace corvantis_test
