#pragma once

#include "platform/path_walk.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// Whether two walks' ends (LastPart::keep or follow) are one entry, as a write at
// either would see it: their folders are one folder (by device and inode, whatever
// names or mounts led there) and the names are the same; or the entries are one
// (device and inode of the entry itself) that has no other name, as in a folder that
// takes names in any letter case. Another hard link to the file, in another folder or
// under another name, is another file: a write that renames a new file over one of
// them leaves the other its bytes. A name nothing stands at is the same only as
// itself, by the folder and the name.
bool one_entry(const WalkEnd& a, const WalkEnd& b);

// A file as a walk (LastPart::follow) reached it, kept beyond the walk: the entry by
// identity, the links followed on the way to it, and the file itself when one stood
// there, each held open while the identity lives (copies share the handles), so that
// none of their numbers goes to another file meanwhile. What a window holds, compared
// with what a command writes: never by a path, which may lead elsewhere by then.
struct FileIdentity {
    EntryId at;
    std::vector<PassedLink> links;
    bool exists = false;
    FileId file;   // when `exists`
};
// The identity of the entry a walk reached, and of what stood there then.
std::optional<FileIdentity> identity_of(const WalkEnd& at);

// Whether the names `a` and `b` stand for one file (one_entry), each walked as a write
// at it walks (walk_path, a link at the name not followed). A name whose walk fails (a
// folder on the way missing, a link that may not be followed) is no file a write
// could reach.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}   // namespace platform
