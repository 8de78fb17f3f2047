#include "tests/app/every_window.h"

#include "asmedit/asmedit_command_ids.h"
#include "asmedit/assembler_editor_window.h"
#include "asmedit/interactive_editor_window.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basicedit_command_ids.h"
#include "basicedit/second_basic_editor_window.h"
#include "editor/editor_command_ids.h"
#include "platform/single_instance.h"
#include "platform/source_editor_widget.h"
#include "shell/command_ids.h"
#include "shell/main_window_end.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::Answer;
using shell::Form;

// The program as main() joins it, holding its single-instance lock in the test's
// folder, with the way out counted instead of taken.
struct Quitting : EveryWindow {
    QString lock = path(QStringLiteral("z80corvantis.lock"));
    platform::SingleInstance instance{lock};
    int quits = 0;
    int ends = 0;

    Quitting()
    {
        EXPECT_TRUE(instance.acquire());
        shell::join_program_end(
            *window, instance, [this] { ++quits; }, [this] { ++ends; });
        window->load();
        window->show();
    }
    asmedit::AssemblerEditorWindow* editor() const
    {
        return dynamic_cast<asmedit::AssemblerEditorWindow*>(
            windows.window(Form::assembler_editor));
    }
    bool lock_held() const
    {
        platform::SingleInstance second(lock);
        return !second.acquire();
    }
    void open(const char* action) { window->action(QString::fromLatin1(action))->trigger(); }
    // Closes the main window as its close box does and waits for the question.
    void close_and_wait_for_question()
    {
        dialogs.clear_shown();
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages().isEmpty(); }, 2000));
    }
};

// Quitting with an unsaved source whose question was cancelled, or whose save was
// cancelled or failed, closed the other windows and left the editor alone in a
// process that held the single-instance lock for ever. A refusal cancels the quit.
TEST_F(Quitting, AnEditorThatKeepsItsWorkCancelsTheQuitAndAQuitThatPassesFreesTheLock)
{
    QDir().mkpath(path(QStringLiteral("gone")));
    const QString source = path(QStringLiteral("gone/count.asm"));
    open(shell::cmd::menuassembler);
    open(shell::cmd::menuwatch);
    ASSERT_NE(editor(), nullptr);
    editor()->source_pane()->set_editor_bytes("\tHALT\r\n");

    struct Case {
        const char* what;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"Escape at the question", [&] { dialogs.script_escape(); }},
        {"Yes, then the Save As cancelled",
         [&] {
             dialogs.script_messages({Answer::yes});
             dialogs.script_files({platform::FileChoice{}});
         }},
        {"Yes, then the Save failing",
         [&] {
             dialogs.script_messages({Answer::yes, Answer::ok});
             dialogs.script_files({platform::FileChoice{source, 1}});
             QDir(path(QStringLiteral("gone"))).removeRecursively();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        close_and_wait_for_question();
        EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(editor()->isVisible());
        EXPECT_TRUE(ctx.window_open[Form::watch]);   // asked before anything closed
        EXPECT_TRUE(windows.window(Form::watch)->isVisible());
        EXPECT_EQ(editor()->source_pane()->editor_bytes(), QByteArray("\tHALT\r\n"));
        EXPECT_TRUE(lock_held());
    }

    dialogs.script_messages({Answer::no});
    close_and_wait_for_question();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 2000));
    EXPECT_FALSE(ctx.window_open[Form::assembler_editor]);
    EXPECT_FALSE(ctx.window_open[Form::watch]);
    EXPECT_FALSE(lock_held());
}

// The compiler window's question closed the second editor at once, so a quit that a
// later window cancelled had already lost the second editor (and its text, answered
// No). Each window only asks; the windows close once every one has agreed, and a
// quit asks each window once.
TEST_F(Quitting, ACancelledQuitKeepsBothBasicWindowsAndAQuitAsksEachWindowOnce)
{
    open(shell::cmd::menucompiler);
    auto* compiler =
        dynamic_cast<basicedit::BasicCompilerWindow*>(windows.window(Form::basic_editor));
    ASSERT_NE(compiler, nullptr);
    compiler->action(basicedit::cmd::menuanothereditor)->trigger();
    auto* second =
        dynamic_cast<basicedit::SecondBasicEditorWindow*>(windows.window(Form::basic_editor_2));
    ASSERT_NE(second, nullptr);
    compiler->editor()->set_editor_bytes("Print 1\r\n");
    second->editor()->set_editor_bytes("Print 2\r\n");
    // A later window with unsaved work: the interactive editor's listing.
    open(shell::cmd::menuinteractive);
    auto* interactive =
        dynamic_cast<asmedit::InteractiveEditorWindow*>(windows.window(Form::interactive_editor));
    ASSERT_NE(interactive, nullptr);
    interactive->group_list()->setCurrentIndex(interactive->group_list()->findText(
        QStringLiteral("General Purpose Arithmetic, CPU Control Groups")));
    interactive->choose_group();
    interactive->start_instruction(QStringLiteral("NOP"));
    interactive->append_command();
    ASSERT_TRUE(interactive->listing().unsaved_since({}));

    // No at both BASIC windows, Cancel at the interactive editor.
    dialogs.script_messages({Answer::no, Answer::no, Answer::cancel});
    close_and_wait_for_question();
    EXPECT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(ctx.window_open[Form::basic_editor]);
    EXPECT_TRUE(ctx.window_open[Form::basic_editor_2]);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(compiler->editor()->editor_bytes(), QByteArray("Print 1\r\n"));
    EXPECT_EQ(second->editor()->editor_bytes(), QByteArray("Print 2\r\n"));

    // The quit that goes through asks each of the three once.
    dialogs.script_messages({Answer::no, Answer::no, Answer::no});
    close_and_wait_for_question();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 2000));
    EXPECT_EQ(dialogs.messages().size(), 3)
        << dialogs.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ctx.window_open[Form::basic_editor]);
    EXPECT_FALSE(ctx.window_open[Form::basic_editor_2]);
}

// "Clear App Registry Settings" ends the program at once: the lock goes first.
TEST_F(Quitting, TheImmediateEndFreesTheLockToo)
{
    dialogs.script_messages({Answer::yes});
    open(shell::cmd::menuregistry);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(lock_held());
}

}   // namespace

namespace {

// Alt+F4 on the main window during a long assembly closed every window under the
// assembly still running in one of them, and the program ended with it. The close
// waits: the assembly ends in its open window, then the close is taken up.
TEST_F(Quitting, ACloseDuringAnAssemblyIsTakenUpWhenItEnds)
{
    open(shell::cmd::menuassembler);
    ASSERT_NE(editor(), nullptr);
    QByteArray text;
    for (int i = 0; i < 30000; ++i) text += "\tLD A,(IX+5)\r\n";
    const QString source = file(QStringLiteral("long.asm"), text);
    dialogs.script_files({{source, 1}});
    editor()->action(QString::fromLatin1(editor::cmd::menuopen))->trigger();
    ASSERT_EQ(editor()->file_path(), source);

    bool closed_while_assembling = false;
    QTimer::singleShot(0, window.get(), [&] {
        closed_while_assembling = editor() && editor()->assembling();
        window->close();
    });
    auto* assembler = editor();
    assembler->assemble();
    EXPECT_TRUE(closed_while_assembling);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(ctx.window_open[Form::assembler_editor]);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(assembler->listing_pane()->is_empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 5000));
    EXPECT_FALSE(ctx.window_open[Form::assembler_editor]);
}

}   // namespace
