#include "asmedit/asmedit_command_ids.h"
#include "asmedit/assembler_editor_join.h"
#include "basicedit/basicedit_command_ids.h"
#include "editor/source_file_window.h"
#include "basicedit/basic_compile_commands.h"
#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_compiler_window_explorer.h"
#include "basicedit/basic_warnings_window.h"
#include "basicedit/second_basic_editor_window.h"
#include "editor/editor_command_ids.h"
#include "editor/editor_shell_join.h"
#include "platform/file_read.h"
#include "platform/source_editor_widget.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "tests/support/test_context.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::SourceEditor;
using shell::SimRate;

// Dim, a loop and a Gosub; line 4 is the loop's body.
const QByteArray loop_program =
    "Dim i As Integer\r\n"
    "Dim total As Integer\r\n"
    "For i = 1 To 200\r\n"
    "total = total + i\r\n"
    "Gosub twice\r\n"
    "Next i\r\n"
    "End\r\n"
    "twice:\r\n"
    "total = total + 1\r\n"
    "Return\r\n";

// The BASIC window with its compile part, over a main window and the run control.
struct CompileWindowFixture : testing::Test, TestContext<> {
    QString folder = dir.path() + QStringLiteral("/src/");
    shell::RunControl run{ctx};
    shell::WheelHook wheel{store};
    std::unique_ptr<shell::MainWindow> main;
    std::unique_ptr<editor::ShellEditorLink> link_to_main;
    std::unique_ptr<basicedit::BasicCompilerWindow> w;
    std::unique_ptr<basicedit::SecondBasicEditorWindow> w2;
    basicedit::BasicCompileJoin* join = nullptr;

    CompileWindowFixture()
    {
        QDir().mkpath(folder);
        options.last_path = folder;
        store.save_setting_long("Tips", 1);
        store.save_setting_long("Help To Improve Message", 1);
        store.save_setting_long("Show Compile Progress", 0);
        main = std::make_unique<shell::MainWindow>(ctx, run, windows, wheel);
        main->load();
        link_to_main = std::make_unique<editor::ShellEditorLink>(ctx, run, *main);
        w = std::make_unique<basicedit::BasicCompilerWindow>(ctx, windows, *link_to_main);
        w2 = std::make_unique<basicedit::SecondBasicEditorWindow>(ctx, windows, *link_to_main,
                                                                  w->keywords());
        w->set_second_editor(w2.get());
        join = basicedit::install_compile(ctx, run, windows, *main, *w);
        w->open_window();
    }
    ~CompileWindowFixture() override
    {
        run.stop();
        delete join;
        w->set_second_editor(nullptr);
    }
    SourceEditor& source() { return *w->editor(); }
    void trigger(const char* name)
    {
        QAction* a = w->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << (folder + name).toStdString();
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(folder + name);
        if (!f.open(QIODevice::ReadOnly)) return "<missing " + (folder + name).toUtf8() + ">";
        return f.readAll();
    }
    void open(const QString& name)
    {
        dialogs.script_files({{folder + name, 1}});
        trigger(basicedit::cmd::menuopen);
    }
    void open_and_load(const QByteArray& program = loop_program)
    {
        write(QStringLiteral("prog.bas"), program);
        open(QStringLiteral("prog.bas"));
        trigger(basicedit::cmd::menucompileload);
    }
    int address_of_line(int line)
    {
        const shell::BasicMap& map = main->basic_map();
        for (std::size_t i = 0; i < map.basic_map_lines.size(); ++i)
            if (map.basic_map_lines[i] == line) return map.basic_map_addrs[i];
        return -1;
    }
    std::vector<int> marked_lines() { return source().marker_lines(SourceEditor::error_line); }
    // prog.bas in this window and prog.asm, holding `asm_text`, in the assembler editor,
    // which is returned (null when it did not open the file).
    editor::SourceFileWindow* prog_in_both_editors(const QByteArray& asm_text)
    {
        asmedit::install(ctx, run, windows, *main);
        write(QStringLiteral("prog.bas"), loop_program);
        write(QStringLiteral("prog.asm"), asm_text);
        const QString asm_path = folder + QStringLiteral("prog.asm");
        store.save_setting("Auto Start Asm File", shell::byte_path(asm_path));
        ctx.services.show_assembler_source({});
        auto* assembler =
            dynamic_cast<editor::SourceFileWindow*>(windows.window(shell::Form::assembler_editor));
        open(QStringLiteral("prog.bas"));
        return assembler && assembler->file_path() == asm_path ? assembler : nullptr;
    }
};

TEST_F(CompileWindowFixture, LoadThroughTheWindowLoadsTheImageAndBuildsItsStatementMap)
{
    open_and_load();
    const QByteArray obj = read(QStringLiteral("prog.obj"));
    ASSERT_GT(obj.size(), 0) << obj.toStdString();
    for (const char* f : {"prog.asm", "prog.lst"})
        EXPECT_FALSE(read(QString::fromLatin1(f)).startsWith("<missing")) << f;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.memory.data()), obj.size()), obj);
    EXPECT_TRUE(main->basic_map().basic_map_valid);
    EXPECT_GT(address_of_line(4), 0);
    ASSERT_FALSE(dialogs.popups().isEmpty());
    EXPECT_TRUE(
        dialogs.popups().back().endsWith(basicedit::BasicCompileCommands::loaded_line(obj.size())));
    // The compilation's reports go to the text viewer.
    QStringList shown;
    ctx.services.show_text = [&shown](const QString& caption, const QString& text) {
        shown << caption << text;
    };
    trigger(basicedit::cmd::menuuservariables);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("User Variables"));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("total"))) << shown[1].toStdString();
}

