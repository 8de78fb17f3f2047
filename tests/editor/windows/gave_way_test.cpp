// What a window agreed to at a command's question, and what it holds when a read of a
// file fails.
#include "tests/editor/windows/writing_commands.h"
#include "tests/support/modes_bind_root.h"
#include "tests/support/unread_files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace every_editor_test;

// After a failed read of the window's own file: what stands there now cannot be known.
const QString keeps_text =
    QStringLiteral("\r\nThe window keeps its earlier text, which may no longer be the file's.");

// The assembler held prog.asm and the second BASIC editor prog.lst, each with an edit,
// both let go at Compile & Assemble's questions (No); the assembler's Auto Save ticked
// while a box was open, and its command's end dropped every window's answer: both kept
// their old edits beside the files the command wrote. A command's answers are its own:
// the windows take what it wrote, whatever command runs and ends inside it.
TEST_F(WritingCommands, AnotherCommandEndingInsideACommandKeepsItsAnswers)
{
    new_row();
    put(QStringLiteral("prog.bas"), basic_source);
    const QString prog_asm = put(QStringLiteral("prog.asm"), asm_source);
    const QString prog_lst = put(QStringLiteral("prog.lst"), "an older listing\r\n");
    open_file(*assembler, prog_asm);
    open_file(*second, prog_lst);
    open_file(*basic, at(QStringLiteral("prog.bas")));
    assembler->source_pane()->insert_text(QStringLiteral("; my edit\r\n"));
    second->source_pane()->insert_text(QStringLiteral("; my edit\r\n"));
    // A copy every few milliseconds: many come due while each box is open.
    assembler->set_autosave_tick_ms(2);
    dialogs.keep_boxes_open(std::chrono::milliseconds(150));
    dialogs.clear_shown();
    dialogs.script_messages({Answer::no, Answer::no});
    run(writing_commands[4]);   // Compile & Assemble
    dialogs.keep_boxes_open(std::chrono::milliseconds(0));
    assembler->set_autosave_tick_ms(15000);
    EXPECT_EQ(dialogs.messages().filter(QStringLiteral("The compilation will write")).size(), 2)
        << dialogs.messages().join('|').toStdString();
    // The Auto Save command ran inside the compile's.
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("autosave/prog.autosave1.asm"))));
    for (editor::SourceFileWindow* w : {assembler, second}) {
        SCOPED_TRACE(w->window_name().toStdString());
        const QByteArray written = read(w->file_path());
        EXPECT_FALSE(written.contains("my edit"));
        EXPECT_EQ(w->source_pane()->editor_bytes(), written);
        EXPECT_FALSE(w->modified());
    }
}

// With "Automatically Select Compiled ASM File" on, the assembler holding other.asm, a
// compiled prog.asm past 16 MB was refused with "The window keeps its earlier text, which
// is no longer the file's." and other.asm, which nothing replaced, was marked as changed
// elsewhere: every later Save asked, Cancel the default. The box names what was not
// opened; other.asm saves without a question.
TEST_F(WritingCommands, AFailedSwitchToTheCompiledSourceLeavesTheWindowsOwnFile)
{
    new_row();
    QByteArray big;
    const QByteArray line = "; " + QByteArray(1000, 'x') + "\r\n";
    while (big.size() + line.size() < platform::source_file_limit - 64 * 1024) big += line;
    put(QStringLiteral("big.asm"), big);
    put(QStringLiteral("prog.bas"), "IncludeASM \"big.asm\"\r\nEnd\r\n");
    const QString other = put(QStringLiteral("other.asm"), asm_source);
    open_file(*assembler, other);
    open_file(*basic, at(QStringLiteral("prog.bas")));
    if (!basic->action(QString::fromLatin1(basicedit::cmd::menuautoselectasm))->isChecked())
        basic->action(QString::fromLatin1(basicedit::cmd::menuautoselectasm))->trigger();
    dialogs.clear_shown();
    run(writing_commands[3]);   // Compile
    const QString prog_asm = at(QStringLiteral("prog.asm"));
    ASSERT_GT(QFileInfo(prog_asm).size(), platform::source_file_limit);
    const QStringList refused =
        dialogs.messages().filter(QStringLiteral("The file ") + QDir::toNativeSeparators(prog_asm));
    ASSERT_EQ(refused.size(), 1) << dialogs.messages().join('|').toStdString();
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("The file ")
                                      + QDir::toNativeSeparators(prog_asm)
                                      + QStringLiteral(" has ")));
    EXPECT_TRUE(refused[0].endsWith(QStringLiteral(" and is not opened.")));
    EXPECT_EQ(assembler->file_path(), other);
    EXPECT_FALSE(assembler->modified());

    assembler->source_pane()->insert_text(QStringLiteral("; later\r\n"));
    dialogs.clear_shown();
    command(*assembler, editor::cmd::menusave);
    EXPECT_EQ(dialogs.messages(), QStringList{});
    EXPECT_EQ(read(other), "; later\r\n" + asm_source);
}

