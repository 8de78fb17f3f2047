#include "platform/file_identity.h"

#include "platform/path_walk.h"

#include <atomic>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>

namespace platform {
namespace {

std::atomic<bool> no_birth_times{false};

FileId id_of(int dirfd, const char* name, int flags)
{
    struct statx sx {};
    if (::statx(dirfd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &sx) != 0)
        return {};
    FileId id;
    id.device = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id.inode = sx.stx_ino;
    id.born_known = (sx.stx_mask & STATX_BTIME) != 0 && !no_birth_times;
    if (id.born_known) {
        id.born_s = sx.stx_btime.tv_sec;
        id.born_ns = sx.stx_btime.tv_nsec;
    }
    id.known = true;
    return id;
}

}   // namespace

FileId file_id_of(int fd)
{
    if (fd < 0) return {};
    return id_of(fd, "", AT_EMPTY_PATH);
}

FileId file_id_at(int folder, const std::string& name)
{
    if ((folder < 0 && folder != AT_FDCWD) || name.empty()) return {};
    return id_of(folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

Sameness is_that_file(const FileId& now, const FileId& id)
{
    using Kind = Sameness::Kind;
    if (!now || !id || now.device != id.device || now.inode != id.inode) return Kind::other;
    if (!now.born_known || !id.born_known) return Kind::cannot_tell;
    return now.born_s == id.born_s && now.born_ns == id.born_ns ? Kind::same : Kind::other;
}

Sameness is_that_file(std::uint64_t device, std::uint64_t inode, const FileId& id)
{
    FileId now;
    now.device = device;
    now.inode = inode;
    now.known = true;
    return is_that_file(now, id);
}

Sameness is_that_file(const EntryId& now, const EntryId& id)
{
    if (now.name != id.name) return Sameness::Kind::other;
    return is_that_file(now.folder, id.folder);
}

Sameness is_that_file(const PassedLink& now, const PassedLink& was)
{
    // Made again leading elsewhere, it is another link whatever its number and time.
    if (now.text != was.text) return Sameness::Kind::other;
    const Sameness at = is_that_file(now.at, was.at);
    if (!at.may_be()) return at;
    const Sameness link = is_that_file(now.link, was.link);
    return at.cannot_tell() && link ? Sameness(Sameness::Kind::cannot_tell) : link;
}

std::optional<EntryId> entry_id(const FileHandle& folder, const std::string& name)
{
    if (!folder) return std::nullopt;
    FileId id = file_id_of(folder.fd());
    if (!id) return std::nullopt;
    return EntryId{id, name};
}

bool one_entry(const WalkEnd& a, const WalkEnd& b)
{
    // Both walks' folders and entries are open now: their numbers are their own.
    if (a.name == b.name) {
        const std::optional<EntryId> ia = entry_id(a.folder, a.name);
        const std::optional<EntryId> ib = entry_id(b.folder, b.name);
        if (ia && ib && is_that_file(*ia, *ib).may_be()) return true;
    }
    // One entry with no other name: the names differ only as the folder lets them
    // (letter case), or one of them is a mount of the file itself. A hard link has
    // another name, which a rename over this one leaves as it was.
    return a.exists && b.exists && a.entry.st_nlink == 1
           && is_that_file(file_id_of(a), file_id_of(b)).may_be();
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

void set_no_birth_times(bool none)
{
    no_birth_times = none;
}

}   // namespace platform
