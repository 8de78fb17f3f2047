#include "platform/safe_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool write_all(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path final_target(const std::filesystem::path& target)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

}   // namespace

bool write_file_safely(const std::filesystem::path& target, std::string_view bytes)
{
    const std::filesystem::path path = final_target(target);
    std::string name = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    // mkstemp makes 0600: a replaced file keeps its own mode, a new one gets
    // the usual mode under the umask.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // No fsync: the write and close errors are what a full or failing disk
    // reports, and waiting for the disk on every save would be felt.
    const bool written = write_all(fd, bytes);
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written && closed) {
        std::filesystem::rename(name, path, ec);
        if (!ec) return true;
    }
    std::filesystem::remove(name, ec);
    return false;
}

}   // namespace platform