// A breakpoint on the loop's body stops a run there at both batch rates, with the
// statement marked; one on a declaration arms the statement after it.
TEST_F(CompileWindowFixture, ASourceBreakpointStopsARunAtItsStatementWithTheStatementMarked)
{
    open_and_load();
    const int body = address_of_line(4);
    ASSERT_GT(body, 0);
    for (SimRate rate : {SimRate::extremely_fast, SimRate::ultimate}) {
        SCOPED_TRACE(static_cast<int>(rate));
        source().remove_all_breakpoints();
        source().goto_line(4);
        trigger(basicedit::cmd::menutogglebreakpoint);
        run.select_rate(rate);
        run.start();   // returns at the break, in Step By Step
        EXPECT_TRUE(run.state.sim_running);
        EXPECT_EQ(run.state.sim_rate, SimRate::step_by_step);
        EXPECT_EQ(m.reg_pc, body);
        QCoreApplication::processEvents();
        EXPECT_EQ(marked_lines(), std::vector<int>{4});
        EXPECT_EQ(source().caret_line(), 4);
        run.stop();
    }
    // Line 2, a declaration, arms the first statement; a line past the last arms none.
    source().remove_all_breakpoints();
    source().toggle_breakpoint(2);
    source().toggle_breakpoint(11);   // the empty line after the last
    run.select_rate(SimRate::step_by_step);
    run.start();
    EXPECT_EQ(std::vector<int>(join->break_addresses().begin(), join->break_addresses().end()),
              std::vector<int>{address_of_line(3)});
    run.stop();
}

// Tracking moved the caret to each executed line, so text typed during a run at
// Normal landed in the line being executed. The marks follow the run; the caret and
// the selection stay the user's.
TEST_F(CompileWindowFixture, TypingDuringTrackingLandsAtTheUsersCaret)
{
    options.opt_basic_tracking = true;
    open_and_load();
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a selection" : "a caret");
        source().setCursorPosition(0, 16);                 // the end of line 1, which runs once
        if (selected) source().setSelection(0, 4, 0, 5);   // the "i" of "Dim i"
        std::vector<int> marked_while_typing;
        run.select_rate(SimRate::normal);
        pacer.then([this] { return m.instruction_count >= 200; },
                   [&] {
                       QCoreApplication::processEvents();   // the mark's paint
                       marked_while_typing = marked_lines();
                       QTest::keyClicks(&source(), "ABC");
                       run.stop();
                   });
        run.start();
        ASSERT_EQ(marked_while_typing.size(), 1u);
        EXPECT_NE(marked_while_typing[0], 1);
        EXPECT_EQ(source().line_text(1).trimmed(), selected
                                                       ? QStringLiteral("Dim ABC As Integer")
                                                       : QStringLiteral("Dim i As IntegerABC"));
        source().undo_edit();
        source().undo_edit();
        source().undo_edit();
    }
}

// Unticking "Basic Program Tracking" during a run put the caret back where it was
// and so collapsed the user's selection. The statement mark goes; the selection stays.
TEST_F(CompileWindowFixture, SwitchingTrackingOffDuringARunKeepsTheSelection)
{
    options.opt_basic_tracking = true;
    open_and_load();
    source().setSelection(0, 4, 0, 5);   // the "i" of "Dim i"
    std::vector<int> marked_before, marked_after;
    QString selected;
    run.select_rate(SimRate::normal);
    pacer.then([this] { return m.instruction_count >= 200; },
               [&] {
                   QCoreApplication::processEvents();   // the mark's paint
                   marked_before = marked_lines();
                   main->action(QString::fromLatin1(shell::cmd::menutracking))->trigger();
                   QCoreApplication::processEvents();
                   marked_after = marked_lines();
                   selected = source().selectedText();
                   run.stop();
               });
    run.start();
    ASSERT_FALSE(options.opt_basic_tracking);
    EXPECT_EQ(marked_before.size(), 1u);
    EXPECT_TRUE(marked_after.empty());
    EXPECT_EQ(selected, QStringLiteral("i"));
}

TEST_F(CompileWindowFixture, ACompileErrorMarksItsLineAndWritesNoAssemblerText)
{
    write(QStringLiteral("bad.bas"), "Dim i As Integer\r\ni = 1\r\ni = = 2\r\n");
    open(QStringLiteral("bad.bas"));
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(marked_lines(), std::vector<int>{3});
    EXPECT_EQ(source().caret_line(), 3);
    EXPECT_TRUE(read(QStringLiteral("bad.asm")).startsWith("<missing"));
    EXPECT_TRUE(w->menu(basicedit::cmd::menu3)->menuAction()->isEnabled());
}

