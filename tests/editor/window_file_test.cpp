#include "editor/window_file.h"
#include "platform/file_read.h"

#include "platform/file_identity.h"
#include "platform/path_walk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/number_reuse.h"
#include "tests/support/temp_folder.h"

namespace {

using editor::FileStamp;
using editor::WindowFile;
using Answer = WindowFile::Answer;

// What happens to a window's file, in order.
struct Step {
    enum class Op {
        read,
        wrote,
        clear,
        read_failed,
        replaced_unread,
        changed_elsewhere,
        gave_way,
        ended
    } op;
    shell::AnswerToken token = 0;   // gave_way, ended: the command
    const char* text = "edited";    // gave_way: the text that gave way
};
using Op = Step::Op;

// What the window's identity holds after a step: nothing; the file it last read or
// wrote, held open with its number; the entry alone, its file gone from it and let go.
enum class Holds { nothing, file, gone };

// Whether a save asks, the file standing as the window last had it, written by another
// program since, there and unreadable, or gone.
struct Asks {
    bool same, changed, unreadable, gone;
};

const FileStamp read_stamp{6, 1000, "digest"};
const FileStamp other_stamp{6, 3000, "other"};

// A real file's identity, as a read or a write gives it to the window: the entry where
// the walk reached it and the file, held.
struct RealFile {
    corvantis_test::TempFolder dir;
    std::optional<platform::FileIdentity> identity(const char* name)
    {
        const std::filesystem::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << "text";
        const std::optional<platform::WalkEnd> at =
            platform::walk_path(p, platform::LastPart::follow);
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_TRUE(at && fd >= 0) << p;
        std::optional<platform::FileIdentity> id = editor::read_identity(
            at ? platform::identity_of(*at) : std::nullopt, platform::file_id_of(fd));
        if (fd >= 0) ::close(fd);
        return id;
    }
};

void apply(WindowFile& f, const Step& s, int& told, RealFile& files, platform::FileId& last)
{
    std::optional<platform::FileIdentity> id;
    switch (s.op) {
    case Op::read:
        id = files.identity("m.asm");
        if (id) last = id->file;
        f.read(QStringLiteral("/w/m.asm"), read_stamp, id, {{2}, {}});
        break;
    case Op::wrote:
        id = files.identity("m.asm");   // a new file under the name, as a save makes it
        if (id) last = id->file;
        f.wrote(read_stamp, id, {{3}, {}});
        break;
    case Op::clear: f.clear(); break;
    case Op::read_failed: told += f.read_failed() ? 1 : 0; break;
    case Op::replaced_unread: f.replaced_unread(); break;
    case Op::changed_elsewhere: f.changed_elsewhere(); break;
    case Op::gave_way: f.gave_way(s.token, s.text, {}); break;
    case Op::ended: f.command_ended(s.token); break;
    }
}

void expect_holds(const WindowFile& f, Holds holds, const platform::FileId& last)
{
    const std::optional<platform::FileIdentity>& id = f.identity();
    switch (holds) {
    case Holds::nothing: EXPECT_FALSE(id); return;
    case Holds::gone:
        ASSERT_TRUE(id);
        EXPECT_FALSE(id->exists);
        EXPECT_FALSE(id->file);
        return;
    case Holds::file: {
        ASSERT_TRUE(id);
        EXPECT_TRUE(id->exists);
        ASSERT_TRUE(id->file);
        // The file last read or written, by identity.
        EXPECT_TRUE(platform::is_that_file(id->file, last));
        return;
    }
    }
}

// The window's record of its file through reads, writes and failed reads, and the
// answers it gave each command: a file the window could not read is no longer its
// text's, told once, and any save then asks, even over a file that is unreadable (an
// unreadable file was taken for one gone, and written over unasked), but not where
// nothing stands at the name (a save after a failed read asked whether to save over a
// file that was gone); a command's answer lasts until that command ends, whatever other
// command ends meanwhile (every command's end dropped every answer). The window holds
// the file it last read or wrote until it reads or writes another, lets go of it when a
// command's output took its name unread, or holds none (a New).
TEST(WindowFile, RecordsTheFileAndKeepsEachCommandsAnswerUntilItEnds)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Holds> held;   // after each step
        Asks asks;
        bool unread = false, differing = false;
        int told = 0;                                                   // failed reads told
        Answer first = Answer::not_asked, second = Answer::not_asked;   // commands 1 and 2
    };
    using H = Holds;
    const Case cases[] = {
        {"untitled", {}, {}, {false, false, false, false}},
        {"read", {{Op::read}}, {H::file}, {false, true, true, false}},
        {"read, a reload failed twice",
         {{Op::read}, {Op::read_failed}, {Op::read_failed}},
         {H::file, H::file, H::file},
         {true, true, true, false},
         true,
         false,
         1},
        {"a failed read, then read again",
         {{Op::read}, {Op::read_failed}, {Op::read}},
         {H::file, H::file, H::file},
         {false, true, true, false},
         false,
         false,
         1},
        {"a failed read, then written",
         {{Op::read}, {Op::read_failed}, {Op::wrote}},
         {H::file, H::file, H::file},
         {false, true, true, false},
         false,
         false,
         1},
        {"failed, read again, failed again: told each time",
         {{Op::read}, {Op::read_failed}, {Op::read}, {Op::read_failed}},
         {H::file, H::file, H::file, H::file},
         {true, true, true, false},
         true,
         false,
         2},
        {"a command's output at the name not taken",
         {{Op::read}, {Op::replaced_unread}},
         {H::file, H::gone},
         {true, true, true, false},
         true},
        {"not taken, then read again",
         {{Op::read}, {Op::replaced_unread}, {Op::read}},
         {H::file, H::gone, H::file},
         {false, true, true, false}},
        {"not taken, then written",
         {{Op::read}, {Op::replaced_unread}, {Op::wrote}},
         {H::file, H::gone, H::file},
         {false, true, true, false}},
        {"not taken, then a New",
         {{Op::read}, {Op::replaced_unread}, {Op::clear}},
         {H::file, H::gone, H::nothing},
         {false, false, false, false}},
        {"written over elsewhere with edits kept",
         {{Op::read}, {Op::changed_elsewhere}},
         {H::file, H::file},
         {false, true, true, false},
         false,
         true},
        {"differing, then written",
         {{Op::read}, {Op::changed_elsewhere}, {Op::wrote}},
         {H::file, H::file, H::file},
         {false, true, true, false}},
        {"gave way to one command, another ended",
         {{Op::read}, {Op::gave_way, 1}, {Op::ended, 2}},
         {H::file, H::file, H::file},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::unchanged},
        {"gave way to two, the first ended",
         {{Op::read}, {Op::gave_way, 1}, {Op::gave_way, 2}, {Op::ended, 1}},
         {H::file, H::file, H::file, H::file},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::not_asked,
         Answer::unchanged},
        {"gave way, edited since",
         {{Op::read}, {Op::gave_way, 1, "typed"}},
         {H::file, H::file},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::changed},
        {"asked again by the same command",
         {{Op::read}, {Op::gave_way, 1, "typed"}, {Op::gave_way, 1}},
         {H::file, H::file, H::file},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::unchanged},
        {"an answer outlasts a read and a New: only its command ends it",
         {{Op::read}, {Op::gave_way, 1}, {Op::read_failed}, {Op::read}, {Op::clear}},
         {H::file, H::file, H::file, H::file, H::nothing},
         {false, false, false, false},
         false,
         false,
         1,
         Answer::unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.held.size(), c.steps.size());
        RealFile files;
        WindowFile f;
        platform::FileId last;
        int told = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("after step " + std::to_string(i + 1));
            apply(f, c.steps[i], told, files, last);
            expect_holds(f, c.held[i], last);
        }
        if (c.steps.empty()) expect_holds(f, Holds::nothing, last);
        EXPECT_EQ(f.asks_before_writing(read_stamp, false), c.asks.same);
        EXPECT_EQ(f.asks_before_writing(other_stamp, false), c.asks.changed);
        EXPECT_EQ(f.asks_before_writing(std::nullopt, false), c.asks.unreadable);
        EXPECT_EQ(f.asks_before_writing(std::nullopt, true), c.asks.gone);
        EXPECT_EQ(f.unread(), c.unread);
        EXPECT_EQ(f.differing(), c.differing);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(f.answer(1, "edited", {}), c.first);
        EXPECT_EQ(f.answer(2, "edited", {}), c.second);
    }
}

