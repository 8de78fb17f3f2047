#include "platform/append_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A process that opens the FIFO for reading, which waits for a writer, and says so on
// its pipe as soon as the open returns.
class WaitingReader {
public:
    explicit WaitingReader(const fs::path& fifo) : m_fifo(fifo)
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
    // True once the process waits in its open of the FIFO (the kernel shows the call
    // it sleeps in), checked for up to two seconds.
    bool waiting() const
    {
        const std::string syscall = "/proc/" + std::to_string(m_pid) + "/syscall";
        const std::string open_call = std::to_string(SYS_openat) + " ";
        for (int i = 0; i < 400 && m_pid > 0; ++i) {
            if (read_file(syscall).rfind(open_call, 0) == 0) return true;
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
    fs::path m_fifo;
    pid_t m_pid = -1;
    int m_result = -1;
};

// Appending opened the name for writing first and looked at what it had opened only
// then: a FIFO's waiting reader was let go, a device opened for writing; and a file
// with other names was appended to, so io.txt, a second name of the user's held.bas,
// grew that file. Anything but a regular file of one name is refused before anything
// is opened for writing; the regular file alone is appended to.
TEST(AppendFile, OnlyARegularFileOfOneNameIsOpenedForAppending)
{
    enum class Setup { fifo, dev_null_link, dev_null_folder_link, folder, socket, hard_link, file };
    struct Case {
        const char* what;
        Setup setup;
        const char* refusal;   // the end of the reason; none: appended to
    };
    const char* const not_regular = " is not a regular file; it was not written.";
    const Case cases[] = {
        {"/dev/null through the user's own link at the name", Setup::dev_null_link, not_regular},
        {"/dev/null through the user's own folder link", Setup::dev_null_folder_link, not_regular},
        {"a folder", Setup::folder, not_regular},
        {"a socket", Setup::socket, not_regular},
        {"another name of one of the user's files", Setup::hard_link,
         " has other names (hard links); it was not appended to."},
        {"a regular file", Setup::file, nullptr},
        // Last: a system that does not show the reader waiting skips it.
        {"a FIFO with a reader waiting", Setup::fifo, not_regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvantis_test::TempFolder dir;
        fs::path target = dir.path() / "io.txt";
        std::optional<WaitingReader> reader;
        int socket = -1;
        switch (c.setup) {
        case Setup::fifo:
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
            reader.emplace(target);
            if (!reader->waiting()) GTEST_SKIP() << "the kernel does not show a waiting call";
            break;
        case Setup::dev_null_link: fs::create_symlink("/dev/null", target); break;
        case Setup::dev_null_folder_link:
            fs::create_directory_symlink("/dev", dir.path() / "dev");
            target = dir.path() / "dev" / "null";
            break;
        case Setup::folder: fs::create_directory(target); break;
        case Setup::socket: {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(target.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, target.c_str());
            ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                      0);
            break;
        }
        case Setup::hard_link:
            std::ofstream(dir.path() / "held.bas", std::ios::binary) << "held";
            fs::create_hard_link(dir.path() / "held.bas", target);
            break;
        case Setup::file: std::ofstream(target, std::ios::binary) << "old"; break;
        }
        std::string why;
        const int fd = platform::open_for_append(target.string(), &why);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "new", 3), 3);
            ::close(fd);
        }
        if (socket >= 0) ::close(socket);
        if (!c.refusal) {
            EXPECT_GE(fd, 0) << why;
            EXPECT_EQ(read_file(target), "oldnew");
            continue;
        }
        EXPECT_LT(fd, 0);
        EXPECT_TRUE(why.ends_with(c.refusal)) << why;
        if (reader) {
            EXPECT_FALSE(reader->let_go());
        }
        if (c.setup == Setup::hard_link) {
            EXPECT_EQ(read_file(dir.path() / "held.bas"), "held");
        }
    }
}

}   // namespace
