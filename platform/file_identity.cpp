#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

std::function<void(FileId&)>& id_seam()
{
    static std::function<void(FileId&)> seam;
    return seam;
}

// The file systems that give a file a new number when the kernel meets it again after
// dropping its cached inode: FUSE without use_ino (which statfs cannot tell from FUSE
// with it), and the kernel's FAT and exFAT drivers (iunique()).
constexpr long fuse_magic = 0x65735546;
constexpr long msdos_magic = 0x4d44;
constexpr long exfat_magic = 0x2011BAB0;

bool keeps_numbers(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    const long type = static_cast<long>(fs.f_type);
    return type != fuse_magic && type != msdos_magic && type != exfat_magic;
}

}   // namespace

FileId file_id_of(int fd)
{
    if (fd < 0) return {};
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &sx) != 0)
        return {};
    FileId id;
    id.device = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id.inode = sx.stx_ino;
    id.born_known = (sx.stx_mask & STATX_BTIME) != 0;
    if (id.born_known) {
        id.born_s = sx.stx_btime.tv_sec;
        id.born_ns = sx.stx_btime.tv_nsec;
    }
    id.numbers_kept = keeps_numbers(fd);
    id.known = true;
    if (const auto& seam = id_seam()) seam(id);
    return id;
}

FileId file_id_at(int folder, const std::string& name)
{
    if ((folder < 0 && folder != AT_FDCWD) || name.empty()) return {};
    // Its own handle: a mount at the name is another file system than the folder's.
    const int fd = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const FileId id = file_id_of(fd);
    if (fd >= 0) ::close(fd);
    return id;
}

FileId file_id_of_path(const std::string& path)
{
    if (path.empty()) return {};
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    const FileId id = file_id_of(fd);
    if (fd >= 0) ::close(fd);
    return id;
}

bool same_now(const FileId& a, const FileId& b)
{
    return a && b && a.device == b.device && a.inode == b.inode;
}

Sameness is_that_file(const FileId& now, const FileId& was)
{
    using Kind = Sameness::Kind;
    if (!now || !was || now.device != was.device) return Kind::other;
    if (!now.numbers_kept || !was.numbers_kept) return Kind::cannot_tell;
    if (now.inode != was.inode) return Kind::other;
    if (!now.born_known || !was.born_known) return Kind::cannot_tell;
    return now.born_s == was.born_s && now.born_ns == was.born_ns ? Kind::same : Kind::other;
}

bool same_now(const EntryId& a, const EntryId& b)
{
    return a.name == b.name && same_now(a.folder, b.folder);
}

Sameness is_that_file(const EntryId& now, const EntryId& was)
{
    if (now.name != was.name) return Sameness::Kind::other;
    return is_that_file(now.folder, was.folder);
}

Sameness is_that_file(const PassedLink& now, const PassedLink& was)
{
    using Kind = Sameness::Kind;
    // Made again leading elsewhere, it is another link whatever its number and time.
    if (now.text != was.text) return Kind::other;
    const Sameness at = is_that_file(now.at, was.at);
    if (at.other()) return at;
    const Sameness link = is_that_file(now.link, was.link);
    if (link.other()) return link;
    return at.cannot_tell() || link.cannot_tell() ? Kind::cannot_tell : Kind::same;
}

void set_file_id_seam(std::function<void(FileId&)> seam)
{
    id_seam() = std::move(seam);
}

}   // namespace platform