// A window held the file it read open while it kept it: a removed file's space did not
// come back, and its volume could not be unmounted. It keeps nothing open: another
// program removes the file, and a new file at its name takes its number, with the very
// bytes and time the window read. Where the birth time tells, that file is another, not
// the window's own; where the file system gives none, no number kept tells, and what it
// holds decides: the very bytes the window read, at its size and time, are its text.
TEST(WindowFile, KnowsARemovedFileWithoutHoldingItAndTakesNoNewFileWithItsNumber)
{
    struct Case {
        const char* what;
        bool birth_times;
    };
    const Case cases[] = {{"birth times", true}, {"no birth times", false}};
    corvantis_test::NumberReuseRows reuse;
    reuse.run_each(cases, [&](const Case& c) {
        corvantis_test::set_no_birth_times(!c.birth_times);
        const corvantis_test::NoBirthTimesEnd seam_ends;
        RealFile files;
        const std::filesystem::path p = files.dir.path() / "m.asm";
        WindowFile f;
        std::optional<platform::FileIdentity> id = files.identity("m.asm");
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        const QByteArray text("text");
        f.read(QString::fromStdString(p.string()),
               editor::stamp_of(text, st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000), id,
               {});
        ASSERT_TRUE(f.identity() && f.identity()->file);
        const platform::ReachedFolder folder =
            platform::reach(files.dir.path(), platform::LastPart::folder);
        ASSERT_TRUE(f.own_file_at(folder, "m.asm", {}));
        // No descriptor of it is open.
        std::filesystem::remove(p);
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::filesystem::path to = std::filesystem::read_symlink(e.path(), ec);
            EXPECT_NE(to.string(), p.string() + " (deleted)");
        }
        const corvantis_test::NumberReuse back = reuse.bring_back(
            files.dir.path(), st.st_ino,
            [&](const std::filesystem::path& n) { std::ofstream(n, std::ios::binary) << "text"; });
        if (!back.came_back) return;
        std::filesystem::rename(back.made, p);
        const timespec times[2] = {st.st_mtim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
        EXPECT_EQ(f.own_file_at(folder, "m.asm", {}), !c.birth_times);
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        const platform::Sameness same =
            platform::is_that_file(platform::file_id_of(fd), f.identity()->file);
        ::close(fd);
        EXPECT_FALSE(same);
        EXPECT_EQ(same.cannot_tell(), !c.birth_times);
    });
    corvantis_test::set_no_birth_times(false);
    reuse.end();
}

