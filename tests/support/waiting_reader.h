#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvantis_test {

// A process that opens a FIFO for reading, which waits for a writer, and says so on its
// pipe as soon as the open returns: whatever opens the FIFO for writing lets it go.
class WaitingReader {
public:
    explicit WaitingReader(const std::filesystem::path& fifo) : m_fifo(fifo)
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            const bool sent = ::write(fds[1], "opened", 6) == 6;
            char buffer[64];
            while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {}
            ::_exit(sent ? 0 : 1);
        }
        ::close(fds[1]);
        m_result = fds[0];
    }
    // Lets a reader still waiting go, and ends the process.
    ~WaitingReader()
    {
        if (m_pid <= 0) return;
        const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ::close(m_result);
        ::waitpid(m_pid, nullptr, 0);
    }
    WaitingReader(const WaitingReader&) = delete;
    WaitingReader& operator=(const WaitingReader&) = delete;
    // True once the process waits in its open of the FIFO (the kernel shows the call
    // it sleeps in), checked for up to two seconds.
    bool waiting() const
    {
        const std::string syscall = "/proc/" + std::to_string(m_pid) + "/syscall";
        const std::string open_call = std::to_string(SYS_openat) + " ";
        for (int i = 0; i < 400 && m_pid > 0; ++i) {
            std::ifstream in(syscall);
            const std::string now{std::istreambuf_iterator<char>(in), {}};
            if (now.rfind(open_call, 0) == 0) return true;
            ::usleep(5000);
        }
        return false;
    }
    // Whether its open returned: a writer let it go. Nothing coming within a fifth of a
    // second shows that it still waits.
    bool let_go() const
    {
        pollfd p{m_result, POLLIN, 0};
        return ::poll(&p, 1, 200) > 0;
    }

private:
    std::filesystem::path m_fifo;
    pid_t m_pid = -1;
    int m_result = -1;
};

}   // namespace corvantis_test