// The second BASIC editor held prog.lst; F7 wrote a new one, which another program
// removed (or put another file in its place) before the window took it. Told once, in
// one box: the window keeps its earlier text, no longer the file's, and the next save
// asks.
TEST_F(WritingCommands, ACommandsFileGoneOrReplacedBeforeTheWindowTakesItIsToldOnce)
{
    HandOverHook hand_over{holders};
    ctx.file_holders = &hand_over;
    enum class Then { removed, replaced };
    struct Case {
        const char* what;
        Then then;
        bool edited;   // with edits let go at the question
        const char* head;
    };
    const Case cases[] = {
        {"removed", Then::removed, false, "The file do not exist any more."},
        {"removed, edits let go", Then::removed, true, "The file do not exist any more."},
        {"another file put there", Then::replaced, false,
         "The file %1 is no longer the command's output"},
        {"another file put there, edits let go", Then::replaced, true,
         "The file %1 is no longer the command's output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_row();
        open_file(*assembler, put(QStringLiteral("prog.asm"), asm_source));
        const QString held = put(QStringLiteral("prog.lst"), "an older listing\r\n");
        open_file(*second, held);
        if (c.edited) second->source_pane()->insert_text(QStringLiteral("typed "));
        const QByteArray shown = second->source_pane()->editor_bytes();
        hand_over.before = [&] {
            QFile::remove(held);
            if (c.then == Then::replaced) put(QStringLiteral("prog.lst"), "another program's\r\n");
        };
        dialogs.clear_shown();
        if (c.edited) dialogs.script_messages({Answer::no});
        run(writing_commands[0]);   // Assemble
        dialogs.clear_script();
        hand_over.before = nullptr;
        const QStringList told = dialogs.messages().filter(QDir::toNativeSeparators(held));
        QString head = QString::fromLatin1(c.head);
        if (head.contains(QStringLiteral("%1"))) head = head.arg(QDir::toNativeSeparators(held));
        const QStringList boxes = told.filter(QStringLiteral("The window keeps its earlier text"));
        ASSERT_EQ(boxes.size(), 1) << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(head)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(
            QStringLiteral("\r\nThe window keeps its earlier text, which is no longer the file's.")
            + named_file(every_editor[2], held)))
            << boxes[0].toStdString();
        EXPECT_EQ(second->file_path(), held);
        EXPECT_EQ(second->source_pane()->editor_bytes(), shown);
        // The next save asks before writing where the command's file went.
        if (c.then == Then::replaced) {
            dialogs.clear_shown();
            dialogs.script_escape();
            command(*second, editor::cmd::menusave);
            dialogs.clear_script();
            EXPECT_EQ(dialogs.messages().filter(QStringLiteral("changed outside")).size(), 1)
                << dialogs.messages().join('|').toStdString();
            EXPECT_EQ(read(held), "another program's\r\n");
        }
    }
    ctx.file_holders = &holders;
}

