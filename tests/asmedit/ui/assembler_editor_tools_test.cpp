// The assembler editor's help panel, Format Code, autosave, outside assembler and
// Editor Setup, offscreen.
#include "assembler_editor_test_support.h"
#include "asmedit/asmedit_command_ids.h"

#include "asmedit/editor_setup_dialog.h"
#include "asmedit/format_options_dialog.h"
#include "shell/command_ids.h"
#include "tests/support/process_runs.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <sys/stat.h>

namespace {

using testing::ElementsAre;
using Input = platform::ScriptedDialogService::Input;

using ToolsFixture = EditorFixture;

TEST_F(ToolsFixture, NavigateButtonListsMarksAndAPanelLineMovesTheCaret)
{
    QByteArray text;
    for (int i = 1; i <= 130; ++i) text += "\tNOP ; line " + QByteArray::number(i) + "\r\n";
    type_source(text);
    source().toggle_bookmark(120);
    source().toggle_bookmark(3);
    emit source().navigate_button_click(1);
    ASSERT_TRUE(w->hpanel_visible());
    EXPECT_THAT(w->hpanel().entries, ElementsAre("bookmark line 3:   NOP ; line 3",
                                                 "bookmark line 120:   NOP ; line 120"));
    EXPECT_EQ(w->hpanel().lines, 3);
    QTest::mouseClick(w->hpanel_line(1), Qt::LeftButton);
    EXPECT_EQ(source().caret_line(), 120);
    EXPECT_FALSE(w->hpanel_visible());

    emit source().navigate_button_click(2);   // no breakpoints: the note
    EXPECT_THAT(w->hpanel().entries,
                ElementsAre("There are no defined breakpoints in the editor..."));
    EXPECT_EQ(w->hpanel().lines, 2);
    QTest::mouseClick(w->hpanel_line(0), Qt::LeftButton);   // a note only closes
    EXPECT_EQ(source().caret_line(), 120);
    EXPECT_FALSE(w->hpanel_visible());
}

TEST_F(ToolsFixture, DisplayModePromptChangesTheColumnsOnlyForOneToFour)
{
    trigger(asmedit::cmd::menuenablebookmarks);
    trigger(asmedit::cmd::menuenablebreakpoints);
    struct Case {
        Input answer;
        int source, listing;
    };
    const Case cases[] = {{{"1"}, 1, 0}, {{"4"}, 2, 2},      {{"0"}, 2, 2},
                          {{"5"}, 2, 2}, {{"", true}, 2, 2}, {{"2.5"}, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.text.toStdString());
        dialogs.script_inputs({c.answer});
        trigger(asmedit::cmd::menuassmode);
        EXPECT_EQ(static_cast<int>(source().marks_column_mode()), c.source);
        EXPECT_EQ(static_cast<int>(listing().marks_column_mode()), c.listing);
    }
}

TEST_F(ToolsFixture, FormatCodeRelaysTheSourceAndUndoesInOneStep)
{
    const QByteArray before = "START:  ld  a, 5 ;set A\r\n  DB 'A  B'\r\n";
    type_source(before);
    source().set_caret_position(3);
    trigger(asmedit::cmd::menuformat);
    EXPECT_EQ(source().editor_bytes(),
              "START:\tld a,5" + QByteArray(16, ' ') + ";  set A\r\n\tDB 'A  B'\r\n");
    EXPECT_EQ(source().caret_position(), 3);
    source().undo_edit();
    EXPECT_EQ(source().editor_bytes(), before);
}

TEST_F(ToolsFixture, FormatOptionsDialogRefusesOutOfRangeValues)
{
    asmedit::FormatOptionsDialog d(ctx, w.get());
    dialogs.script_inputs({{"25"}, {"12abc"}, {"x"}});
    d.change_row(3);   // Label Width 0-20
    EXPECT_FALSE(d.message_label()->isHidden());
    EXPECT_EQ(store.get_setting_long("Assembler Format Code - Label Width", -1), 0);
    d.change_row(3);
    EXPECT_EQ(d.value_label(3)->text(), QStringLiteral("12"));
    d.change_row(10);   // no number reads as 0, which is in range
    EXPECT_EQ(store.get_setting_long("Assembler Format Code - Comment Start Column", -1), 0);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Enter new value (Label Width) [0-20]:"));
    d.defaults();
    EXPECT_EQ(store.get_setting_long("Assembler Format Code - Comment Start Column", -1), 30);
}

// Every source's copies went to one folder of the data folder, where main.asm of two
// projects overwrote each other's: the copies stand beside their source, and only an
// untitled text's in the data folder.
TEST_F(ToolsFixture, AutosaveWritesRotatingCopiesBesideEachSource)
{
    // Off, then on again: interval 3 minutes (12 ticks), two copies.
    trigger(asmedit::cmd::menuautosave);
    EXPECT_FALSE(w->autosave_running());
    dialogs.script_inputs({{"31"}, {"2"}});
    trigger(asmedit::cmd::menuautosave);
    EXPECT_THAT(dialogs.popups(), ElementsAre("Allowed range 3-30min. Value unchanged..."));
    dialogs.script_inputs({{"3"}, {"2"}});
    trigger(asmedit::cmd::menuautosave);
    trigger(asmedit::cmd::menuautosave);
    ASSERT_TRUE(w->autosave_running());
    w->set_autosave_tick_ms(2);
    const QString other = dir.filePath(QStringLiteral("other/"));
    QDir().mkpath(other);
    write(QStringLiteral("main.asm"), "\tNOP\r\n");
    QFile::copy(folder + QStringLiteral("main.asm"), other + QStringLiteral("main.asm"));
    open(QStringLiteral("main.asm"));
    EXPECT_EQ(w->autosave_folder(), folder + QStringLiteral("autosave/"));
    auto copy = [](const QString& in, int n) {
        return in + QStringLiteral("autosave/main.autosave%1.asm").arg(n);
    };
    // Only edits are copied, each once: two texts, two copies, then the first again.
    type_source("\tNOP\r\n\tNOP\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy(folder, 1)); }, 5000));
    type_source("\tNOP\r\n\tNOP\r\n\tNOP\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy(folder, 2)); }, 5000));
    type_source("\tHALT\r\n");
    QFile f(copy(folder, 1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const bool read = f.open(QIODevice::ReadOnly);
            const bool halt = read && f.readAll() == "\tHALT\r\n";
            f.close();
            return halt;
        },
        5000))
        << copy(folder, 1).toStdString();
    EXPECT_FALSE(QFile::exists(copy(folder, 3)));

    // The other project's main.asm keeps its copies apart, and the first one's stay.
    dialogs.script_messages({platform::Answer::no});
    dialogs.script_files({{other + QStringLiteral("main.asm"), 1}});
    trigger(asmedit::cmd::menuopen);
    type_source("\tDI\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy(other, 1)); }, 5000));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "\tHALT\r\n");
    f.close();

    // An untitled text's copies go to the data folder.
    dialogs.script_messages({platform::Answer::no});
    trigger(asmedit::cmd::menunew);
    EXPECT_EQ(w->autosave_folder(), ctx.data_folder + QStringLiteral("autosave/"));
    type_source("\tEI\r\n");
    const QString untitled = ctx.data_folder + QStringLiteral("autosave/UNTITLED.autosave1.asm");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(untitled); }, 5000));
}

