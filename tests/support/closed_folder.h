#pragma once

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvantis_test {

// Closes a folder for the enclosing scope: no file may be made, renamed or removed in
// it, while the files in it stay writable. A user gets mode 0555; root, who passes every
// mode, gets the immutable attribute, which holds for root too. closed() is false where
// neither works (a file system without the attribute): the caller skips and says why.
class ClosedFolder {
public:
    explicit ClosedFolder(const std::filesystem::path& folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0) return;
            m_mode = st.st_mode & 07777;
            m_closed = ::chmod(folder.c_str(), 0555) == 0;
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_closed = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            m_immutable = m_closed;
        }
        ::close(fd);
    }
    ~ClosedFolder() { open(); }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

    bool closed() const { return m_closed; }
    // Opens the folder again before the end of the scope.
    void open()
    {
        if (!m_closed) return;
        m_closed = false;
        if (!m_immutable) {
            ::chmod(m_folder.c_str(), m_mode);
            return;
        }
        const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

private:
    std::filesystem::path m_folder;
    mode_t m_mode = 0755;
    bool m_closed = false;
    bool m_immutable = false;
};

}   // namespace corvantis_test