// The assembler held m.asm; another program rewrote it and left it unreadable (0200),
// and F5 said it could not be read, but the next Save wrote the window's old text over
// the other program's with no question: an unreadable file was taken for one gone. F5 of
// a folder or of a file gone emptied the window instead. After a failed Reload, whatever
// the cause, the text is held as no longer the file's, and Save asks first; Enter keeps what is there. The unreadable file's refusal gave no
// reason: it gives the system's. Where nothing is there (the file gone), Save asked
// whether to save over it all the same: it makes the file anew, unasked. The box said the
// text "is no longer the file's", which a failed read cannot know: it may no longer be.
TEST_F(EveryEditor, AfterAFailedReloadSaveAsksAndEnterKeepsTheFile)
{
    editor::SourceFileWindow* assembler = open_editor(Form::assembler_editor);
    ASSERT_NE(assembler, nullptr);
    store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
    enum class Cause { unreadable, folder, gone, past_bound };
    struct Case {
        const char* what;
        Cause cause;
        const char* head;   // how the refusal begins; "%1" the file, "%2" the system's reason
        bool asks = true;   // Save asks over what stands there
    };
    const Case cases[] = {
        {"unreadable", Cause::unreadable, "Can not read the file %1.\r\n%2"},
        {"a folder", Cause::folder, "The file %1 is not a regular file, and is not opened."},
        {"gone", Cause::gone, "The file do not exist any more.", false},
        {"past the bound", Cause::past_bound, "The file %1 has "},
    };
    QStringList not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = write(QStringLiteral("m%1.asm").arg(int(c.cause)), "\tNOP\r\n");
        open_file(*assembler, p);
        QFile::remove(p);
        QByteArray there;   // what another program left at the name
        switch (c.cause) {
        case Cause::unreadable: there = "\tHALT ; theirs\r\n"; break;
        case Cause::gone: break;
        case Cause::folder: ASSERT_TRUE(QDir().mkdir(p)); break;
        case Cause::past_bound:
            ASSERT_TRUE(corvantis_test::make_sparse_file(p, platform::source_read_limit + 1));
            break;
        }
        if (!there.isEmpty()) write(platform::name_of(p), there);
        if (c.cause == Cause::unreadable) {
            ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0200), 0);
        }
        const std::uint64_t size_before = QFileInfo(p).size();
        {
            // Root too meets the mode, through the Reload and the Save.
            corvantis_test::ModesBindRoot modes;
            if (c.cause == Cause::unreadable) {
                const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
                if (!modes.held() || fd >= 0) {
                    not_run << QString::fromLatin1(c.what);
                    continue;
                }
            }
            dialogs.clear_shown();
            command(*assembler, asmedit::cmd::menureload);
            ASSERT_EQ(dialogs.messages().size(), 1);
            const QString told = dialogs.messages()[0];
            QString head = QString::fromLatin1(c.head);
            if (head.contains(QStringLiteral("%1"))) head = head.arg(QDir::toNativeSeparators(p));
            if (head.contains(QStringLiteral("%2")))
                head = head.arg(QString::fromLocal8Bit(std::strerror(EACCES)));
            EXPECT_TRUE(told.startsWith(head)) << told.toStdString();
            EXPECT_TRUE(told.endsWith(keeps_text + named_file(every_editor[0], p)))
                << told.toStdString();
            EXPECT_EQ(assembler->file_path(), p);
            EXPECT_EQ(assembler->source_pane()->editor_bytes(), "\tNOP\r\n");

            dialogs.clear_shown();
            dialogs.script_escape();
            command(*assembler, editor::cmd::menusave);
        }
        if (!c.asks) {
            dialogs.clear_script();
            EXPECT_EQ(dialogs.messages(), QStringList{});
            EXPECT_TRUE(read(p).startsWith("\tNOP\r\n")) << read(p).constData();
            EXPECT_FALSE(assembler->modified());
            continue;
        }
        EXPECT_EQ(dialogs.messages(), QStringList{changed_elsewhere_question(every_editor[0], p)});
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_TRUE(dialogs.shown().back().enter_keeps);
        switch (c.cause) {
        case Cause::unreadable:
            ::chmod(QFile::encodeName(p).constData(), 0600);
            EXPECT_EQ(read(p), there);
            break;
        case Cause::folder: EXPECT_TRUE(QFileInfo(p).isDir()); break;
        case Cause::gone: break;
        case Cause::past_bound: EXPECT_EQ(std::uint64_t(QFileInfo(p).size()), size_before); break;
        }
    }
    if (!not_run.isEmpty())
        GTEST_SKIP() << "not run: " << not_run.join(", ").toStdString()
                     << " (a mode of 0200 does not stop this user's reads)";
}

}   // namespace