TEST_F(ToolsFixture, AutosaveCopyKeepsANameOutsideLatin1)
{
    trigger(asmedit::cmd::menuautosave);   // off, then on: 3 minutes, one copy
    dialogs.script_inputs({{"3"}, {"1"}});
    trigger(asmedit::cmd::menuautosave);
    ASSERT_TRUE(w->autosave_running());
    w->set_autosave_tick_ms(2);
    const QString name = QStringLiteral("\u043f\u0440\u0438\u043c\u0435\u0440");
    write(name + QStringLiteral(".asm"), "\tNOP\r\n");
    open(name + QStringLiteral(".asm"));
    type_source("\tHALT\r\n");
    const QString copy = w->autosave_folder() + name + QStringLiteral(".autosave1.asm");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy); }, 5000)) << copy.toStdString();
}

struct TasmFixture : EditorFixture {
    TasmFixture()
    {
        const QString stub = QStringLiteral(OUTSIDE_ASSEMBLER_STUB);
        EXPECT_TRUE(QFile::exists(stub)) << "stub assembler not found at " << stub.toStdString();
        // Run from a folder with blanks in its name.
        QDir().mkpath(dir.filePath(QStringLiteral("my tools")));
        QFile::copy(stub, dir.filePath(QStringLiteral("my tools/stub asm")));
        store.save_setting("TASM Path",
                           dir.filePath(QStringLiteral("my tools/stub asm")).toStdString());
        store.save_setting_long("TASM time-out (unit 100ms)", 50);
    }
    void run_with(const char* mode)
    {
        dialogs.script_inputs({{QStringLiteral("-80 -b ") + QString::fromLatin1(mode)}});
        trigger(asmedit::cmd::menutasmoptions);
        trigger(asmedit::cmd::menutasm);
    }
};

