#include "platform/file_identity.h"

#include "platform/path_walk.h"

#include <sys/stat.h>

namespace platform {

bool one_entry(const WalkEnd& a, const WalkEnd& b)
{
    if (a.name == b.name) {
        const std::optional<EntryId> ia = entry_id(a.folder, a.name);
        if (ia && ia == entry_id(b.folder, b.name)) return true;
    }
    // One entry with no other name: the names differ only as the folder lets them
    // (letter case), or one of them is a mount of the file itself. A hard link has
    // another name, which a rename over this one leaves as it was.
    return a.exists && b.exists && a.entry.st_nlink == 1 && is_that_file(a.entry, file_id_of(b));
}

std::optional<FileIdentity> identity_of(const WalkEnd& at)
{
    std::optional<EntryId> id = entry_id(at.folder, at.name);
    if (!id) return std::nullopt;
    return FileIdentity{std::move(*id), at.links, at.exists, file_id_of(at)};
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Each name as a write there reaches it: the folders by the walk, links and mounts
    // on the way followed, a link at the name itself not.
    const std::optional<WalkEnd> wa = walk_path(a, LastPart::keep);
    if (!wa) return false;
    const std::optional<WalkEnd> wb = walk_path(b, LastPart::keep);
    return wb && one_entry(*wa, *wb);
}

}   // namespace platform
