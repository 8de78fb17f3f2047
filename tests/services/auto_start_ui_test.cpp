/*
 * Runs the auto start service inside the real main window. StartFixture joins the view, assembler
 * and BASIC editor services and the auto starter to the fixture's window. The tests drive it by
 * saving settings, calling load, triggering menu actions and closing the window. Loading runs the
 * auto start, which opens the remembered windows and reloads the program, the assembler source and
 * the BASIC file. quit waits for unloaded, by which point the open windows have been written back.
 * The options dialog is reached inside its modal loop through a zero-delay timer.
 */
#include "asmedit/assembler_editor_join.h"
#include "asmedit/assembler_editor_window.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_editor_join.h"
#include "platform/source_editor_widget.h"
#include "services/autostart/auto_start_dialog.h"
#include "services/autostart/auto_start_join.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "tests/support/main_fixture.h"
#include "views/views_join.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace services;

namespace {

// The program as it starts: the memory editors, devices and the assembler joined,
// auto start at the end of the main window's load.
struct StartFixture : MainFixture {
    // Must run before window->load(), since the auto start runs during the load.
    // install_auto_start returns the AutoStarter whose options the dialog test reads.
    void join()
    {
        views::install(ctx, run, windows, window.get(), &wheel);
        asmedit::install(ctx, run, windows, *window);
        compiler = basicedit::install(ctx, run, windows, *window);
        starter = install_auto_start(ctx, *window);
    }
    // Null until an assembler editor window exists, or when the form's window is of another type,
    // so callers assert before using it.
    asmedit::AssemblerEditorWindow* assembler() const
    {
        return qobject_cast<asmedit::AssemblerEditorWindow*>(
            windows.window(shell::Form::assembler_editor));
    }
    // The test waits for exactly one unloaded emission, so the exit settings have been written
    // before it reads them.
    void quit()
    {
        QSignalSpy unloaded(window.get(), &shell::MainWindow::unloaded);
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.count() == 1; }));
    }
    AutoStarter* starter = nullptr;
    basicedit::BasicCompilerWindow* compiler = nullptr;
};

TEST_F(StartFixture, ARealStartReopensTheRememberedWindowsAndProgram)
{
    // file writes the given bytes under the given name and returns its path. byte_path gives the
    // form of that path that the settings store holds.
    const QString prog = file(QStringLiteral("prog.obj"), QByteArray("\x3E\x07\x76", 3));
    const QString source = file(QStringLiteral("prog.asm"), "\tLD A,7\r\n\tHALT\r\n");
    const QString basic = file(QStringLiteral("prog.bas"), "Dim a As Byte\r\n");
    // The hex, bas and asm options keep their default of on, so the three stored files are
    // reloaded alongside the three windows turned on here.
    store.save_setting("Auto Start Program 2", "1");
    store.save_setting("Auto Start Assembler", "1");
    store.save_setting("Auto Start Compiler", "1");
    store.save_setting("Auto Start Bas File", shell::byte_path(basic));
    store.save_setting("Auto Start Hex File", shell::byte_path(prog));
    store.save_setting("Auto Start Asm File", shell::byte_path(source));
    join();
    window->load();

    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ctx.window_open[shell::Form::memory_editor_2]);
    EXPECT_TRUE(ctx.window_open[shell::Form::assembler_editor]);
    EXPECT_FALSE(ctx.window_open[shell::Form::memory_editor]);
    // The loaded program is in machine memory, and its path has become the window's program file.
    EXPECT_EQ(m.memory[1], 7);
    EXPECT_EQ(window->program().program_file, shell::byte_path(prog));
    ASSERT_NE(assembler(), nullptr);
    EXPECT_EQ(assembler()->source_pane()->editor_bytes(), QByteArray("\tLD A,7\r\n\tHALT\r\n"));
    EXPECT_TRUE(ctx.window_open[shell::Form::basic_editor]);
    EXPECT_EQ(compiler->file_path(), basic);

    // At exit the windows open then are remembered, with the program.
    windows.window(shell::Form::memory_editor_2)->close();
    // Closing memory editor 2 and opening memory editor 1 swaps which of the two options is on at
    // exit.
    window->action(shell::cmd::menueditor)->trigger();
    ASSERT_TRUE(ctx.window_open[shell::Form::memory_editor]);
    quit();
    EXPECT_EQ(store.get_setting("Auto Start Program", "x"), "1");
    EXPECT_EQ(store.get_setting("Auto Start Program 2", "x"), "0");
    EXPECT_EQ(store.get_setting("Auto Start Assembler", "x"), "1");
    EXPECT_EQ(store.get_setting("Auto Start Compiler", "x"), "1");
    EXPECT_EQ(store.get_setting("Auto Start Hex File", "x"), shell::byte_path(prog));
}