TEST_F(TasmFixture, CleanRunLeavesListingAndImageBesideTheSource)
{
    write(QStringLiteral("prog.asm"), "\tLD A,5\r\n");
    write(QStringLiteral("prog.hex"), ":00000001FF\r\n");
    open(QStringLiteral("prog.asm"));
    source().toggle_bookmark(1);
    run_with("clean");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(read(QStringLiteral("prog.obj")), "\x3E\x05");
    const QByteArray lst = read(QStringLiteral("prog.lst"));
    EXPECT_TRUE(
        lst.startsWith("stub assembler listing of " + (folder + "prog.lst").toLatin1() + "\r\n"))
        << lst.toStdString();
    EXPECT_EQ(listing().editor_bytes(), lst);
    EXPECT_EQ(read(QStringLiteral("prog.hex")), ":00000001FF\r\n");
    // The outside assembler worked on its own copy; the user's file was saved as Save
    // saves it, marks line and all, and the window's record of it is its own write:
    // the next Save asks nothing, and closing asks nothing while nothing changed.
    EXPECT_EQ(read(QStringLiteral("prog.asm")),
              "\tLD A,5\r\n\r\n'quillmarn_bookmarks_and_breakpoints_info:1,1|");
    EXPECT_FALSE(w->modified());
    QTest::keyClicks(&source(), "X");
    trigger(asmedit::cmd::menusave);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(read(QStringLiteral("prog.asm")),
              "X\tLD A,5\r\n\r\n'quillmarn_bookmarks_and_breakpoints_info:1,1|");
}

// A window closed while the outside assembler ran showed its listing when it ended, and
// held it closed; its outputs are kept beside the source all the same.
TEST_F(TasmFixture, AWindowClosedWhileItRunsShowsNoListing)
{
    write(QStringLiteral("prog.asm"), "\tLD A,5\r\n");
    open(QStringLiteral("prog.asm"));
    pacer.then([this] { return w->progress_frame()->isVisible(); }, [this] { w->close(); });
    run_with("clean");
    EXPECT_FALSE(w->is_loaded());
    EXPECT_TRUE(listing().is_empty());
    EXPECT_EQ(read(QStringLiteral("prog.obj")), "\x3E\x05");
    EXPECT_TRUE(exists(QStringLiteral("prog.lst")));
}

using corvantis_test::runs;

bool regular_file(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A FIFO at an output's name left the run called clean, and the other output with it,
// and was told twice, by its removal and by the write; a process the program started
// outlived the time-out and wrote on after its box, and so did one that made a session
// of its own, and one left in its group after a normal end.
TEST_F(TasmFixture, FailedRunsReportAndRemoveTheOutputs)
{
    struct Case {
        const char* mode;
        QString message;   // the last box
        int time_out;
        const char* fifo_at = nullptr;   // an output's name a FIFO takes first
        int boxes = 1;
        bool kept = false;   // the outputs stay
    };
    const QString not_kept = QStringLiteral(
        "Assembly was not successful.\r\nTASM's outputs could not both be kept as prog.lst and "
        "prog.obj.");
    const QString time_out =
        QStringLiteral("Error: Time-out while waiting TASM to complete the process.");
    const Case cases[] = {
        {"errors",
         QStringLiteral("Assembly was not successful.\r\n"
                        "Your assembler source contains 2 errors."),
         50},
        {"nolisting",
         QStringLiteral("Assembly was not successful.\r\nTASM.EXE failed to "
                        "generate the expected files prog.lst and prog.obj!"),
         50},
        {"hang", time_out, 3},
        {"orphan", time_out, 3},
        {"escape", time_out, 3},
        {"leave", QString(), 50, nullptr, 0, true},
        // Its removal says why the FIFO stays; the write does not say it again.
        {"clean", not_kept, 50, "prog.obj", 2},
        {"clean", not_kept, 50, "prog.lst", 2},
    };
    write(QStringLiteral("prog.asm"), "\tLD A,5\r\n");
    open(QStringLiteral("prog.asm"));
    const QString tools = dir.filePath(QStringLiteral("my tools/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode)
                     + (c.fifo_at ? std::string(", a FIFO at ") + c.fifo_at : ""));
        store.save_setting_long("TASM time-out (unit 100ms)", c.time_out);
        QFile::remove(folder + QStringLiteral("prog.obj"));
        QFile::remove(folder + QStringLiteral("prog.lst"));
        if (c.fifo_at) {
            const QString at = folder + QString::fromLatin1(c.fifo_at);
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0) << at.toStdString();
        }
        const QString left = tools + QString::fromLatin1(c.mode);
        QFile::remove(left + QStringLiteral(".pid"));
        dialogs.clear_shown();
        run_with(c.mode);
        ASSERT_EQ(dialogs.messages().size(), c.boxes) << dialogs.messages().join('|').toStdString();
        if (c.boxes > 0) {
            EXPECT_EQ(dialogs.messages().back(), c.message);
        }
        if (c.fifo_at) {
            EXPECT_EQ(dialogs.messages().front(),
                      QStringLiteral("The file ") + folder + QString::fromLatin1(c.fifo_at)
                          + QStringLiteral(" was not removed: it is not a regular file."));
        }
        EXPECT_EQ(regular_file(folder + QStringLiteral("prog.obj")), c.kept);
        EXPECT_EQ(regular_file(folder + QStringLiteral("prog.lst")), c.kept);
        EXPECT_TRUE(w->menu(asmedit::cmd::menu3)->menuAction()->isEnabled());
        const std::string mode = c.mode;
        if (mode != "orphan" && mode != "escape" && mode != "leave") continue;
        QFile f(left + QStringLiteral(".pid"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly))
            << "the stand-in's process left no " << f.fileName().toStdString();
        const pid_t pid = static_cast<pid_t>(f.readAll().trimmed().toLong());
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(QTest::qWaitFor([pid] { return !runs(pid); }, 1000))
            << "the process it started runs on";
        EXPECT_FALSE(QFile::exists(left + QStringLiteral(".txt")));
    }
}

