/*
 * Drives the main window through MainFixture. The fixture supplies the window, the run controller,
 * the machine, the options, the settings store and a scripted dialog service that records each box
 * instead of showing it. Most tests call load first so that saved settings and menu marks are in
 * place. They then act through shortcut captions, menu actions or window methods, and check the
 * recorded boxes, the run state and the store. A tool or dialog item counts as present only after
 * a callback is registered for its command id in ctx.services.
 */
#include "tests/support/main_fixture.h"
#include "shell/command_ids.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

using namespace shell;
using platform::Answer;
using platform::MsgStyle;

// run_shortcut returns whether the caption reached an enabled command. A command that is reached
// and then refuses itself still returns true, as the Load Program case below shows.
TEST_F(MainFixture, ShortcutCaptionsRunTheirCommands)
{
    window->load();
    // The Slow caption sets the slow rate and also moves the check mark to the second speed item.
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Slow")));
    EXPECT_EQ(run.state.sim_rate, shell::SimRate::slow);
    EXPECT_TRUE(window->action(shell::cmd::menuspeed2)->isChecked());
    // The step-by-step rate is chosen before Start, so the run waits for Step instead of going on
    // by itself.
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Step By Step")));
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Start")));
    EXPECT_TRUE(run.state.sim_running);
    // A click and a double click on a shortcut each run it: two Steps.
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Step")));
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Step")));
    // Under step-by-step each Step executes one instruction, so the two Steps leave the counter at
    // 2.
    EXPECT_EQ(m.instruction_count, 2);
    EXPECT_FALSE(window->run_shortcut(QStringLiteral("Start")));   // disabled while running
    // Earlier records are cleared so that popups holds only the refusal of the load.
    dialogs.clear_shown();
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Load Program")));   // runs, refuses itself
    EXPECT_EQ(dialogs.popups(), QStringList{QStringLiteral("Please stop the simulation first.")});
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Show Confirmation Boxes")));
    EXPECT_TRUE(options.opt_confirmations);
    // Each caption must fail. The empty one and Show Tips match no enabled shortcut, and the
    // upper-case STEP shows that matching keeps case. Memory Editor and Change Color Theme have no
    // registered window yet; both succeed further down once callbacks exist.
    for (const char* caption : {"", "Show Tips", "Reload", "Memory Editor",
                                "Clear App Registry "
                                "Settings",
                                "Change Color Theme", "Shortcuts Panel Configuration",
                                "Show Pop-up Info Message Boxes", "STEP"}) {
        SCOPED_TRACE(caption);
        EXPECT_FALSE(window->run_shortcut(QString::fromLatin1(caption)));
    }
    int shown = 0;
    // Tools are registered through add_tool and plain dialogs through dialogs_by_item. Both routes
    // must reach their callbacks, so the shared counter ends at 2.
    ctx.services.add_tool(shell::cmd::menueditor, [&shown] { ++shown; });
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Memory Editor")));
    ctx.services.dialogs_by_item[shell::cmd::menucolors] = [&shown] { ++shown; };
    EXPECT_TRUE(window->run_shortcut(QStringLiteral("Change Color Theme")));
    EXPECT_EQ(shown, 2);
}

