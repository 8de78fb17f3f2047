/*
 * Tests the main window end to end. This covers tool items that join the menus, settings shown at
 * load, stepping and run reports on the register panel, the tips sequence, and program loading,
 * saving and reloading with the BASIC statement map. It also covers the start-up reload, the
 * program path labels, the wheel hook and the deferred close. Programs are written into the
 * fixture's folder through file() and picked through scripted file dialogs. The number in each
 * FileChoice picks the filter. Panel labels are read after wait_until, since their refresh does
 * not follow each change at once.
 */
#include "core/execute.h"
#include "core/machine.h"
#include "shell/command_ids.h"
#include "tests/support/scripted_dialog_service.h"
#include "platform/settings_store.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/register_panel_widget.h"
#include "shell/run/run_control.h"
#include "tests/support/main_fixture.h"
#include "tests/support/modes_bind_root.h"
#include "tests/support/qt_print.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace shell;
using platform::Answer;
using platform::FileChoice;
using platform::MsgStyle;

TEST_F(MainFixture, ToolItemsShowOnlyOnceTheirWindowHasJoined)
{
    QMenu* tools = window->menu(shell::cmd::menu4);
    // The Tools menu is hidden while none of its items has a registered window.
    EXPECT_FALSE(tools->menuAction()->isVisible());
    EXPECT_FALSE(window->action(shell::cmd::menuio)->isVisible());
    int shown = 0;
    ctx.services.add_tool(shell::cmd::menuio, [&shown] { ++shown; });
    QAction* io = window->action(shell::cmd::menuio);
    EXPECT_TRUE(io->isVisible());
    EXPECT_TRUE(tools->menuAction()->isVisible());
    // Once shown, the I/O item carries Ctrl+I. Other tools stay hidden until they join.
    EXPECT_EQ(io->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_FALSE(window->action(shell::cmd::menueditor)->isVisible());
    io->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(MainFixture, LoadShowsSettingsResetStateAndRate)
{
    store.save_setting("FF Power On Defaults", "OFF");
    // 165 in decimal is 00A5h, which the panel shows as PC. With FF defaults off, A and SP read
    // zero.
    store.save_setting("Starting Address", "165");
    store.save_setting("Simulation Rate", "2");
    window->load();
    corvantis_test::wait_until([&] { return panel("qpc") == QStringLiteral("00A5"); });
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Z80 Corvantis"));
    EXPECT_EQ(panel("qa"), QStringLiteral("00"));
    EXPECT_EQ(panel("qsp"), QStringLiteral("0000"));
    EXPECT_EQ(panel("qpc"), QStringLiteral("00A5"));
    EXPECT_EQ(panel("qfs"), QStringLiteral("0"));
    EXPECT_EQ(panel("qinst"), QStringLiteral("0"));
    // Rate 2 checks the second speed item. No run is under way, so Stop and Step stay disabled.
    EXPECT_TRUE(window->action(shell::cmd::menuspeed2)->isChecked());
    EXPECT_FALSE(window->action(shell::cmd::menustop)->isEnabled());
    EXPECT_FALSE(window->action(shell::cmd::menustep)->isEnabled());
    EXPECT_FALSE(window->action(shell::cmd::menuffpowerondefaults)->isChecked());
    EXPECT_TRUE(window->action(shell::cmd::menuhaltstopssimulation)->isChecked());
}

TEST_F(MainFixture, RateOutsideOneToSixChecksNoItem)
{
    // 7 is outside the menu's 1 to 6. The rate still goes through rate_of, but no rate item is
    // checked.
    store.save_setting("Simulation Rate", "7");
    window->load();
    EXPECT_EQ(run.state.sim_rate, shell::rate_of(7));
    for (const char* item : shell::cmd::rate_items) EXPECT_FALSE(window->action(item)->isChecked());
}

TEST_F(MainFixture, PanelFollowsAStepAndTheRunEndsWithItsReport)
{
    window->load();
    // The bytes are LD A,0A5H followed by HALT, chosen with filter 1.
    const QString prog = file(QStringLiteral("prog.obj"), QByteArray("\x3E\xA5\x76", 3));
    dialogs.script_files({FileChoice{prog, 1}});
    window->load_program_command();
    // Byte 1 is the operand of the load, which proves the file reached memory.
    ASSERT_EQ(m.memory[1], 0xA5);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    EXPECT_TRUE(window->action(shell::cmd::menustep)->isEnabled());
    EXPECT_FALSE(window->action(shell::cmd::menustart)->isEnabled());
    // One step executes the two-byte load. A becomes A5, PC becomes 0002, it takes 7 T-states, and
    // HALT is shown as the next instruction.
    run.step();
    corvantis_test::wait_until([&] { return panel("qa") == QStringLiteral("A5"); });
    EXPECT_EQ(panel("qa"), QStringLiteral("A5"));
    EXPECT_EQ(panel("qinstrukcija"), QStringLiteral("LD A,0A5H"));
    EXPECT_EQ(panel("qinstrukcijanext"), QStringLiteral("HALT"));
    EXPECT_EQ(panel("qpc"), QStringLiteral("0002"));
    EXPECT_EQ(panel("qtaktvreme"), QStringLiteral("7"));
    run.stop();
    // Stopping reports the instruction total in a pop-up and enables Start again.
    EXPECT_THAT(dialogs.popups().last().toStdString(),
                testing::StartsWith("Total number of executed instructions is 1."));
    EXPECT_TRUE(window->action(shell::cmd::menustart)->isEnabled());
}

TEST_F(MainFixture, TipsComeOnceAfterFiveTicksOfTheFirstStart)
{
    // Tips 0 means the tips have never been shown. The fifth tick is the one that shows them.
    store.save_setting_long("Tips", 0);
    window->load();
    for (int i = 0; i < 4; ++i) window->tips_tick();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The callback runs at each box, so it proves the Tips setting became 1 before the first box
    // appeared.
    dialogs.on_message = [this](const QString&) {
        EXPECT_EQ(store.get_setting_long("Tips", 0), 1);   // saved before any box
    };
    window->tips_tick();
    const QStringList boxes = dialogs.messages();
    // Six boxes: the welcome, four numbered tips, and a closing note.
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Welcome to Quillmarn software!\r\n\r\n")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(boxes[i].startsWith(QStringLiteral("Tip %1/4\r\n\r\n").arg(i)));
    // Without the colour theme and shortcuts dialogs, their tips offer nothing.
    EXPECT_EQ(dialogs.shown()[2].style, MsgStyle::plain);
    EXPECT_FALSE(boxes[2].contains(QStringLiteral("Would you like")));
    EXPECT_TRUE(boxes[5].startsWith(QStringLiteral("Tips can be displayed again")));
    dialogs.clear_shown();
    // With Tips now 1, a later start's ticks show nothing. The menu item still shows the four tips
    // alone.
    for (int i = 0; i < 5; ++i) window->tips_tick();   // a later start: nothing
    EXPECT_TRUE(dialogs.messages().isEmpty());
    window->action(shell::cmd::menutips)->trigger();
    EXPECT_EQ(dialogs.messages().size(), 4);
}

TEST_F(MainFixture, UltimateShowsTheFinalStateWithoutATick)
{
    window->load();
    // A large timer value means no refresh tick comes during the run. The panel must show the
    // final state from the end of the run.
    store.save_setting("Ultimate Timer", "100000");
    m.memory[0x0200] = 0x76;   // NOPs up to a HALT, which stops the run
    run.select_rate(shell::SimRate::ultimate);
    run.start();
    // Memory from 0000h to 01FFh is zero, 512 NOPs. With the HALT at 0200h that makes 513
    // instructions, and PC stays on the HALT.
    corvantis_test::wait_until([&] { return panel("qinst") == QStringLiteral("513"); });
    EXPECT_FALSE(run.state.sim_running);
    EXPECT_EQ(panel("qpc"), QStringLiteral("0200"));
    EXPECT_EQ(panel("qinst"), QStringLiteral("513"));
    EXPECT_EQ(panel("qinstrukcija"), QStringLiteral("HALT"));
}

TEST_F(MainFixture, LoadProgramFillsMemoryAndRemembersFolderAndFilter)
{
    window->load();
    // One data record puts three bytes at 1000h, so the size is 1003h, the address after its last
    // byte. The second record ends the file.
    const QString hex = file(QStringLiteral("PROG.HEX"), ":03100000C300101A\r\n:00000001FF\r\n");
    dialogs.script_files({FileChoice{hex, 1}});
    window->load_program_command();
    EXPECT_EQ(m.memory[0x1000], 0xC3);
    EXPECT_EQ(window->program().program_size, 0x1003);
    EXPECT_EQ(window->program_label()->text(), QDir::toNativeSeparators(hex));
    // The filter, the folder with a trailing slash, and the full path for the start-up reload are
    // all saved.
    EXPECT_EQ(store.get_setting_long("File Load Filter Index", 0), 2);
    EXPECT_EQ(QString::fromStdString(store.get_setting("Last Path", "")), dir.path() + "/");
    EXPECT_EQ(QString::fromStdString(store.get_setting("Auto Start Hex File", "")), hex);
    ASSERT_FALSE(dialogs.popups().isEmpty());
    EXPECT_TRUE(dialogs.popups().last().startsWith(QStringLiteral("Operation completed.\r\n")));
    // Menus are enabled again after the load's report.
    EXPECT_TRUE(menus_enabled());
}

TEST_F(MainFixture, LoadRedrawsTheOpenMemoryEditorsBeforeItsReport)
{
    // Each redraw notes how many notices were out when it came.
    struct Editors : StepCalls {
        const platform::ScriptedDialogService& dialogs;
        std::vector<std::pair<int, qsizetype>> redraws;
        explicit Editors(const platform::ScriptedDialogService& d) : dialogs(d) {}
        void memorijaprint(Form form) override
        {
            redraws.push_back({static_cast<int>(form), dialogs.popups().size()});
        }
    } editors{dialogs};
    store.save_setting("Refresh Memory Editor", "ON");
    window->load();
    ctx.services.steps.views = &editors;
    // With Refresh Memory Editor ON, marking the second memory editor open makes loads redraw it.
    ctx.window_open[shell::Form::memory_editor_2] = true;
    editors.redraws.clear();
    const QString prog = file(QStringLiteral("prog.obj"), "\x01");
    dialogs.script_files({FileChoice{prog, 1}});
    window->load_program_command();
    ctx.services.steps.views = nullptr;
    // One from the CPU reset of the clearing, one from the load itself.
    EXPECT_EQ(editors.redraws, (std::vector<std::pair<int, qsizetype>>{{3, 0}, {3, 0}}));
    EXPECT_EQ(dialogs.popups().size(), 1);
}

TEST_F(MainFixture, FailedLoadLeavesMemoryEmptyAndMenusEnabled)
{
    window->load();
    // A non-zero byte shows that the failed load still leaves memory cleared.
    m.memory[5] = 7;
    const QString bad = file(QStringLiteral("bad.hex"), ":0300000001020304\r\n");
    bool menus_during_message = true;
    // Menu state is recorded while the error box is up. The menus are off during the box and back
    // on after it.
    dialogs.on_message = [&](const QString&) { menus_during_message = menus_enabled(); };
    dialogs.script_files({FileChoice{bad, 2}});
    window->load_program_command();
    EXPECT_FALSE(dialogs.messages().isEmpty());
    EXPECT_FALSE(menus_during_message);
    EXPECT_TRUE(menus_enabled());
    EXPECT_EQ(m.memory[5], 0);
    EXPECT_EQ(window->program_label()->text(), QString());
}

// The statement map is rebuilt only by a successful load: Clear Memory and a
// failed load leave the map of the program loaded before.
TEST_F(MainFixture, StatementMapSurvivesClearMemoryAndAFailedLoad)
{
    window->load();
    // Markers of BASIC lines 1 and 2 at 0000h and 0003h, in the listing layout.
    const QByteArray listing =
        "0001   0000             ; 1: Poke 1, 2\r\n"
        "0002   0003             ; 2: Poke 3, 4\r\n"
        "0003   0006             ; End of user code\r\n";
    file(QStringLiteral("prog.asm"), "");
    file(QStringLiteral("prog.lst"), listing);
    const QString bas = file(QStringLiteral("prog.bas"), "Poke 1, 2\r\nPoke 3, 4\r\n");
    store.save_setting("Auto Start Bas File", byte_path(bas));
    const QString obj = file(QStringLiteral("prog.obj"), QByteArray("\x3E\x01\x76", 3));
    const auto map_entries = [this] {
        const BasicMap& map = window->basic_map();
        return std::make_pair(map.basic_map_addrs, map.basic_map_lines);
    };
    const auto loaded = std::make_pair(std::vector<int>{0, 3}, std::vector<int>{1, 2});
    dialogs.script_files({FileChoice{obj, 1}});
    window->load_program_command();
    ASSERT_EQ(map_entries(), loaded);
    ASSERT_TRUE(window->basic_map().basic_map_valid);

    window->clear_memory_command();
    EXPECT_EQ(map_entries(), loaded);
    EXPECT_TRUE(window->basic_map().basic_map_valid);

    const QString bad = file(QStringLiteral("bad.hex"), ":0300000001020304\r\n");
    dialogs.script_files({FileChoice{bad, 2}});
    window->load_program_command();
    EXPECT_FALSE(dialogs.messages().isEmpty());
    EXPECT_EQ(map_entries(), loaded);
    EXPECT_TRUE(window->basic_map().basic_map_valid);

    // A program that is not the compiler's output gets an empty map.
    const QString other = file(QStringLiteral("other.obj"), QByteArray("\x76", 1));
    dialogs.script_files({FileChoice{other, 1}});
    window->load_program_command();
    EXPECT_EQ(window->basic_map().basic_map_count(), 0);
    EXPECT_FALSE(window->basic_map().basic_map_valid);
}

TEST_F(MainFixture, FileCommandsRefuseWhileRunning)
{
    window->load();
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    // Each of the three commands adds one refusal. A total of three shown boxes means no file
    // dialog opened.
    window->load_program_command();
    window->clear_memory_command();
    window->save_memory_command();
    EXPECT_EQ(dialogs.popups(),
              QStringList(3, QStringLiteral("Please stop the simulation first.")));
    EXPECT_EQ(dialogs.shown().size(), 3u);   // no file dialog was opened
}

TEST_F(MainFixture, SaveOverwritesOnlyOnYes)
{
    window->load();
    m.memory[0] = 0x3E;
    const QString target = file(QStringLiteral("out.obj"), "old");
    // A refused box and an answer of No both leave the file's old text.
    for (Answer answer : {Answer::refused, Answer::no}) {
        SCOPED_TRACE(static_cast<int>(answer));
        dialogs.script_files({FileChoice{target, 1}});
        dialogs.script_messages({answer});
        window->save_memory_command();
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    dialogs.script_files({FileChoice{target, 1}});
    dialogs.script_messages({Answer::yes});
    window->save_memory_command();
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    // Memory holds only 3Eh at address 0, so the overwritten file is that one byte.
    EXPECT_EQ(f.readAll(), QByteArray("\x3E", 1));
    EXPECT_THAT(dialogs.messages().last().toStdString(),
                testing::StartsWith("Do you want to overwrite existing file "));
    // The saved file becomes the program shown in the label.
    EXPECT_EQ(window->program_label()->text(), QDir::toNativeSeparators(target));
}

TEST_F(MainFixture, SaveOfEmptyMemoryAndReloadOfAGoneFileOnlyNotify)
{
    window->load();
    // Saving empty memory only reports it. p[1] is the load's completion report between the two
    // notices.
    window->save_memory_command();
    const QString prog = file(QStringLiteral("gone.obj"), "\x01");
    dialogs.script_files({FileChoice{prog, 1}});
    window->load_program_command();
    QFile::remove(prog);
    window->reload_command();
    const QStringList p = dialogs.popups();
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0], QStringLiteral("The memory is empty."));
    EXPECT_EQ(p[2], QStringLiteral("The file do not exist any more."));
    // The failed reload left memory as the earlier load set it.
    EXPECT_EQ(m.memory[0], 1);   // the failed reload changed nothing
}

// F5 of a program another program had left unreadable (0200) said only "Can not read
// the file ...": the box gives the system's reason.
TEST_F(MainFixture, ReloadOfAnUnreadableFileGivesTheReason)
{
    window->load();
    const QString prog = file(QStringLiteral("locked.obj"), "\x01");
    dialogs.script_files({FileChoice{prog, 1}});
    window->load_program_command();
    // Mode 0200 gives the owner write permission only.
    ASSERT_EQ(::chmod(QFile::encodeName(prog).constData(), 0200), 0);
    corvantis_test::ModesBindRoot modes;
    const int fd = ::open(QFile::encodeName(prog).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    // The test is skipped unless modes.held() and the read-only open fails, since otherwise the
    // read error cannot be produced.
    if (!modes.held() || fd >= 0) GTEST_SKIP() << "a mode of 0200 does not stop this user's reads";
    dialogs.clear_shown();
    window->reload_command();
    // The box gives the native path, a period, a line break and the system's text for EACCES.
    EXPECT_EQ(
        dialogs.messages(),
        QStringList{QStringLiteral("Can not read the file ") + QDir::toNativeSeparators(prog)
                    + QStringLiteral(".\r\n") + QString::fromLocal8Bit(std::strerror(EACCES))});
}

// The start-up reload of the last program: a gone file empties the setting
// silently; one that no longer loads is reported once and is not tried again.
TEST_F(MainFixture, StartUpReloadReportsAFailedLoadOnceAndForgetsIt)
{
    struct Case {
        const char* name;
        QByteArray bytes;   // none: the file is gone
        int reports;        // message boxes and pop-ups of the first reload
        bool kept;
    };
    // A good file is kept and gives one completion report. A missing one is cleared without a box.
    // A bad hex file and an empty object file are each reported once and forgotten.
    const Case cases[] = {{"prog.obj", QByteArray("\x3E\x01", 2), 1, true},
                          {"gone.obj", QByteArray(), 0, false},
                          {"bad.hex", ":0300000001020304\r\n", 1, false},
                          {"empty.obj", QByteArray(""), 1, false}};
    window->load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isNull()) file(QString::fromLatin1(c.name), c.bytes);
        store.save_setting("Auto Start Hex File", byte_path(path));
        // Memory is cleared first, as at start-up, so program_size reflects only this reload.
        window->clear_memory();   // as at start-up
        dialogs.clear_shown();
        window->autostartload();
        EXPECT_EQ(dialogs.shown().size(), static_cast<std::size_t>(c.reports));
        EXPECT_EQ(store.get_setting("Auto Start Hex File", "x"), c.kept ? byte_path(path) : "");
        EXPECT_EQ(window->program().program_size > 0, c.kept);
        dialogs.clear_shown();
        // At the next start a kept file reloads with one report again. A forgotten one has an
        // empty setting and shows nothing.
        window->autostartload();   // the next start
        EXPECT_EQ(dialogs.shown().size(), c.kept ? 1u : 0u);
        QFile::remove(path);
    }
}

