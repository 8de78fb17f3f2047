#include "editor/window_file.h"
#include "platform/file_read.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using editor::FileStamp;
using editor::WindowFile;
using Answer = WindowFile::Answer;

// What happens to a window's file, in order.
struct Step {
    enum class Op { read, wrote, clear, read_failed, changed_elsewhere, gave_way, ended } op;
    shell::AnswerToken token = 0;   // gave_way, ended: the command
    const char* text = "edited";    // gave_way: the text that gave way
};
using Op = Step::Op;

// Whether a save asks, the file standing as the window last had it, written by another
// program since, there and unreadable, or gone.
struct Asks {
    bool same, changed, unreadable, gone;
};

const FileStamp read_stamp{6, 1000, "digest"};
const FileStamp other_stamp{6, 3000, "other"};

void apply(WindowFile& f, const Step& s, int& told)
{
    switch (s.op) {
    case Op::read: f.read(QStringLiteral("/w/m.asm"), read_stamp, std::nullopt, {{2}, {}}); break;
    case Op::wrote: f.wrote(read_stamp, std::nullopt, {{3}, {}}); break;
    case Op::clear: f.clear(); break;
    case Op::read_failed: told += f.read_failed() ? 1 : 0; break;
    case Op::changed_elsewhere: f.changed_elsewhere(); break;
    case Op::gave_way: f.gave_way(s.token, s.text, {}); break;
    case Op::ended: f.command_ended(s.token); break;
    }
}

// The window's record of its file through reads, writes and failed reads, and the
// answers it gave each command: a file the window could not read is no longer its
// text's, told once, and any save then asks, even over a file that is unreadable (an
// unreadable file was taken for one gone, and written over unasked), but not where
// nothing stands at the name (a save after a failed read asked whether to save over a
// file that was gone); a command's answer lasts until that command ends, whatever other
// command ends meanwhile (every command's end dropped every answer).
TEST(WindowFile, RecordsTheFileAndKeepsEachCommandsAnswerUntilItEnds)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Asks asks;
        bool unread = false, differing = false;
        int told = 0;                                                   // failed reads told
        Answer first = Answer::not_asked, second = Answer::not_asked;   // commands 1 and 2
    };
    const Case cases[] = {
        {"untitled", {}, {false, false, false, false}},
        {"read", {{Op::read}}, {false, true, true, false}},
        {"read, a reload failed twice",
         {{Op::read}, {Op::read_failed}, {Op::read_failed}},
         {true, true, true, false},
         true,
         false,
         1},
        {"a failed read, then read again",
         {{Op::read}, {Op::read_failed}, {Op::read}},
         {false, true, true, false},
         false,
         false,
         1},
        {"a failed read, then written",
         {{Op::read}, {Op::read_failed}, {Op::wrote}},
         {false, true, true, false},
         false,
         false,
         1},
        {"failed, read again, failed again: told each time",
         {{Op::read}, {Op::read_failed}, {Op::read}, {Op::read_failed}},
         {true, true, true, false},
         true,
         false,
         2},
        {"written over elsewhere with edits kept",
         {{Op::read}, {Op::changed_elsewhere}},
         {false, true, true, false},
         false,
         true},
        {"differing, then written",
         {{Op::read}, {Op::changed_elsewhere}, {Op::wrote}},
         {false, true, true, false}},
        {"gave way to one command, another ended",
         {{Op::read}, {Op::gave_way, 1}, {Op::ended, 2}},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::unchanged},
        {"gave way to two, the first ended",
         {{Op::read}, {Op::gave_way, 1}, {Op::gave_way, 2}, {Op::ended, 1}},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::not_asked,
         Answer::unchanged},
        {"gave way, edited since",
         {{Op::read}, {Op::gave_way, 1, "typed"}},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::changed},
        {"asked again by the same command",
         {{Op::read}, {Op::gave_way, 1, "typed"}, {Op::gave_way, 1}},
         {false, true, true, false},
         false,
         false,
         0,
         Answer::unchanged},
        {"an answer outlasts a read and a New: only its command ends it",
         {{Op::read}, {Op::gave_way, 1}, {Op::read_failed}, {Op::read}, {Op::clear}},
         {false, false, false, false},
         false,
         false,
         1,
         Answer::unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFile f;
        int told = 0;
        for (const Step& s : c.steps) apply(f, s, told);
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
// nothing at all are not; nor is a file the window no longer knows as its own.
TEST(WindowFile, ItsOwnFileAtANameIsTheFileAsItLastHadIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString p = dir.filePath(QStringLiteral("own.asm"));
    const std::string path = QFile::encodeName(p).toStdString();
    const QByteArray own = "\tNOP\r\n";
    enum class Then { nothing, rewritten, another_file, removed, replaced_unread };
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
        f.read(p, editor::stamp_of(own, look.modified_ms()),
               editor::read_identity(platform::identity_of(*walked), st.st_dev, st.st_ino), {});
        switch (c.then) {
        case Then::nothing: break;
        case Then::rewritten: {
            QFile in_place(p);
            ASSERT_TRUE(in_place.open(QIODevice::ReadWrite));
            ASSERT_EQ(in_place.write("\tRET\r\n"), own.size());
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
        }
        EXPECT_EQ(f.own_file_at(platform::reach(path, platform::LastPart::keep), "own.asm"), c.own);
    }
}

}   // namespace