TEST_F(MainFixture, F12RevealsTheDeveloperButtonOnlyForTheCode)
{
    window->load();
    int opened = 0;
    struct Case {
        const char* answer;
        bool cancelled;
        bool panel;
        bool shown;
    };
    // The cases share state. A panel callback stays registered once a case adds it, so only the
    // last case has both the exact answer and a panel to open. The first case has the right answer
    // but no panel, and the cancelled one gets no button.
    const Case cases[] = {
        {"brandivel7264", false, false, false},   // no panel to open yet
        {"Brandivel7264", false, true, false},    // one letter in another case
        {"", true, true, false},
        {"brandivel7264", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (c.panel)
            ctx.services.dialogs_by_item[shell::cmd::cmd_quillmarn_panel] = [&opened] { ++opened; };
        dialogs.clear_shown();
        dialogs.script_inputs({{QString::fromLatin1(c.answer), c.cancelled}});
        window->developer_prompt();
        EXPECT_EQ(dialogs.shown().at(0).text, QStringLiteral("Enter password:"));
        EXPECT_EQ(dialogs.shown().at(0).kind,
                  platform::ScriptedDialogService::Shown::Kind::password);
        // isHidden is read rather than isVisible because this window is never shown, so none of
        // its children would report visible.
        EXPECT_EQ(!window->developer_button()->isHidden(), c.shown);
    }
    // Clicking the revealed button opens the registered panel exactly once.
    window->developer_button()->click();
    EXPECT_EQ(opened, 1);
    // The code is a setting: a changed one is the one asked for.
    window->developer_button()->hide();
    store.save_setting("Developer Panel Access Code", "other");
    // The first answer is the old code, which no longer matches once the setting is changed. The
    // second is the stored one and reveals the button.
    dialogs.script_inputs({{QStringLiteral("brandivel7264")}, {QStringLiteral("other")}});
    window->developer_prompt();
    EXPECT_TRUE(window->developer_button()->isHidden());
    window->developer_prompt();
    EXPECT_FALSE(window->developer_button()->isHidden());
}

TEST_F(MainFixture, TipsOfferADialogOnceItHasJoined)
{
    int colours = 0;
    ctx.services.dialogs_by_item[shell::cmd::menucolors] = [&colours] { ++colours; };
    // The four scripted answers are used in order by the four tip boxes. Yes on the second box
    // opens the registered colour dialog.
    dialogs.script_messages({Answer::ok, Answer::yes, Answer::ok, Answer::ok});
    window->show_tips();
    const QStringList boxes = dialogs.messages();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(dialogs.shown()[1].style, MsgStyle::question);
    EXPECT_TRUE(boxes[1].endsWith(QStringLiteral("Would you like to take a look?\r\n")));
    EXPECT_EQ(colours, 1);
    // The shortcuts tip is a plain box because no shortcuts dialog was registered, so it has
    // nothing to offer.
    EXPECT_EQ(dialogs.shown()[2].style, MsgStyle::plain);   // no shortcuts dialog yet
    EXPECT_TRUE(boxes[2].endsWith(QStringLiteral("placed on the panel.\r\n")));
    // Its Options item shows once the menu opens.
    window->menu(shell::cmd::menuoptions)->popup(QPoint());
    EXPECT_TRUE(window->action(shell::cmd::menucolors)->isVisible());
    EXPECT_FALSE(window->action(shell::cmd::menushortcuts)->isVisible());
    // Hiding closes the popup so that it does not outlive the test.
    window->menu(shell::cmd::menuoptions)->hide();
}

TEST_F(MainFixture, LongProgramPathDoesNotWidenTheWindow)
{
    window->load();
    window->show();
    const int before = window->sizeHint().width();
    // The path is 600 characters long. The preferred width must not change, and the label's
    // minimum width must fit inside the window, so the label gives way instead of the window
    // growing.
    window->set_program_label(QStringLiteral("/") + QString(600, QLatin1Char('p')) + ".hex");
    EXPECT_EQ(window->sizeHint().width(), before);
    EXPECT_LE(window->program_label()->minimumSizeHint().width(), window->width());
}

TEST_F(MainFixture, PlaceSavedIsPlaceRestored)
{
    // Places are stored in twips at 15 per pixel: 4500 / 15 = 300 and 3000 / 15 = 200.
    store.save_setting("Window1 Left", "4500");   // 300 pixels
    store.save_setting("Window1 Top", "3000");    // 200 pixels
    window->load();
    window->show();
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(300, 200));
    window->close();
    // Closing is deferred, so the test waits until the window is hidden before reading what the
    // unload wrote. An unmoved window writes back the same numbers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    EXPECT_EQ(store.get_setting("Window1 Left", ""), "4500");
    EXPECT_EQ(store.get_setting("Window1 Top", ""), "3000");
}

TEST_F(MainFixture, CentredByItsRealSizeWhenPositionsAreNotSaved)
{
    // With Save Positions OFF, the saved place is ignored and the window is centred on the primary
    // screen.
    store.save_setting("Save Positions", "OFF");
    window->load();
    window->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame's margins may come only after the window is shown.
    auto off_centre = [&] {
        const QRect frame = window->frameGeometry();
        return std::max(std::abs(frame.center().x() - screen.center().x()),
                        std::abs(frame.center().y() - screen.center().y()));
    };
    // One pixel is allowed because QRect::center uses integer halves, so an odd size difference
    // cannot centre exactly.
    EXPECT_TRUE(QTest::qWaitFor([&] { return off_centre() <= 1; }, 2000)) << off_centre();
    // Centring used the window's real size, which equals its size hint.
    EXPECT_EQ(window->size(), window->sizeHint());
}

TEST_F(MainFixture, MaximisedKeepsThePanelsLayout)
{
    window->load();
    window->show();
    // Pending events are flushed so the panel is measured after its first layout.
    QApplication::processEvents();
    const QSize panel = window->panel()->size();
    window->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 2000));
    QApplication::processEvents();
    // Maximising must not stretch the register panel.
    EXPECT_EQ(window->panel()->size(), panel);
}

}   // namespace

namespace {

TEST_F(MainFixture, BreakpointsManagerNeedsALoadedProgram)
{
    window->load();
    int shown = 0;
    ctx.services.add_tool(shell::cmd::menubreak, [&shown] { ++shown; });
    QAction* item = window->action(shell::cmd::menubreak);
    // Without a loaded program, the trigger reports a refusal and never reaches the tool's
    // callback.
    item->trigger();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dialogs.popups(), QStringList{QStringLiteral("Please load program file first.")});
    // Any loaded program, here two bytes, is enough for the same trigger to open the manager.
    const QString program = file(QStringLiteral("p.obj"), QByteArray("\x3E\x01", 2));
    ASSERT_TRUE(window->load_program_file(program));
    item->trigger();
    EXPECT_EQ(shown, 1);
}

}   // namespace
