#pragma once

#include <filesystem>

namespace platform {

// Whether the names `a` and `b` stand for one file, as a write at either name would
// see it: their folders are one folder (by device and inode, whatever names or mounts
// lead to it) and the names are the same; or the entries at the names are one (device
// and inode of the entry itself, a link at the name not followed) that has no other
// name, as in a folder that takes names in any letter case. Another hard link to the
// file, in another folder or under another name, is another file: a write that
// renames a new file over one of them leaves the other its bytes. A name nothing
// stands at is the same only as itself, by the folder and the name.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}   // namespace platform