// A compile saves the source first: with "Save Bookmarks And Breakpoints In BAS File"
// on, as it is at first, that save ends the file with the marks line even when there
// are no marks, so a file without one changes; with the option off it stays as it is.
TEST_F(CompileWindowFixture, ACompileAddsTheMarksLineUnlessTheOptionIsOff)
{
    ASSERT_TRUE(w->action(QString::fromLatin1(editor::cmd::menusavemarks))->isChecked());
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(read(QStringLiteral("prog.bas")),
              loop_program + "\r\n'quillmarn_bookmarks_and_breakpoints_info:|");
    EXPECT_FALSE(read(QStringLiteral("prog.asm")).startsWith("<missing"));

    trigger(editor::cmd::menusavemarks);   // off
    write(QStringLiteral("plain.bas"), loop_program);
    open(QStringLiteral("plain.bas"));
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(read(QStringLiteral("plain.bas")), loop_program);
}

TEST_F(CompileWindowFixture, AnErrorInAnIncludedFileOpensItInTheSecondEditor)
{
    write(QStringLiteral("part.bas"), "Poke 1, 1\r\nPoke 2,\r\n");
    write(QStringLiteral("main.bas"), "Dim s As Short\r\nInclude \"part.bas\"\r\n");
    open(QStringLiteral("main.bas"));
    trigger(basicedit::cmd::menucompile);
    EXPECT_TRUE(w2->isVisible());
    EXPECT_EQ(w2->file_path(), folder + QStringLiteral("part.bas"));
    EXPECT_EQ(w2->editor()->marker_lines(SourceEditor::error_line), std::vector<int>{2});
}

// The save a compile makes first does not rescan the explorer: the compile's
// own rescan comes once it has ended. A plain Save still rescans.
TEST_F(CompileWindowFixture, ACompileScansTheSourceExplorerOnce)
{
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    int scans = 0;
    QObject::connect(&w->explorer(), &basicedit::SourceExplorerPane::rescanned,
                     [&scans] { ++scans; });
    for (const char* item : {basicedit::cmd::menucompile, basicedit::cmd::menucompileassemble,
                             basicedit::cmd::menucompileload, basicedit::cmd::menusave}) {
        SCOPED_TRACE(item);
        scans = 0;
        trigger(item);
        EXPECT_EQ(scans, 1);
    }
}

// F9 during a run at Slow: one stop request, one run report, then the new program.
TEST_F(CompileWindowFixture, LoadDuringASlowRunEndsItOnceAndLoadsTheNewProgram)
{
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    for (int i = 0; i < 16; ++i) m.memory[static_cast<std::size_t>(i)] = 0x00;   // NOPs
    m.memory[16] = 0x18;   // JR $-16... a loop of NOPs
    m.memory[17] = 0xEE;
    run.select_rate(SimRate::slow);
    pacer.then([this] { return m.instruction_count >= 3; },
               [this] {
                   trigger(basicedit::cmd::menucompileload);
                   trigger(basicedit::cmd::menucompileload);   // again, while the stop is pending
               });
    run.start();
    EXPECT_FALSE(run.state.sim_running);
    QTest::qWait(50);
    int reports = 0;
    for (const QString& p : dialogs.popups())
        reports += p.startsWith(QStringLiteral("Total number of executed instructions")) ? 1 : 0;
    EXPECT_EQ(reports, 1);
    const QByteArray obj = read(QStringLiteral("prog.obj"));
    ASSERT_GT(obj.size(), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.memory.data()), obj.size()), obj);
    EXPECT_EQ(main->program().program_file, shell::byte_path(folder + QStringLiteral("prog.obj")));
}

TEST_F(CompileWindowFixture, TheWarningsBoxOpensTheViewerWhoseFocusLineMovesTheCaret)
{
    write(QStringLiteral("warn.bas"),
          "Dim used As Short\r\n\r\nDim unused As Integer\r\nPoke 1, used\r\n");
    open(QStringLiteral("warn.bas"));
    trigger(basicedit::cmd::menucompile);
    ASSERT_TRUE(w->warnings_box()->isVisible());
    QTest::mouseClick(w->warnings_box(), Qt::LeftButton);
    basicedit::BasicWarningsWindow& viewer = join->warnings_viewer();
    ASSERT_TRUE(ctx.window_open[shell::Form::warnings_viewer]);
    EXPECT_TRUE(viewer.text_box()->toPlainText().startsWith(QStringLiteral("Line 3: ")));
    source().goto_line(1);
    viewer.focus_line();
    EXPECT_EQ(source().caret_line(), 3);
    // Switching the warnings off hides the box; a click then closes the viewer.
    trigger(basicedit::cmd::menushowwarnings);
    EXPECT_FALSE(w->warnings_box()->isVisible());
    EXPECT_EQ(store.get_setting_long("Show Warnings", -1), 0);
    viewer.close();
    w->close();
    source().goto_line(1);
    viewer.show_warnings(QStringLiteral("Line 3: x"));
    viewer.focus_line();   // the BASIC window is closed: nothing happens to it
    EXPECT_EQ(source().caret_line(), 1);
}

