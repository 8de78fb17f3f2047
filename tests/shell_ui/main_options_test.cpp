/*
 * Tests the Options menu of the main window. OptionsFixture loads the window and clears the
 * recorded boxes, so each test starts from menu marks built from the store and with no earlier
 * boxes. Items are triggered by command id through run_item, and prompts are answered from
 * scripted inputs. Results are read back from Options and Machine fields and from the settings
 * store, including a fresh reread into separate objects. The Clear Settings tests cover the
 * question, the removal of the settings file, the early end through end_program_now, a failed
 * deletion, and a tool window that refuses to close.
 */
#include "tests/support/main_fixture.h"
#include "shell/boxes/select_option_dialog.h"
#include "shell/command_ids.h"
#include "shell/files/basic_map.h"
#include "shell/options.h"
#include "tests/support/closed_folder.h"
#include "tests/support/wait.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using namespace shell;
using platform::Answer;
using platform::MsgStyle;
using platform::ScriptedDialogService;

struct OptionsFixture : MainFixture {
    OptionsFixture()
    {
        window->load();
        dialogs.clear_shown();
    }
    // Actions are found by their command id string.
    void run_item(const char* name) { window->action(QString::fromLatin1(name))->trigger(); }
    // A step-by-step run returns from start with the run still going, as the assert checks, so
    // options can then be tried during a run.
    void start_stepping()
    {
        run.select_rate(shell::SimRate::step_by_step);
        run.start();
        ASSERT_TRUE(run.state.sim_running);
    }
};

TEST_F(OptionsFixture, ClockPrompt)
{
    struct Case {
        ScriptedDialogService::Input answer;
        const char* stored;
        bool notice;
    };
    // The allowed range is 0.01 to 120 MHz inclusive. 0.01 is stored as ".01". 120.5 and 0.009
    // keep "4" and show the notice. "3.5MHz" keeps its numeric start, 3.5. A cancel changes
    // nothing without a notice.
    const Case cases[] = {
        {{"0.01"}, ".01", false}, {{"120"}, "120", false},    {{"120.5"}, "4", true},
        {{"0.009"}, "4", true},   {{"3.5MHz"}, "3.5", false}, {{".5"}, ".5", false},
        {{"", true}, "4", false},   // Cancel: nothing
        {{""}, "4", true},          // an empty OK counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.text.toStdString());
        // Both the stored setting and the machine's clock go back to 4 for each case, so every
        // case starts from the same value.
        store.save_setting("Clock Frequency", "4");
        m.clock_mhz = 4;
        dialogs.clear_shown();
        dialogs.script_inputs({c.answer});
        run_item(shell::cmd::menuclock);
        EXPECT_EQ(store.get_setting("Clock Frequency", ""), c.stored);
        EXPECT_EQ(dialogs.popups(), c.notice
                                        ? QStringList{QStringLiteral("Allowed range 0.01-120MHz.")}
                                        : QStringList{});
    }
    // Shown boxes are cleared in each pass, so the prompt text is checked on the last case's
    // record.
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Enter new clock frequency [0.01-120MHz]:"));
}