// The start-up box for a last program that no longer loads named no file, so
// the user could not tell which one had gone bad.
TEST_F(MainFixture, StartUpReloadFailureNamesTheFile)
{
    window->load();
    for (const char* name : {"bad.hex", "empty.obj"}) {
        SCOPED_TRACE(name);
        // The first letter picks the content: a truncated record for bad.hex and no bytes for
        // empty.obj.
        const QString path = file(QString::fromLatin1(name), name[0] == 'b' ? ":03000000" : "");
        store.save_setting("Auto Start Hex File", byte_path(path));
        dialogs.clear_shown();
        window->autostartload();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_TRUE(dialogs.shown()[0].text.contains(QDir::toNativeSeparators(path)))
            << dialogs.shown()[0].text.toStdString();
    }
}

TEST_F(MainFixture, LongProgramPathShowsItsEndBeside)
{
    // 56 characters is too long for the label. The short label shows "... " and the last 55. At 55
    // characters it is hidden.
    window->set_program_label(QString(56, 'p'));
    EXPECT_FALSE(window->program_label_short()->isHidden());
    EXPECT_EQ(window->program_label_short()->text(), QStringLiteral("... ") + QString(55, 'p'));
    window->set_program_label(QString(55, 'p'));
    EXPECT_TRUE(window->program_label_short()->isHidden());
}