TEST_F(TasmFixture, ProtectedOrEmptySourceAndMissingProgramAreRefused)
{
    run_with("clean");
    EXPECT_THAT(dialogs.popups(), ElementsAre("The editor is empty."));
    dialogs.clear_shown();
    type_source("\tNOP\r\n;protected:abc\r\n");
    run_with("clean");
    EXPECT_THAT(dialogs.popups(),
                ElementsAre("A part of the assembler source is crypted by the integrated basic "
                            "compiler.\r\nThis assembler source can be assembled by the "
                            "integrated assembler only."));
    dialogs.clear_shown();
    store.save_setting("TASM Path", dir.filePath(QStringLiteral("nothing")).toStdString());
    run_with("clean");   // the file dialog is cancelled
    EXPECT_THAT(dialogs.popups(), ElementsAre("The file do not exist."));
    dialogs.clear_shown();
    dialogs.script_inputs({{"   "}});
    trigger(asmedit::cmd::menutasmoptions);
    EXPECT_THAT(dialogs.popups(), ElementsAre("TASM command line options not changed..."));
}

TEST_F(ToolsFixture, EditorSetupPromptsKeepOrChangeValues)
{
    asmedit::EditorSetupDialog d(ctx, w.get());
    const int a_tab = 11, a_undo = 13;   // rows of the assembler group
    struct Case {
        Input answer;
        int row;
        int want;
    };
    const Case cases[] = {
        {{"4.5"}, a_tab, 4}, {{"8.5"}, a_tab, 8},     {{"9"}, a_tab, 8},
        {{"7"}, a_undo, 7},  {{"", true}, a_undo, 7},   // a cancel keeps the value
        {{""}, a_undo, 0},                              // an empty answer is 0, in range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.text.toStdString());
        dialogs.script_inputs({c.answer});
        d.click_row(1, c.row);
        EXPECT_EQ(c.row == a_tab ? d.settings().a_tab_size : d.settings().a_undo_levels, c.want);
    }
    EXPECT_EQ(d.value_label(1, a_tab)->text(), QStringLiteral("8"));
    dialogs.script_inputs({{"8"}});
    const editor::EditorSettings before = d.settings();
    d.select_scheme(1);
    EXPECT_EQ(d.settings(), before);
    d.click_row(0, 2);   // a toggle
    EXPECT_EQ(d.value_label(0, 2)->text(), QStringLiteral("False"));
    d.choose_font = [](const QFont&) {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPointSize(13);
        return std::optional<QFont>(f);
    };
    dialogs.script_messages({platform::Answer::ok});
    d.click_row(1, 1);   // Font Size opens the chooser that sets both
    EXPECT_EQ(d.settings().a_font_name, "DejaVu Sans Mono");
    EXPECT_EQ(d.settings().a_font_size, 13);
    d.reject();
    EXPECT_EQ(store.get_setting("A Font Size", "none"), "10");   // nothing stored but by Save
}

TEST_F(ToolsFixture, EditorSetupSaveRefreshesEveryOpenPane)
{
    EXPECT_EQ(source().tabWidth(), 8);
    // The command's dialog is modal: answer it from inside its own event loop.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<asmedit::EditorSetupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        dialogs.script_inputs({{"3"}});
        d->click_row(1, 11);
        d->save();
    });
    trigger(shell::cmd::menueditorsetup);
    EXPECT_EQ(source().tabWidth(), 3);
    EXPECT_EQ(listing().tab_width(), 3);
}

}   // namespace