TEST_F(OptionsFixture, StartingAddressAndObjOffsetPrompts)
{
    struct Case {
        const char* item;
        const char* answer;
        int expected;
        bool notice;
    };
    // Answers are read as hex into 16 bits: "abcd" gives ABCDh. "12345" is too wide and "10H" has
    // a suffix, so both get "Wrong entry!" and keep 100h. An empty answer changes nothing without
    // a notice. The offset follows the same rules, where "c" gives 000Ch and "FFFFF" is refused.
    const Case cases[] = {
        {shell::cmd::menuaddress, "1", 1, false},
        {shell::cmd::menuaddress, "abcd", 0xABCD, false},
        {shell::cmd::menuaddress, "12345", 0x100, true},
        {shell::cmd::menuaddress, "10H", 0x100, true},
        {shell::cmd::menuaddress, "", 0x100, false},
        {shell::cmd::menuoffset, "abcd", 0xABCD, false},
        {shell::cmd::menuoffset, "c", 0x000C, false},
        {shell::cmd::menuoffset, "FFFFF", 0x100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.answer);
        // Both values are reset to 100h in memory and in the store. Starting Address is kept as
        // decimal text ("256"), and the offset as a long.
        options.start_address = options.obj_load_offset = 0x100;
        store.save_setting("Starting Address", "256");
        store.save_setting_long("Offset Address For OBJ Files Loading", 0x100);
        dialogs.clear_shown();
        dialogs.script_inputs({{QString::fromLatin1(c.answer)}});
        run_item(c.item);
        EXPECT_EQ(dialogs.popups(),
                  c.notice ? QStringList{QStringLiteral("Wrong entry!")} : QStringList{});
        if (std::string(c.item) == shell::cmd::menuaddress) {
            EXPECT_EQ(options.start_address, c.expected);
            // The address is saved as decimal text; ABCDh, for example, is stored as "43981".
            EXPECT_EQ(store.get_setting("Starting Address", ""), std::to_string(c.expected));
            // PC is checked only when the address changed, since a changed start address also
            // resets the CPU.
            if (c.expected != 0x100) {
                EXPECT_EQ(m.reg_pc, c.expected);   // the reset moved PC
            }
        } else {
            EXPECT_EQ(options.obj_load_offset, c.expected);
            EXPECT_EQ(store.get_setting_long("Offset Address For OBJ Files Loading", -1),
                      c.expected);
        }
    }
}

TEST_F(OptionsFixture, UltimateIntervalAndMessageFrames)
{
    struct Interval {
        ScriptedDialogService::Input answer;
        const char* stored;
    };
    // The accepted interval is 1 to 2000. 2001 and 0 keep 500, and so does the cancelled answer.
    const Interval intervals[] = {
        {{"2000"}, "2000"}, {{"2001"}, "500"}, {{"0"}, "500"}, {{"", true}, "500"}, {{"1"}, "1"}};
    for (const Interval& c : intervals) {
        SCOPED_TRACE(c.answer.text.toStdString());
        store.save_setting("Ultimate Timer", "500");
        dialogs.clear_shown();
        dialogs.script_inputs({c.answer});
        run_item(shell::cmd::menuultimaterefresh);
        EXPECT_EQ(store.get_setting("Ultimate Timer", ""), c.stored);
        // A case expects one pop-up exactly when the setting stays 500. That covers 2001, 0 and
        // the cancelled answer.
        EXPECT_EQ(dialogs.popups().size(), std::string(c.stored) == "500" ? 1 : 0);
    }

    struct Frames {
        const char* duration;
        const char* mode;
        int d, m;
        int prompts;
    };
    // The last case ends at the first prompt, so its second answer is never taken.
    const Frames frames[] = {
        {"25", "7", 10, 2, 2}, {"-3", "0", 1, 1, 2}, {"4.5", "1.6", 4, 2, 2}, {"0", "2", 3, 1, 1}};
    // The duration is held to 1 to 10 and the mode to 1 to 2. 25 gives 10 and 7 gives 2; -3 and 0
    // give 1 and 1. 4.5 drops its fraction to 4, and 1.6 becomes 2. A duration of 0 leaves both
    // stored values, 3 and 1, as they were.
    for (const Frames& c : frames) {
        SCOPED_TRACE(c.duration);
        store.save_setting_long("Messages Duration", 3);
        store.save_setting_long("Messages Mode", 1);
        dialogs.clear_shown();
        dialogs.script_inputs({{QString::fromLatin1(c.duration)}, {QString::fromLatin1(c.mode)}});
        run_item(shell::cmd::menuconfirmframes);
        EXPECT_EQ(store.get_setting_long("Messages Duration", -1), c.d);
        EXPECT_EQ(store.get_setting_long("Messages Mode", -1), c.m);
        // shown counts the input prompts, so 1 means the mode prompt never opened.
        EXPECT_EQ(static_cast<int>(dialogs.shown().size()), c.prompts);
    }
}

