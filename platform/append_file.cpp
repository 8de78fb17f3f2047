#include "platform/append_file.h"

#include "platform/path_walk.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool one_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry the walk holds open, opened again for appending: only that file, whatever
// has taken its name since. Where the system cannot reopen a handle, the name is
// opened, and what it opens is checked to be that entry.
int reopen_for_append(const WalkEnd& at)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const std::string handle = "/proc/self/fd/" + std::to_string(at.entry_handle.fd());
    const int fd = ::open(handle.c_str(), flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    return ::openat(at.folder.fd(), at.name.c_str(), flags | O_NOFOLLOW);
}

}   // namespace

int open_for_append(const std::string& path, std::string* why, bool* other_names)
{
    const auto refuse = [why](const std::string& text) {
        if (why) *why = text;
        return -1;
    };
    const std::optional<WalkEnd> at = walk_path(path, LastPart::keep, why);
    if (!at) return -1;
    const std::string shown = at->shown.string();
    if (!at->exists) return refuse(shown + ": " + std::strerror(ENOENT));
    if (!S_ISREG(at->entry.st_mode))
        return refuse(shown + " is not a regular file; it was not written.");
    if (at->entry.st_nlink > 1) {
        if (other_names) *other_names = true;
        return refuse(shown + " has other names (hard links); it was not appended to.");
    }
    const int fd = reopen_for_append(*at);
    if (fd < 0) return refuse(shown + ": " + std::strerror(errno));
    // Still the entry the walk saw, at its name, with no other name given it meanwhile.
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !one_inode(opened, at->entry)
        || opened.st_nlink > 1
        || ::fstatat(at->folder.fd(), at->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !one_inode(named, opened)) {
        ::close(fd);
        if (opened.st_nlink > 1 && other_names) *other_names = true;
        return refuse(shown + " changed while it was opened; it was not written.");
    }
    return fd;
}

}   // namespace platform