// The generated text goes to an open assembler editor only after its own question
// over unsaved edits: Cancel keeps them, No lets the file in.
TEST_F(CompileWindowFixture, TheHandOverToAnAssemblerWithUnsavedEditsAsksFirst)
{
    asmedit::install(ctx, run, windows, *main);
    ctx.services.show_assembler_source({});   // opens it, untitled
    auto* assembler =
        dynamic_cast<editor::SourceFileWindow*>(windows.window(shell::Form::assembler_editor));
    ASSERT_NE(assembler, nullptr);
    ASSERT_TRUE(ctx.window_open[shell::Form::assembler_editor]);
    assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; my own work\r\n"));
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    dialogs.script_messages({platform::Answer::cancel});
    trigger(basicedit::cmd::menucompile);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(
        dialogs.messages()[0].startsWith(QStringLiteral("Assembler source has been modified.")));
    EXPECT_TRUE(assembler->source_pane()->editor_text().contains(QStringLiteral("my own work")));
    dialogs.script_messages({platform::Answer::no});
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(assembler->source_pane()->editor_text().toLatin1(), read(QStringLiteral("prog.asm")));
}

// The compile wrote prog.asm while the assembler editor held it with unsaved edits and
// asked only afterwards ("modified", then "changed outside"); Yes, Yes put the edits
// back over the compiled code under the notice "... Output saved as ...prog.asm". The
// holding window asks before anything is written: Cancel writes nothing, the source
// included; Yes saves the edits under another name; No lets them give way to the
// compiled text without a second question.
TEST_F(CompileWindowFixture, AWindowHoldingTheOutputWithUnsavedEditsIsAskedBeforeAnyWrite)
{
    const QByteArray older = "\tNOP ; an older compilation\r\n";
    const QString asm_path = folder + QStringLiteral("prog.asm");
    editor::SourceFileWindow* assembler = prog_in_both_editors(older);
    ASSERT_NE(assembler, nullptr);
    const QString file = QDir::toNativeSeparators(asm_path);
    const QString question = QStringLiteral("The compilation will write a new file over ") + file
                             + QStringLiteral(
                                 ", which has unsaved edits here.\r\nDo you want to "
                                 "save the edits under another name first?\r\n\r\n"
                                 "Assembler: ")
                             + file;
    const auto successes = [this] {
        return dialogs.popups().filter(QStringLiteral("The compilation process was successful"));
    };

    // Cancel: not a byte written, the BASIC source's edits included.
    assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; my own work\r\n"));
    source().insert_text(QStringLiteral("' unsaved\r\n"));
    dialogs.clear_shown();
    dialogs.script_messages({platform::Answer::cancel});
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(dialogs.messages(), QStringList{question});
    EXPECT_EQ(read(QStringLiteral("prog.asm")), older);
    EXPECT_EQ(read(QStringLiteral("prog.bas")), loop_program);
    EXPECT_TRUE(assembler->modified());
    EXPECT_TRUE(successes().isEmpty());

    // Yes: the edits go to the name the user gives; the compiled text to prog.asm.
    const QString other = folder + QStringLiteral("mine.asm");
    dialogs.clear_shown();
    dialogs.script_messages({platform::Answer::yes});
    dialogs.script_files({{other, 1}});
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(dialogs.messages(), QStringList{question});
    QFile mine(other);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mine.readAll().startsWith("\tNOP ; my own work\r\n\tNOP ; an older"));
    EXPECT_TRUE(read(QStringLiteral("prog.asm")).contains("; User code start"));
    EXPECT_EQ(successes().size(), 1);

    // No: the compiled text replaces the edits, asked once.
    EXPECT_EQ(assembler->file_path(), asm_path);   // the hand-over brought it back
    assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; dropped\r\n"));
    dialogs.clear_shown();
    dialogs.script_messages({platform::Answer::no});
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(dialogs.messages(), QStringList{question});
    EXPECT_EQ(assembler->source_pane()->editor_bytes(), read(QStringLiteral("prog.asm")));
    EXPECT_FALSE(assembler->modified());
    EXPECT_EQ(successes().size(), 1);
}

// Edits typed in the assembler editor while the compile ran were asked for at the
// hand-over ("modified", then "changed outside") and saved over the compiled source. The
// window holding the compiled file takes it as it is written: edits typed meanwhile stay
// in the window, marked as differing, nothing is asked and nothing saved over it. Another
// program's write over it while the command yields is told, and no success with it.
TEST_F(CompileWindowFixture, EditsTypedDuringTheCompileStayAndAnOutsideWriteIsTold)
{
    const QString asm_path = folder + QStringLiteral("prog.asm");
    editor::SourceFileWindow* assembler = prog_in_both_editors("\tNOP\r\n");
    ASSERT_NE(assembler, nullptr);
    for (const char* item : {basicedit::cmd::menucompile, basicedit::cmd::menucompileassemble}) {
        SCOPED_TRACE(item);
        pacer.then([this] { return join->commands().busy(); },
                   [assembler] {
                       assembler->source_pane()->insert_text(
                           QStringLiteral("\tNOP ; typed meanwhile\r\n"));
                   });
        dialogs.clear_shown();
        trigger(item);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
        EXPECT_TRUE(read(QStringLiteral("prog.asm")).contains("; User code start"));
        EXPECT_TRUE(assembler->modified());
        EXPECT_TRUE(
            assembler->source_pane()->editor_text().contains(QStringLiteral("; typed meanwhile")));
        EXPECT_EQ(dialogs.popups().filter(QStringLiteral("successful")).size(), 1);
        // The edits given up, for the next round.
        dialogs.script_messages({platform::Answer::no});
        ctx.services.show_assembler_source({});
        ASSERT_FALSE(assembler->modified());

        // Another program writes over it once it is written.
        QFile::remove(asm_path);
        QFile::remove(folder + QStringLiteral("prog.obj"));
        pacer.then(
            [this] {
                return join->commands().busy()
                       && read(QStringLiteral("prog.asm")).contains("; User code start");
            },
            [this] { write(QStringLiteral("prog.asm"), "\tNOP ; written meanwhile\r\n"); });
        dialogs.clear_shown();
        trigger(item);
        EXPECT_TRUE(dialogs.popups().filter(QStringLiteral("successful")).isEmpty())
            << dialogs.popups().join(QStringLiteral(" | ")).toStdString();
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_EQ(dialogs.messages().back(),
                  QStringLiteral("The compiled assembler source ")
                      + QDir::toNativeSeparators(asm_path)
                      + QStringLiteral(" was written over after the compilation: it no longer "
                                       "holds the compiled code.\r\nCompile again to have it."));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("prog.obj")));
    }
}