TEST_F(MainFixture, ActivatingAToolWindowKeepsItsWheelHook)
{
    // A tool window that hooks the wheel when it becomes active.
    struct Tool : QWidget, ProgramWindow {
        // The tool hooks the wheel each time it becomes the active window.
        WheelHook& hook;
        explicit Tool(WheelHook& h) : hook(h) {}
        void changeEvent(QEvent* e) override
        {
            if (e->type() == QEvent::ActivationChange && isActiveWindow()) hook.wheel_hook(this);
            QWidget::changeEvent(e);
        }
    } tool(wheel);
    // Sees the main window's activation changes.
    struct Changes : QObject {
        int count = 0;
        // The filter counts the main window's activation changes and returns false, so each event
        // goes on unchanged.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ActivationChange) ++count;
            return false;
        }
    } changes;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The active main window holds the wheel hook.
    EXPECT_TRUE(wheel.hooked());
    window->installEventFilter(&changes);
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    // The test waits until the main window has seen its deactivation, so the check below comes
    // after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count > 0; }));
    // The main window's deactivation, whenever it comes, leaves the tool's hook alone.
    EXPECT_TRUE(wheel.hooked());
}

TEST_F(MainFixture, CloseIsDeferredAndSavesThePlace)
{
    window->load();
    // The place is saved from the frame's x in twips, 15 per pixel.
    window->move(120, 90);
    window->show();
    bool unloaded = false;
    QObject::connect(window.get(), &MainWindow::unloaded, [&] { unloaded = true; });
    window->close();
    // The window stays visible until the unloaded signal.
    EXPECT_TRUE(window->isVisible());   // the first request only arms the timer
    EXPECT_TRUE(QTest::qWaitFor([&] { return unloaded; }, 2000));
    EXPECT_EQ(store.get_setting("Window1 Left", ""),
              std::to_string(window->frameGeometry().x() * 15));
}

TEST_F(MainFixture, QuitDuringARunEndsTheRunFirst)
{
    store.save_setting("Enable Logging", "ON");
    window->load();
    window->show();
    run.select_rate(shell::SimRate::fast);
    bool unloaded = false;
    QObject::connect(window.get(), &MainWindow::unloaded, [&] { unloaded = true; });
    // Closed once the run is under way, however slow the machine is to begin it.
    QTimer close_when_running;
    QObject::connect(&close_when_running, &QTimer::timeout, window.get(), [&] {
        if (m.instruction_count == 0) return;
        close_when_running.stop();
        window->close();
    });
    close_when_running.start(20);
    // start comes back only after the close has ended the run.
    run.start();   // returns when the run has ended
    EXPECT_FALSE(run.state.sim_running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return unloaded; }, 2000));
    QFile log(run.log_path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log written at the end of the run includes the elapsed time line, and the unload still
    // saved the window place.
    EXPECT_TRUE(log.readAll().contains("seconds elapsed."));
    EXPECT_NE(store.get_setting("Window1 Left", ""), "");
}

}   // namespace
