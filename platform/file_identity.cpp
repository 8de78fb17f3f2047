#include "platform/file_identity.h"

#include <mutex>
#include <unordered_map>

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

// Whether the file system of the file open as `fd` keeps its numbers.
bool asked_keeps_numbers(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    const long type = static_cast<long>(fs.f_type);
    return type != fuse_magic && type != msdos_magic && type != exfat_magic;
}

// The system's mount id that is never given to another mount (Linux 6.8 on).
constexpr unsigned statx_mnt_id_unique = 0x4000U;

// The answer of each mount, by its unique id: a mount's file system never changes, and
// asking the file system (statfs sums its free space) costs more than the look itself.
// Where the system names no unique id, it is asked each time, through `name` in `dirfd`
// (empty: `dirfd` itself), which `sx` looked at.
bool keeps_numbers(const struct statx& sx, int dirfd, const std::string& name)
{
    const auto ask = [dirfd, &name, &sx] {
        if (name.empty()) return asked_keeps_numbers(dirfd);
        // An entry that is no mount's root is on its folder's file system.
        if (dirfd != AT_FDCWD && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
            && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0)
            return asked_keeps_numbers(dirfd);
        // A mount at the name is another file system than the folder's.
        const int fd = ::openat(dirfd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return true;
        const bool kept = asked_keeps_numbers(fd);
        ::close(fd);
        return kept;
    };
    if ((sx.stx_mask & statx_mnt_id_unique) == 0) return ask();
    // A walk meets one mount many times in a row; a unique id is never stale.
    thread_local std::uint64_t last_mount = 0;
    thread_local bool last_kept = true;
    if (last_mount != 0 && last_mount == sx.stx_mnt_id) return last_kept;
    const auto remember = [&sx](bool kept) {
        last_mount = sx.stx_mnt_id;
        last_kept = kept;
        return kept;
    };
    static std::mutex lock;
    static std::unordered_map<std::uint64_t, bool> mounts;
    {
        const std::lock_guard<std::mutex> held(lock);
        if (const auto it = mounts.find(sx.stx_mnt_id); it != mounts.end())
            return remember(it->second);
    }
    const bool kept = ask();
    const std::lock_guard<std::mutex> held(lock);
    if (mounts.size() > 4096) mounts.clear();   // mounts come and go over a long session
    mounts.emplace(sx.stx_mnt_id, kept);
    return remember(kept);
}

timespec time_of(const struct statx_timestamp& t)
{
    return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

// The entry `name` of `dirfd` (empty: `dirfd` itself) as statx looks at it, a link there
// not followed; `st` as file_id_of says.
FileId id_at(int dirfd, const std::string& name, struct stat* st)
{
    struct statx sx {};
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME | statx_mnt_id_unique;
    const int flags = (name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW) | AT_STATX_SYNC_AS_STAT;
    if (::statx(dirfd, name.c_str(), flags, mask, &sx) != 0) return {};
    FileId id;
    id.device = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id.inode = sx.stx_ino;
    id.born_known = (sx.stx_mask & STATX_BTIME) != 0;
    if (id.born_known) {
        id.born_s = sx.stx_btime.tv_sec;
        id.born_ns = sx.stx_btime.tv_nsec;
    }
    id.numbers_kept = keeps_numbers(sx, dirfd, name);
    id.known = true;
    if (st) {
        *st = {};
        st->st_dev = static_cast<dev_t>(id.device);
        st->st_ino = sx.stx_ino;
        st->st_mode = sx.stx_mode;
        st->st_nlink = sx.stx_nlink;
        st->st_uid = sx.stx_uid;
        st->st_gid = sx.stx_gid;
        st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
        st->st_size = static_cast<off_t>(sx.stx_size);
        st->st_blksize = static_cast<blksize_t>(sx.stx_blksize);
        st->st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
        st->st_atim = time_of(sx.stx_atime);
        st->st_mtim = time_of(sx.stx_mtime);
        st->st_ctim = time_of(sx.stx_ctime);
    }
    if (const auto& seam = id_seam()) seam(id);
    return id;
}

}   // namespace

FileId file_id_of(int fd, struct stat* st)
{
    if (fd < 0) return {};
    return id_at(fd, {}, st);
}

FileId file_id_at(int folder, const std::string& name)
{
    if ((folder < 0 && folder != AT_FDCWD) || name.empty()) return {};
    return id_at(folder, name, nullptr);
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
