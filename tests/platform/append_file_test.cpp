#include "platform/append_file.h"
#include "platform/path_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/as_another_user.h"
#include "tests/support/temp_folder.h"
#include "tests/support/waiting_reader.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using corvantis_test::WaitingReader;

// Appending opened the name for writing first and looked at what it had opened only
// then: a FIFO's waiting reader was let go, a device opened for writing; and a file
// with other names was appended to, so io.txt, a second name of the user's held.bas,
// grew that file. Anything but a regular file of one name is refused before anything
// is opened for writing; the regular file alone is appended to.
TEST(AppendFile, OnlyARegularFileOfOneNameIsOpenedForAppending)
{
    enum class Setup {
        fifo,
        dev_null_link,
        dev_null_folder_link,
        folder,
        socket,
        hard_link,
        read_only,
        file
    };
    struct Case {
        const char* what;
        Setup setup;
        const char* refusal;   // the end of the reason; none: appended to
    };
    const char* const not_regular = " is not a regular file; it was not written.";
    const Case cases[] = {
        {"/dev/null through the user's own link at the name", Setup::dev_null_link,
         " is a link; it was not written through."},
        {"/dev/null through the user's own folder link", Setup::dev_null_folder_link, not_regular},
        {"a folder", Setup::folder, not_regular},
        {"a socket", Setup::socket, not_regular},
        {"another name of one of the user's files", Setup::hard_link,
         " has other names (hard links); it was not appended to."},
        // As every writer refuses it, root too: nothing in its mode lets it be written.
        {"a read-only file", Setup::read_only, " is read-only; it was not written."},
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
        case Setup::read_only:
            std::ofstream(target, std::ios::binary) << "old";
            ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
            break;
        case Setup::file: std::ofstream(target, std::ios::binary) << "old"; break;
        }
        // What the run's question is told beforehand is what the open then does.
        EXPECT_EQ(platform::appends_to(target.string()), c.refusal == nullptr);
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
        if (c.setup == Setup::read_only) {
            EXPECT_EQ(read_file(target), "old");
        }
    }
}

// Without /proc the entry the walk reached cannot be opened from the walk's handle, and
// appending fell back to opening the name: a FIFO renamed over io.txt after the walk was
// opened and its waiting reader let go. Where the handle cannot be reopened nothing is
// opened, and the reason says why. Run in a child with a /proc of its own that is empty
// (a mount namespace: root only).
TEST(AppendFile, WithoutProcTheNameIsNeverOpenedAgain)
{
    if (::geteuid() != 0) GTEST_SKIP() << "an empty /proc needs a mount namespace: root only";
    corvantis_test::TempFolder dir;
    const fs::path target = dir.path() / "io.txt";
    const fs::path fifo = dir.path() / "fifo";
    std::ofstream(target, std::ios::binary) << "old";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WaitingReader reader(fifo);
    if (!reader.waiting()) GTEST_SKIP() << "the kernel does not show a waiting call";
    bool entered = false;
    const std::optional<std::string> out = corvantis_test::in_child(
        [] {
            return ::unshare(CLONE_NEWNS) == 0
                   && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                   && ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
        },
        [&] {
            platform::set_after_walk_hook([&](const fs::path&) { fs::rename(fifo, target); });
            std::string why;
            const int fd = platform::open_for_append(target.string(), &why);
            return (fd >= 0 ? "opened " : "refused ") + why;
        },
        &entered);
    // The reader is let go at the FIFO's own name when the test ends.
    if (fs::is_fifo(target)) fs::rename(target, fifo);
    if (!entered) GTEST_SKIP() << "no mount namespace here";
    EXPECT_FALSE(reader.let_go()) << "the FIFO at the name was opened";
    ASSERT_TRUE(out) << "the child failed";
    EXPECT_EQ(*out, "refused " + target.string()
                       + " could not be opened without looking its name up again (the system "
                         "has no /proc); it was not written.");
}

}   // namespace
