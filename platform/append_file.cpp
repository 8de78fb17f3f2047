#include "platform/append_file.h"

#include "platform/path_walk.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int open_for_append(const std::string& path, std::string* why)
{
    const std::optional<WalkEnd> at = walk_path(path, LastPart::keep, why);
    if (!at) return -1;
    const int fd = ::openat(at->folder.fd(), at->name.c_str(),
                            O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = at->shown.string() + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (why) *why = at->shown.string() + " is not a regular file; it was not written.";
        return -1;
    }
    return fd;
}

}   // namespace platform