TEST_F(OptionsFixture, EverySwitchTogglesItsMarkAndSettingAndReadsBack)
{
    // The loop follows the switch_options table. Index i also picks the same switch out of the
    // checks array that load_main_settings fills.
    for (std::size_t i = 0; i < switch_options.size(); ++i) {
        const SwitchOption& item = switch_options[i];
        SCOPED_TRACE(item.control);
        QAction* a = window->action(QString::fromLatin1(item.control));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(item.caption));
        EXPECT_EQ(a->isChecked(), item.default_on);
        a->trigger();
        EXPECT_EQ(a->isChecked(), !item.default_on);
        // A fresh Options and Machine read only the store, so the check proves the toggle was
        // written and not just drawn as a mark.
        Options reread;
        core::Machine other;
        OptionChecks checks{};
        load_main_settings(store, {}, reread, other, checks);
        EXPECT_EQ(checks[i], !item.default_on);
        // Reloading from the store must show the toggled mark. The second trigger then puts the
        // switch back to its default, so later switches see a default store.
        window->load();   // a new start shows the stored mark
        EXPECT_EQ(a->isChecked(), !item.default_on);
        a->trigger();
        EXPECT_EQ(a->isChecked(), item.default_on);
    }
}

TEST_F(OptionsFixture, RefusedWhileRunningUnlessAllowed)
{
    start_stepping();
    dialogs.clear_shown();
    QAction* logging = window->action(shell::cmd::menuenablelogging);
    // During a run the logging switch refuses. Its mark stays off and the store keeps OFF.
    logging->trigger();
    EXPECT_FALSE(logging->isChecked());
    EXPECT_EQ(store.get_setting("Enable Logging", ""), "OFF");
    run_item(shell::cmd::menuclock);
    const QString refusal = QStringLiteral("Please stop the simulation first.");
    // One refusal pop-up for the logging switch and one for the clock item, and no message boxes.
    EXPECT_EQ(dialogs.popups(), QStringList(2, refusal));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The offset and HALT Stops Simulation may change during a run.
    dialogs.script_inputs({{QStringLiteral("10")}});
    run_item(shell::cmd::menuoffset);
    EXPECT_EQ(options.obj_load_offset, 0x10);
    // The HALT switch starts on, so toggling it during the run clears the machine's flag.
    run_item(shell::cmd::menuhaltstopssimulation);
    EXPECT_FALSE(m.opt_halt_stops);
    // With "Show Confirmations" on, the refusal is a message box.
    run_item(shell::cmd::menuconfirm);
    dialogs.clear_shown();
    run_item(shell::cmd::menuaddress);
    EXPECT_EQ(dialogs.messages(), QStringList{refusal});
    EXPECT_EQ(dialogs.shown()[0].style, MsgStyle::information);
}

TEST_F(OptionsFixture, FfPowerOnDefaultsResetsTheCpu)
{
    // With FF power-on defaults on, A reads FF. Switching them off resets the CPU, and the panel
    // then shows A as 00 and SP as 0000.
    corvantis_test::wait_until([&] { return panel("qa") == QStringLiteral("FF"); });
    EXPECT_EQ(panel("qa"), QStringLiteral("FF"));
    run_item(shell::cmd::menuffpowerondefaults);
    corvantis_test::wait_until([&] { return panel("qa") == QStringLiteral("00"); });
    EXPECT_EQ(store.get_setting("FF Power On Defaults", ""), "OFF");
    EXPECT_EQ(panel("qa"), QStringLiteral("00"));
    EXPECT_EQ(panel("qsp"), QStringLiteral("0000"));
}