// A compiled source larger than a source the editors open (an IncludeASM of long lines
// comes out about twice its size): F7 tells its success, and F8 names the file, its
// size (a line end one byte) and the assembler's bound, with no count of errors the
// source does not have.
// The assembler editor holding an older, unedited prog.asm could not read it anew, and
// took that for edits of its own: "modified, save it?" and "changed outside, save over
// it?" with Enter each wrote its old text over the compiled one at every compile. It
// keeps its text and says once that the file is now another it could not read; the file
// stays the compiled one, F8 gives the one true box, and the window's own Assemble asks
// before it writes over the file.
TEST_F(CompileWindowFixture, ACompiledSourcePastTheSourceBoundIsToldTruly)
{
    const std::string comment = "; " + std::string(4000, 'x') + "\r\n";
    std::string big;
    big.reserve(9u << 20);
    while (big.size() + comment.size() <= (9u << 20)) big += comment;
    big += "\tHALT\r\n";
    write(QStringLiteral("big.asm"), QByteArray::fromStdString(big));
    const QByteArray older = "\tNOP ; an older compilation\r\n";
    const QString asm_path = folder + QStringLiteral("prog.asm");
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the assembler holding an older prog.asm" : "no window holding it");
        editor::SourceFileWindow* assembler = nullptr;
        if (held) {
            assembler = prog_in_both_editors(older);
            ASSERT_NE(assembler, nullptr);
        }
        write(QStringLiteral("prog.bas"), "IncludeASM \"big.asm\"\r\nEnd\r\n");
        open(QStringLiteral("prog.bas"));

        dialogs.clear_shown();
        trigger(basicedit::cmd::menucompile);
        const qint64 file_size = QFileInfo(asm_path).size();
        // Its bytes as the user counts them: each CR LF one.
        const QByteArray compiled = read(QStringLiteral("prog.asm"));
        const qint64 size = compiled.size() - compiled.count("\r\n");
        ASSERT_GT(size, platform::source_file_limit);
        // The file's size, and beside it that count, named as such.
        const QString refusal = QStringLiteral(
                                    "The file %1 has %2 bytes, %3 as a source counts "
                                    "them, more than the 16 MB a source may have, "
                                    "and is not ")
                                    .arg(asm_path)
                                    .arg(file_size)
                                    .arg(size);
        const QStringList told_once =
            held ? QStringList{refusal
                               + QStringLiteral("opened.\r\nThe window keeps its earlier text, "
                                                "which is no longer the file's.\r\n\r\n"
                                                "Assembler: ")
                               + asm_path}
                 : QStringList{};
        EXPECT_EQ(dialogs.messages(), told_once);
        EXPECT_EQ(dialogs.popups()
                      .filter(QStringLiteral("The compilation process was successful"))
                      .size(),
                  1);
        if (assembler) {
            EXPECT_FALSE(assembler->modified());
            EXPECT_EQ(assembler->source_pane()->editor_bytes(), older);
        }

        dialogs.clear_shown();
        trigger(basicedit::cmd::menucompileassemble);
        const QStringList told = dialogs.messages() + dialogs.popups();
        EXPECT_TRUE(told.filter(QStringLiteral("written over")).isEmpty())
            << told.join(" | ").toStdString();
        EXPECT_TRUE(told.filter(QStringLiteral("errors")).isEmpty())
            << told.join(" | ").toStdString();
        EXPECT_EQ(dialogs.messages().join(" | ").toStdString(),
                  (refusal + QStringLiteral("assembled.")).toStdString());
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("prog.obj")));
        EXPECT_EQ(QFileInfo(asm_path).size(), file_size);
        if (!assembler) continue;

        // Its own Assemble & Load: the file is not the window's, which asks before it
        // writes its old text over it; Escape keeps the file.
        EXPECT_FALSE(assembler->modified());
        dialogs.clear_shown();
        dialogs.script_escape();
        assembler->action(QString::fromLatin1(asmedit::cmd::menuassembleload))->trigger();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{asm_path
                              + QStringLiteral(" has been changed outside this window since it "
                                               "was opened. Save over it?\r\n\r\nAssembler: ")
                              + asm_path});
        EXPECT_TRUE(dialogs.shown().back().enter_keeps);   // Enter too keeps the file
        EXPECT_EQ(QFileInfo(asm_path).size(), file_size);
    }
}