TEST_F(StartFixture, AProgramThatNoLongerLoadsNeverStopsTheStart)
{
    // The file is not a loadable HEX record, so the reload reports an error.
    const QString bad = file(QStringLiteral("bad.hex"), ":0300000001020304\r\n");
    store.save_setting("Auto Start Hex File", shell::byte_path(bad));
    store.save_setting("Auto Start Program", "1");
    join();
    window->load();
    // One message, and the start still goes on to the windows after the program step. The failed
    // path is cleared, so the next start has no path to load.
    EXPECT_EQ(dialogs.messages().size(), 1);                    // the HEX error, once
    EXPECT_TRUE(ctx.window_open[shell::Form::memory_editor]);   // the windows after it open
    EXPECT_EQ(store.get_setting("Auto Start Hex File", "x"), "");
}

TEST_F(StartFixture, ReopeningTheAssemblerNeverOverwritesUnsavedText)
{
    const QString source = file(QStringLiteral("a.asm"), "\tNOP\r\n");
    store.save_setting("Auto Start Assembler", "1");
    store.save_setting("Auto Start Asm File", shell::byte_path(source));
    join();
    window->load();
    ASSERT_NE(assembler(), nullptr);
    // setText leaves the pane modified, as unsaved edits would.
    assembler()->source_pane()->setText(QStringLiteral("\tHALT\r\n"));
    ASSERT_TRUE(assembler()->source_pane()->modified());
    // Triggering the assembler command again with the window open keeps the pane's text.
    window->action(shell::cmd::menuassembler)->trigger();
    EXPECT_EQ(assembler()->source_pane()->editor_bytes(), QByteArray("\tHALT\r\n"));
    // Reopening the last source asks first; no answer keeps the text.
    dialogs.script_messages({platform::Answer::refused});
    ctx.services.show_assembler_source({});
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(assembler()->source_pane()->editor_bytes(), QByteArray("\tHALT\r\n"));
}

TEST_F(StartFixture, OptionsDialogShowsTheOptionsAndCloseSavesThem)
{
    join();
    window->load();
    // Saved after load, so the dialog showing it checked proves that the dialog reads the store
    // when it opens.
    store.save_setting("Auto Start Devices", "1");
    // Only exactly 1 counts as on, so 2 shows unchecked, and saving from the box writes 0.
    store.save_setting("Auto Start Remember", "2");   // by hand: shown unchecked
    struct Case {
        const char* what;
        std::function<void(AutoStartDialog&)> leave;
        const char* watch;   // "Auto Start Watch" after the dialog
    };
    const Case cases[] = {
        {"Close", [](AutoStartDialog& d) { d.close_button()->click(); }, "1"},
        {"Escape", [](AutoStartDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, "1"},
        {"close box", [](AutoStartDialog& d) { d.close(); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset each round so each case shows on its own whether leaving the dialog saved the
        // checked watch box.
        store.save_setting("Auto Start Watch", "0");
        // trigger does not return until the dialog closes, so a zero-delay timer is how the test
        // reaches the open dialog from inside its modal loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<AutoStartDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Auto Start Options"));
            EXPECT_TRUE(d->check_box(AutoStart::devices)->isChecked());
            // Hex was never saved, so its default of on shows.
            EXPECT_TRUE(d->check_box(AutoStart::hex)->isChecked());
            EXPECT_FALSE(d->check_box(AutoStart::remember)->isChecked());
            EXPECT_EQ(d->check_box(AutoStart::inter)->text(),
                      QStringLiteral("Interactive Assembler Editor"));
            d->check_box(AutoStart::watch)->setChecked(true);
            c.leave(*d);
        });
        window->action(shell::cmd::menuautostart)->trigger();
        // Close and Escape save the boxes, writing 1. The close box writes nothing, leaving the 0
        // set before the round.
        EXPECT_EQ(store.get_setting("Auto Start Watch", "x"), c.watch);
    }
    // Closing saved the remember option as its box showed it: off. The close box
    // left the options as the dialog loaded them.
    EXPECT_EQ(store.get_setting("Auto Start Remember", "x"), "0");
    // The last case used the close box, so the starter's in-memory options still hold the 0 read
    // when the dialog opened.
    EXPECT_EQ(starter->options()[AutoStart::watch], 0);
}

}   // namespace