TEST_F(OptionsFixture, NextBasicRateThroughTheSelectDialog)
{
    std::vector<OptionChoice> asked;
    int answer = 3;
    // The selection dialog is replaced by a lambda that records the offered choice and writes the
    // scripted index back. -1 plays Cancel.
    window->select_option = [&](OptionChoice& c) {
        asked.push_back(c);
        c.index = answer;
    };
    run_item(shell::cmd::menunextbasicsimrate);
    ASSERT_EQ(asked.size(), 1u);
    // The choice is offered with index 2 already selected before the answer is written.
    EXPECT_EQ(asked[0].index, 2);   // the stored choice is preselected
    EXPECT_EQ(asked[0].title1, QStringLiteral("Please select simulation rate for the command"));
    EXPECT_EQ(asked[0].title2, QStringLiteral("Run To Next BASIC Statement:"));
    const std::vector<QString> texts = {"Normal", "Fast", "Extremely Fast", "Ultimate"};
    EXPECT_EQ(asked[0].texts, texts);
    // Index 3 is "Ultimate" in the offered texts. The choice is saved both in the options and in
    // the store.
    EXPECT_EQ(options.next_basic_rate, 3);
    EXPECT_EQ(store.get_setting_long("Run To Next BASIC Statement Simulation Rate", -1), 3);
    answer = -1;   // Cancel
    run_item(shell::cmd::menunextbasicsimrate);
    EXPECT_EQ(options.next_basic_rate, 3);
    // The second prompt preselects 3, the choice saved by the first. The cancel then leaves it.
    EXPECT_EQ(asked[1].index, 3);
}

TEST_F(OptionsFixture, TrackingSwitchedDuringARunFollowsTheStatementMap)
{
    BasicMap map;
    // A valid statement map is returned through the services, so the run starts with
    // next-statement stepping available.
    map.basic_map_valid = true;
    ctx.services.basic_map = [&map] { return &map; };
    int told = 0;
    ctx.services.basic_tracking_changed = [&told] { ++told; };
    start_stepping();
    EXPECT_TRUE(run.controls.next_basic_item);
    // Turning tracking off during a run notifies the listener once, stores 0, clears
    // next_basic_item and disables the statement step item. Turning it back on restores both.
    run_item(shell::cmd::menutracking);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store.get_setting_long("Basic Program Tracking", -1), 0);
    EXPECT_FALSE(run.controls.next_basic_item);
    EXPECT_FALSE(window->action(shell::cmd::menustep4)->isEnabled());
    run_item(shell::cmd::menutracking);
    EXPECT_TRUE(run.controls.next_basic_item);
    EXPECT_TRUE(window->action(shell::cmd::menustep4)->isEnabled());
}

TEST_F(OptionsFixture, ClearSettingsAsksThenRemovesTheFileAndEndsWithoutWriting)
{
    int ended = 0;
    window->end_program_now = [&] { ++ended; };
    const QString path = store.file_path();
    ASSERT_TRUE(QFileInfo::exists(path));
    // No leaves the file in place and the program running.
    dialogs.script_messages({Answer::no});
    run_item(shell::cmd::menuregistry);
    EXPECT_EQ(dialogs.shown()[0].style, MsgStyle::question);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(ended, 0);

    dialogs.script_messages({Answer::yes});
    run_item(shell::cmd::menuregistry);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(ended, 1);

    // Nothing left to delete: reported, and the program goes on.
    dialogs.clear_shown();
    // A third clear finds no file to delete. It is reported, and ended stays at 1.
    dialogs.script_messages({Answer::yes});
    run_item(shell::cmd::menuregistry);
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("The action was not successful."));
    EXPECT_EQ(ended, 1);
}