// The assembler holding prog.lst with an edit, "Automatically Select Compiled ASM File"
// on: F8 asked whether to save the edit under another name (No), then the hand-over
// asked again ("Assembler source has been modified"), and its Yes saved the edit into
// prog.lst, which the assembly replaced at once, unsaid. The window is asked once in a
// command: its edits gave way, the hand-over takes it to the compiled source without
// another question, and prog.lst is what the command wrote.
TEST_F(CompileWindowFixture, AHandOverAsksAWindowOnceAndSavesNothingTheCommandWrites)
{
    asmedit::install(ctx, run, windows, *main);
    write(QStringLiteral("prog.bas"), loop_program);
    write(QStringLiteral("prog.lst"), "an older listing\r\n");
    const QString lst = folder + QStringLiteral("prog.lst");
    store.save_setting("Auto Start Asm File", shell::byte_path(lst));
    ctx.services.show_assembler_source({});
    auto* assembler =
        dynamic_cast<editor::SourceFileWindow*>(windows.window(shell::Form::assembler_editor));
    ASSERT_NE(assembler, nullptr);
    ASSERT_EQ(assembler->file_path(), lst);
    assembler->source_pane()->insert_text(QStringLiteral("; my edit\r\n"));
    if (!w->action(QString::fromLatin1(basicedit::cmd::menuautoselectasm))->isChecked())
        trigger(basicedit::cmd::menuautoselectasm);
    open(QStringLiteral("prog.bas"));

    dialogs.clear_shown();
    // No to saving the edits elsewhere; Yes to whatever is asked after it.
    dialogs.script_messages({platform::Answer::no, platform::Answer::yes, platform::Answer::yes});
    trigger(basicedit::cmd::menucompileassemble);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("The compilation will write a new file over ")
                          + QDir::toNativeSeparators(lst)
                          + QStringLiteral(", which has unsaved edits here.\r\nDo you want to "
                                           "save the edits under another name first?\r\n\r\n"
                                           "Assembler: ")
                          + QDir::toNativeSeparators(lst)});
    const QByteArray listing = read(QStringLiteral("prog.lst"));
    EXPECT_FALSE(listing.contains("my edit"));
    EXPECT_FALSE(listing.contains("an older listing"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("prog.obj")));
    EXPECT_EQ(assembler->file_path(), folder + QStringLiteral("prog.asm"));
    EXPECT_FALSE(assembler->modified());
    EXPECT_EQ(assembler->source_pane()->editor_bytes(), read(QStringLiteral("prog.asm")));
}

// The window closed while F9 yields: the command ends its work first, then it closes.
TEST_F(CompileWindowFixture, ACloseDuringACommandWaitsForItsEnd)
{
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    bool open_at_close = false;
    pacer.then([this] { return join->commands().busy(); },
               [this, &open_at_close] {
                   w->close();
                   open_at_close = ctx.window_open[shell::Form::basic_editor];
               });
    trigger(basicedit::cmd::menucompileload);
    EXPECT_TRUE(open_at_close);
    EXPECT_FALSE(join->commands().busy());
    EXPECT_GT(main->program().program_size, 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ctx.window_open[shell::Form::basic_editor]; }));
}

// The progress box stands across the editor's middle, its top at three quarters of
// the editor's height, where the compile shows it and where a resize meanwhile keeps it.
TEST_F(CompileWindowFixture, TheProgressBoxStandsAtThreeQuartersOfTheEditorsHeight)
{
    store.save_setting_long("Show Compile Progress", 1);
    w->open_window();   // the option is read as the window loads
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    auto expected = [this] {
        const QRect e = w->editor()->geometry();
        const QFrame* box = w->compile_status();
        return QPoint(e.x() + (e.width() - box->width()) / 2, e.y() + e.height() * 3 / 4);
    };
    std::vector<std::pair<QPoint, QPoint>> seen;   // where it stands, where it belongs
    const QSize opened = w->size();
    pacer.then([this] { return w->compile_status()->isVisible(); },
               [&] {
                   seen.emplace_back(w->compile_status()->pos(), expected());
                   w->resize(opened + QSize(120, 160));
                   QApplication::sendPostedEvents();
                   seen.emplace_back(w->compile_status()->pos(), expected());
               });
    trigger(basicedit::cmd::menucompile);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& [at, belongs] : seen) {
        EXPECT_EQ(at.x(), belongs.x());
        EXPECT_EQ(at.y(), belongs.y());
    }
}

TEST_F(CompileWindowFixture, SimulationItemsRefuseWhatMakesNoSenseAndStepItemsFollowTheRun)
{
    trigger(basicedit::cmd::menustop);
    trigger(basicedit::cmd::menuresume6);
    EXPECT_EQ(dialogs.popups(), (QStringList{QStringLiteral("Simulation already stopped..."),
                                             QStringLiteral("Simulation is not running...")}));
    EXPECT_FALSE(w->action(basicedit::cmd::menustep)->isVisible());
    run.select_rate(SimRate::step_by_step);
    trigger(basicedit::cmd::menustart);
    EXPECT_TRUE(run.state.sim_running);
    EXPECT_TRUE(w->action(basicedit::cmd::menustep)->isVisible());
    EXPECT_FALSE(w->action(basicedit::cmd::menurunnext)->isEnabled());   // no map of its own
    trigger(basicedit::cmd::menustart);
    EXPECT_EQ(dialogs.popups().back(), QStringLiteral("Simulation already running..."));
    trigger(basicedit::cmd::menustop);
    EXPECT_FALSE(run.state.sim_running);
    EXPECT_FALSE(w->action(basicedit::cmd::menustep)->isVisible());
}