// The marks count with the text that gave way: a mark set since the answer is an edit
// since, and the window's edits no longer go with the command's output.
TEST(WindowFile, AMarkSetSinceTheAnswerIsAnEdit)
{
    WindowFile f;
    f.read(QStringLiteral("/w/m.asm"), read_stamp, std::nullopt, {{2}, {5}});
    f.gave_way(7, "text", {{2}, {}});
    EXPECT_EQ(f.answer(7, "text", {{2}, {}}), Answer::unchanged);
    EXPECT_EQ(f.answer(7, "text", {{2}, {4}}), Answer::changed);
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What stands at the window's file's name is its own file only while it is the file the
// window last read or wrote, as it had it: a hand-over of the name leaves the window's
// text to it alone. The same bytes in another file, other bytes in the same file, and
// nothing at all are not; nor is a file the window no longer knows as its own; nor one
// made again within its clock tick with its number and birth time, which nothing kept
// tells from it, holding other bytes.
TEST(WindowFile, ItsOwnFileAtANameIsTheFileAsItLastHadIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString p = dir.filePath(QStringLiteral("own.asm"));
    const std::string path = QFile::encodeName(p).toStdString();
    const QByteArray own = "\tNOP\r\n";
    enum class Then { nothing, rewritten, another_file, removed, replaced_unread, made_again };
    struct Case {
        const char* what;
        Then then;
        bool own;
    };
    const Case cases[] = {
        {"as the window wrote it", Then::nothing, true},
        {"other bytes of its size written into it", Then::rewritten, false},
        {"another file of the same bytes and time", Then::another_file, false},
        {"removed", Then::removed, false},
        {"a command's file at its name not taken", Then::replaced_unread, false},
        {"another file made again within its tick, with its number", Then::made_again, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(p);
        ASSERT_TRUE(write_file(p, own)) << p.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        const std::optional<platform::WalkEnd> walked =
            platform::walk_path(path, platform::LastPart::follow);
        ASSERT_TRUE(walked);
        const platform::FileRead look = platform::read_file_head(path, 0);
        WindowFile f;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        f.read(p, editor::stamp_of(own, look.modified_ms()),
               editor::read_identity(platform::identity_of(*walked), platform::file_id_of(fd)), {});
        ::close(fd);
        switch (c.then) {
        case Then::nothing: break;
        case Then::rewritten: {
            QFile in_place(p);
            ASSERT_TRUE(in_place.open(QIODevice::ReadWrite));
            ASSERT_EQ(in_place.write("\tRET\r\n"), own.size());
            in_place.close();
            // Its time set back: only the bytes tell it from the window's own.
            const timespec times[2] = {st.st_atim, st.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            break;
        }
        case Then::another_file: {
            const QString other = dir.filePath(QStringLiteral("other.asm"));
            ASSERT_TRUE(write_file(other, own));
            const timespec times[2] = {st.st_mtim, st.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), path.c_str()), 0);
            break;
        }
        case Then::removed: ASSERT_TRUE(QFile::remove(p)); break;
        case Then::replaced_unread: f.replaced_unread(); break;
        case Then::made_again: {
            const platform::FileId was = f.identity()->file;
            ASSERT_TRUE(QFile::remove(p));
            ASSERT_TRUE(write_file(p, "\tRET\r\n"));
            const timespec times[2] = {st.st_mtim, st.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            const platform::FileId made = platform::file_id_at(AT_FDCWD, path);
            platform::set_file_id_seam([was, made](platform::FileId& id) {
                if (id.device == made.device && id.inode == made.inode) id = was;
            });
            break;
        }
        }
        const corvantis_test::NoBirthTimesEnd seam_ends;
        EXPECT_EQ(f.own_file_at(platform::reach(path, platform::LastPart::keep), "own.asm", {}),
                  c.own);
    }
}

}   // namespace