// A Clear whose deletion failed had emptied the settings in memory first: after "The
// action was not successful." the session ran on its defaults and the quit wrote them
// over the user's file. A Clear that fails keeps the session's settings as they were.
TEST_F(OptionsFixture, ClearSettingsThatFailsKeepsTheSessionsSettings)
{
    int ended = 0;
    window->end_program_now = [&] { ++ended; };
    // Values differ from the defaults the reads fall back to, so any loss to defaults would show
    // in both memory and the written file.
    store.save_setting("Main Font", "Courier");
    store.save_setting_long("Tips", 1);
    const QString path = store.file_path();
    {
        // ClosedFolder is used so the deletion cannot succeed. The test is skipped where the
        // folder stays open.
        corvantis_test::ClosedFolder closed(QFileInfo(path).absolutePath().toStdString());
        if (!closed.closed())
            GTEST_SKIP() << "the folder of " << path.toStdString() << " stays open";
        dialogs.script_messages({Answer::yes});
        run_item(shell::cmd::menuregistry);
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("The action was not successful."));
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(store.get_setting("Main Font", "Tahoma"), "Courier");
        EXPECT_EQ(store.get_setting_long("Tips", 0), 1);
    }
    // The written file must hold the session's values, with the space in the key escaped as %20.
    store.session_ends();   // the quit writes what the session holds
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("Main%20Font=Courier\n")) << written.constData();
    EXPECT_TRUE(written.contains("Tips=1\n")) << written.constData();
}

// A tool window whose close can be refused, as an editor's is when its question is
// answered Cancel.
struct RefusingWindow : QWidget {
    // Refusal is the default, so the first Clear meets a window that will not close.
    bool refuse = true;
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse) e->ignore();
        else e->accept();
    }
};

TEST_F(OptionsFixture, ClearSettingsClosesTheWindowsFirstAndARefusalKeepsEverything)
{
    int ended = 0;
    window->end_program_now = [&] { ++ended; };
    RefusingWindow editor;
    editor.show();
    // The editor is registered as an open tool window, so Clear must close it before it touches
    // the settings file.
    windows.opened(Form::assembler_editor, &editor);
    const QString path = store.file_path();
    dialogs.script_messages({Answer::yes});
    run_item(shell::cmd::menuregistry);
    // A refused close stops the whole Clear: the file, the program and the editor all remain.
    EXPECT_TRUE(QFileInfo::exists(path));   // nothing cleared
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(editor.isVisible());
    editor.refuse = false;
    dialogs.script_messages({Answer::yes});
    run_item(shell::cmd::menuregistry);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(ended, 1);
}

TEST_F(OptionsFixture, ArrangementRoundTrip)
{
    window->show();
    // Each register label's rectangle is mapped into main-window coordinates so layouts can be
    // compared. Indices 1 to 4 are qb, qc, qd and qe.
    auto places = [this] {
        std::vector<QRect> r;
        for (const char* n :
             {"qa", "qb", "qc", "qd", "qe", "qh", "ql", "qqa", "qqc", "qql", "qpc"}) {
            const QLabel* l = window->panel()->value(QString::fromLatin1(n));
            r.push_back(QRect(l->mapTo(window.get(), QPoint()), l->size()));
        }
        return r;
    };
    QApplication::processEvents();
    const std::vector<QRect> one_a_row = places();
    EXPECT_LT(one_a_row[1].y(), one_a_row[2].y());   // C under B
    // Arrange switches the mode from 0 to 1 and stores it as text.
    run_item(shell::cmd::menuarrange);
    QApplication::processEvents();
    EXPECT_EQ(store.get_setting("Arrange Mode", ""), "1");
    const std::vector<QRect> two_a_row = places();
    EXPECT_EQ(two_a_row[1].y(), two_a_row[2].y());   // C beside B
    EXPECT_LT(two_a_row[1].x(), two_a_row[2].x());
    EXPECT_EQ(two_a_row[3].y(), two_a_row[4].y());   // D beside E
    EXPECT_GT(two_a_row[3].y(), two_a_row[1].y());
    run_item(shell::cmd::menuarrange);
    QApplication::processEvents();
    EXPECT_EQ(store.get_setting("Arrange Mode", ""), "0");
    // The second switch back to mode 0 must give exactly the first layout's rectangles.
    EXPECT_EQ(places(), one_a_row);
}

}   // namespace