// The run items sit in the breakpoints' submenu after its own items, each group
// after a separator: with breakpoints off they are gone, keys and all, and the
// breakpoints of the run go with the marks.
TEST_F(CompileWindowFixture, BreakpointsSwitchedOffTakeTheirAddressesAndTheRunItemsWithThem)
{
    auto items = [this](const char* submenu) {
        QStringList texts;
        for (QAction* a : w->menu(QString::fromLatin1(submenu))->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    EXPECT_EQ(items(basicedit::cmd::menubookmarks),
              (QStringList{"Toggle Bookmark", "-", "Clear All Bookmarks", "-", "Previous Bookmark",
                           "Next Bookmark"}));
    EXPECT_EQ(
        items(basicedit::cmd::menubreakpoints),
        (QStringList{"Toggle Breakpoint", "-", "Clear All Breakpoints", "-", "Previous Breakpoint",
                     "Next Breakpoint", "-", "Start Simulation", "Stop Simulation",
                     "Resume With Fast", "Resume With Extremely Fast", "Resume With Ultimate"}));

    open_and_load();
    source().goto_line(4);
    trigger(basicedit::cmd::menutogglebreakpoint);
    run.select_rate(SimRate::step_by_step);
    trigger(basicedit::cmd::menustart);
    ASSERT_TRUE(run.state.sim_running);
    ASSERT_EQ(join->break_addresses().size(), 1u);
    trigger(basicedit::cmd::menuenablebreakpoints);   // off during the run
    EXPECT_TRUE(join->break_addresses().empty());
    run.stop();

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    source().setFocus();
    QTest::keyClick(&source(), Qt::Key_F1, Qt::ControlModifier);   // Start, now unavailable
    EXPECT_FALSE(run.state.sim_running);
    for (const char* name : {basicedit::cmd::menustart, basicedit::cmd::menustop,
                             basicedit::cmd::menuresume4, basicedit::cmd::menuresume5,
                             basicedit::cmd::menuresume6, basicedit::cmd::menutogglebreakpoint})
        EXPECT_FALSE(w->action(QString::fromLatin1(name))->isEnabled()) << name;
    trigger(basicedit::cmd::menuenablebreakpoints);   // on again: the keys work again
    QTest::keyClick(&source(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(run.state.sim_running);
}

// The viewer shows the warnings the box stands for; a command that hides the box
// (New, Open, a clean compile) takes the viewer with it.
TEST_F(CompileWindowFixture, TheWarningsViewerGoesWithTheWarningsBox)
{
    write(QStringLiteral("warn.bas"),
          "Dim used As Short\r\n\r\nDim unused As Integer\r\n"
          "Poke 1, used\r\n");
    write(QStringLiteral("clean.bas"), "Dim used As Short\r\nPoke 1, used\r\n");
    for (const char* then : {"open", "compile"}) {
        SCOPED_TRACE(then);
        open(QStringLiteral("warn.bas"));
        trigger(basicedit::cmd::menucompile);
        ASSERT_TRUE(w->warnings_box()->isVisible());
        QTest::mouseClick(w->warnings_box(), Qt::LeftButton);
        ASSERT_TRUE(ctx.window_open[shell::Form::warnings_viewer]);
        open(QStringLiteral("clean.bas"));
        if (std::string(then) == "compile") trigger(basicedit::cmd::menucompile);
        EXPECT_FALSE(w->warnings_box()->isVisible());
        EXPECT_FALSE(ctx.window_open[shell::Form::warnings_viewer]);
    }
}

// With "Automatically Select Compiled ASM File" on, the compile stored the compiled
// name as "Auto Start Asm File" before the assembler editor asked about its own
// unsaved file: after Cancel there the window kept its file while the setting named
// the compiled one, which the next start or Reload opened. The name is stored only
// once the window agreed to show it.
TEST_F(CompileWindowFixture, TheCompiledNameBecomesTheAssemblersOnlyOnceItAgreed)
{
    asmedit::install(ctx, run, windows, *main);
    write(QStringLiteral("other.asm"), "\tNOP\r\n");
    const QString other = folder + QStringLiteral("other.asm");
    store.save_setting("Auto Start Asm File", shell::byte_path(other));
    ctx.services.show_assembler_source({});
    auto* assembler =
        dynamic_cast<editor::SourceFileWindow*>(windows.window(shell::Form::assembler_editor));
    ASSERT_NE(assembler, nullptr);
    ASSERT_EQ(assembler->file_path(), other);
    assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; mine\r\n"));
    if (!w->action(QString::fromLatin1(basicedit::cmd::menuautoselectasm))->isChecked())
        trigger(basicedit::cmd::menuautoselectasm);
    ASSERT_TRUE(w->action(QString::fromLatin1(basicedit::cmd::menuautoselectasm))->isChecked());
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));

    dialogs.clear_shown();
    dialogs.script_messages({platform::Answer::cancel});
    trigger(basicedit::cmd::menucompile);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(
        dialogs.messages()[0].startsWith(QStringLiteral("Assembler source has been modified.")));
    EXPECT_EQ(shell::qt_path(store.get_setting("Auto Start Asm File", "")), other);
    EXPECT_EQ(assembler->file_path(), other);
    EXPECT_TRUE(assembler->modified());

    dialogs.script_messages({platform::Answer::no});
    trigger(basicedit::cmd::menucompile);
    const QString compiled = folder + QStringLiteral("prog.asm");
    EXPECT_EQ(shell::qt_path(store.get_setting("Auto Start Asm File", "")), compiled);
    EXPECT_EQ(assembler->file_path(), compiled);
    EXPECT_FALSE(assembler->modified());
}

// The assembler editor holding the compiled source went back to line 1 at every
// compile, with "Automatically Select Compiled ASM File" on or off: the compile's
// write kept its place, and the hand-over read the file again from the top. It keeps
// its caret line and first visible line wherever it reads its own file again.
TEST_F(CompileWindowFixture, TheAssemblerHoldingTheCompiledSourceKeepsItsPlaceThroughACompile)
{
    asmedit::install(ctx, run, windows, *main);
    write(QStringLiteral("prog.bas"), loop_program);
    open(QStringLiteral("prog.bas"));
    trigger(basicedit::cmd::menucompile);
    const QString compiled = folder + QStringLiteral("prog.asm");
    store.save_setting("Auto Start Asm File", shell::byte_path(compiled));
    ctx.services.show_assembler_source({});
    auto* assembler =
        dynamic_cast<editor::SourceFileWindow*>(windows.window(shell::Form::assembler_editor));
    ASSERT_NE(assembler, nullptr);
    ASSERT_EQ(assembler->file_path(), compiled);
    SourceEditor& pane = *assembler->source_pane();
    ASSERT_GT(pane.lines(), 60);
    for (const bool select : {true, false}) {
        SCOPED_TRACE(select ? "selecting the compiled file" : "not selecting it");
        QAction* option = w->action(QString::fromLatin1(basicedit::cmd::menuautoselectasm));
        if (option->isChecked() != select) trigger(basicedit::cmd::menuautoselectasm);
        pane.setCursorPosition(29, 2);
        pane.setFirstVisibleLine(20);
        ASSERT_EQ(pane.first_visible_line(), 21);
        trigger(basicedit::cmd::menucompile);
        EXPECT_EQ(assembler->file_path(), compiled);
        EXPECT_EQ(pane.editor_bytes(), read(QStringLiteral("prog.asm")));
        EXPECT_EQ(pane.caret_line(), 30);
        EXPECT_EQ(pane.first_visible_line(), 21);
    }
}

// A closed assembler window opens as its own load decides: it reopens the compiled
// file only while "Auto Start Asm" is on.
TEST_F(CompileWindowFixture, OpenAssemblerEditorFollowsTheAssemblersAutoStart)
{
    asmedit::install(ctx, run, windows, *main);
    write(QStringLiteral("prog.bas"), "End\r\n");
    write(QStringLiteral("prog.asm"), "\tHALT\r\n");
    open(QStringLiteral("prog.bas"));
    struct Case {
        const char* auto_start;
        QString shown;
    };
    for (const Case& c : {Case{"0", QString()}, Case{"1", folder + QStringLiteral("prog.asm")}}) {
        SCOPED_TRACE(c.auto_start);
        store.save_setting("Auto Start Asm", c.auto_start);
        store.save_setting("Auto Start Asm File", "");
        trigger(shell::cmd::menuassembler);
        auto* assembler =
            dynamic_cast<editor::SourceFileWindow*>(windows.window(shell::Form::assembler_editor));
        ASSERT_NE(assembler, nullptr);
        EXPECT_TRUE(ctx.window_open[shell::Form::assembler_editor]);
        EXPECT_EQ(shell::qt_path(store.get_setting("Auto Start Asm File", "")),
                  folder + QStringLiteral("prog.asm"));
        EXPECT_EQ(assembler->file_path(), c.shown);
        ASSERT_TRUE(assembler->close());
    }
}

// The marks column's right click toggles the line's breakpoint and nothing more;
// a right click in the text opens the Edit menu.
TEST_F(CompileWindowFixture, ARightClickInTheMarksColumnTogglesTheMarkOnly)
{
    source().set_editor_bytes("a = 1\r\nb = 2\r\n");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QMenu* edit = w->menu(basicedit::cmd::menu2);
    const int y = source().textHeight(0) / 2;
    const QPoint marks(source().marginWidth(0) + source().marginWidth(1) / 2, y);
    QTest::mouseClick(source().viewport(), Qt::RightButton, {}, marks);
    EXPECT_EQ(source().marker_lines(SourceEditor::breakpoint), std::vector<int>{1});
    EXPECT_FALSE(edit->isVisible());
    const QPoint text(source().marginWidth(0) + source().marginWidth(1) + 20, y);
    QTest::mouseClick(source().viewport(), Qt::RightButton, {}, text);
    EXPECT_TRUE(edit->isVisible());
    edit->close();
}

}   // namespace
