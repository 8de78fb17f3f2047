// No window, open or closed, and no finished command keeps a file or a link open: a
// volume a file was opened from unmounts, and a removed file's space goes back at once.
#include "tests/editor/windows/writing_commands.h"

#include "shell/run/run_control.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

// Every descriptor of this process open on the entry numbered as `st` (a file, or a link
// itself as an O_PATH handle holds it), or named `path` " (deleted)".
std::vector<std::string> descriptors_of(const struct stat& st, const fs::path& path = {})
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd", ec)) {
        const fs::path to = fs::read_symlink(e.path(), ec);
        struct stat open {};
        const int fd = std::stoi(e.path().filename().string());
        if (::fstat(fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino)
            found.push_back(e.path().string() + " -> " + to.string());
        else if (!path.empty() && to.string() == path.string() + " (deleted)")
            found.push_back(e.path().string() + " -> " + to.string());
    }
    return found;
}

// Every descriptor open on a removed file in `folder`.
std::vector<std::string> removed_in(const QString& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    const std::string in = fs::path(shell::byte_path(folder)).lexically_normal().string();
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd", ec)) {
        const std::string to = fs::read_symlink(e.path(), ec).string();
        if (to.starts_with(in) && to.ends_with(" (deleted)")) found.push_back(to);
    }
    return found;
}

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v) s += x + "; ";
    return s;
}

using NothingHeld = WritingCommands;

// Each editor window read a file (through a link to its folder on the way) and kept
// its descriptor, and an O_PATH handle of the link, after it was closed: the file's
// volume stayed busy and its space was not given back when it was removed. Closed, the
// window keeps neither.
TEST_F(NothingHeld, AClosedEditorKeepsNoDescriptorOfItsFileOrOfALinkOnItsWay)
{
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        new_row();
        const QString name = QStringLiteral("notes") + QString::fromLatin1(e.extension);
        QDir().mkpath(at(QStringLiteral("real")));
        const QString real = put(QStringLiteral("real/") + name, "\tNOP\r\n");
        link(at(QStringLiteral("way")), at(QStringLiteral("real")));
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        open_file(*w, at(QStringLiteral("way/")) + name);
        struct stat file {
        }, way{};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &file), 0);
        ASSERT_EQ(::lstat(QFile::encodeName(at(QStringLiteral("way"))).constData(), &way), 0);
        w->close();
        EXPECT_EQ(joined(descriptors_of(file, shell::byte_path(real))), "");
        EXPECT_EQ(joined(descriptors_of(way)), "");
        ASSERT_TRUE(QFile::remove(real));
        EXPECT_EQ(joined(removed_in(row)), "");
    }
}

// At Stop the port log's id (io.txt) and log.txt's were kept, each holding its file,
// until the next Start. After Stop no descriptor of either is open, and both removed
// give their space back.
TEST_F(NothingHeld, StopKeepsNoDescriptorOfTheRunsLogs)
{
    new_row();
    ctx.data_folder = row;
    const fs::path was = fs::current_path();
    fs::current_path(shell::byte_path(row));
    options.opt_logging = true;
    options.opt_log_io = true;
    // LD A,5; OUT (1),A: a port line for io.txt.
    const std::uint8_t program[] = {0x3E, 0x05, 0xD3, 0x01};
    std::copy(std::begin(program), std::end(program), m.memory.begin());
    EveryEditor::run.select_rate(shell::SimRate::step_by_step);
    window->action(QString::fromLatin1(shell::cmd::menustart))->trigger();
    shell::RunControl& control = EveryEditor::run;
    control.step();
    control.step();
    control.stop();
    fs::current_path(was);
    for (const char* log : {"log.txt", "io.txt"}) {
        SCOPED_TRACE(log);
        const QString p = at(QString::fromLatin1(log));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0) << p.toStdString();
        EXPECT_EQ(joined(descriptors_of(st, shell::byte_path(p))), "");
        ASSERT_TRUE(QFile::remove(p));
    }
    EXPECT_EQ(joined(removed_in(row)), "");
}

// An F7 with errors wrote its outputs and removed them, and the window kept them open
// until its next assembly, also once closed: no ls showed the space they took. After
// it, none of them is open.
TEST_F(NothingHeld, AnAssemblyWithErrorsKeepsNoneOfTheOutputsItRemoved)
{
    ASSERT_NE(assembler, nullptr);
    new_row();
    open_file(*assembler, put(QStringLiteral("e.asm"), "\tLD A,1\r\n\tNOSUCH 3\r\n\tHALT\r\n"));
    dialogs.script_messages({Answer::ok, Answer::ok, Answer::ok, Answer::ok});
    run(writing_commands[0]);
    dialogs.clear_script();
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("e.lst"))));
    EXPECT_EQ(joined(removed_in(row)), "");
    assembler->close();
    EXPECT_EQ(joined(removed_in(row)), "");
}

// As root, in a mount namespace of the process's own: a file read from a tmpfs by each
// editor window, the window closed, and the tmpfs unmounts (it was "busy" while the
// window kept the file).
TEST_F(NothingHeld, AVolumeAFileWasReadFromUnmountsOnceTheWindowIsClosed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may mount a tmpfs";
    if (::unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "no mount namespace of its own could be made: " << std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "the mounts could not be made private: " << std::strerror(errno);
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        new_row();
        const QString stick = at(QStringLiteral("stick"));
        QDir().mkpath(stick);
        const std::string mounted = shell::byte_path(stick);
        if (::mount("stick", mounted.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "no tmpfs could be mounted: " << std::strerror(errno);
        const QString notes =
            put(QStringLiteral("stick/notes") + QString::fromLatin1(e.extension), "\tNOP\r\n");
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        open_file(*w, notes);
        w->close();
        const int unmounted = ::umount2(mounted.c_str(), 0);
        const int error = errno;
        EXPECT_EQ(unmounted, 0) << std::strerror(error);
        if (unmounted != 0) ::umount2(mounted.c_str(), MNT_DETACH);
    }
}

}   // namespace
