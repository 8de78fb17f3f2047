/*
 * Checks that the Help menu's update check and bug report items appear only after their callbacks
 * are registered and the menu's show signal refreshes visibility. Also checks that load starts the
 * silent update check only for one setting value.
 */
#include "tests/support/main_fixture.h"
#include "shell/command_ids.h"

#include <QAction>
#include <QMenu>

namespace {

TEST_F(MainFixture, HelpItemsOfTheUpdateCheckAndBugReportShowOnceJoined)
{
    QMenu* help = window->menu(shell::cmd::menuhelp);
    int updates = 0, bug_report = 0;
    // Emitting the signal runs the visibility refresh without opening the menu.
    emit help->aboutToShow();
    EXPECT_FALSE(window->action(shell::cmd::menuupdates)->isVisible());
    ctx.services.dialogs_by_item[shell::cmd::menuupdates] = [&] { ++updates; };
    ctx.services.dialogs_by_item[shell::cmd::menubugreport] = [&] { ++bug_report; };
    emit help->aboutToShow();
    QStringList captions;
    for (QAction* a : help->actions())
        if (a->isVisible() && !a->isSeparator()) captions << a->text();
    // The three captions must be next to each other and in this order.
    EXPECT_EQ(
        captions.mid(captions.indexOf(QStringLiteral("Check For Updates")), 3),
        (QStringList{QStringLiteral("Check For Updates"), QStringLiteral("Bug Report Interface"),
                     QStringLiteral("About Z80 Corvantis")}));
    window->action(shell::cmd::menuupdates)->trigger();
    window->action(shell::cmd::menubugreport)->trigger();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(bug_report, 1);
}

TEST_F(MainFixture, LoadStartsTheSilentCheckOnlyWhenItsSettingIsOne)
{
    // Each pass saves a new setting and loads again. Only 1 starts the check; 0 and 2 do not.
    for (const int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        store.save_setting_long("Check For Updates Automatically", setting);
        int started = 0;
        ctx.services.check_for_updates = [&] { ++started; };
        window->load();
        EXPECT_EQ(started, setting == 1 ? 1 : 0);
    }
}

}   // namespace
