/*
 * Tests the external modules window on the shared module fixture. Set buttons take a reference
 * through scripted input dialogs and Del buttons empty a slot. Only the Close button writes the
 * slots to the settings store and makes the modules again. Each test configures the slots before
 * opening the window, so the buttons start from the configured references.
 */
#include "module_fixture.h"

#include "views/modules_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

struct ModulesWindow : ModuleFixture {
    int changes = 0;
    // The change callback only counts calls, and the tests check just a lower bound on how often
    // it fired.
    views::ExternalModulesWindow w{ctx, windows, modules, nullptr, [this] { ++changes; }};
};

TEST_F(ModulesWindow, SetTakesAnAnswerWithAPointAsTypedAndRefusesOthers)
{
    configure({});
    w.open_window();
    EXPECT_TRUE(ctx.window_open[shell::Form::modules]);
    EXPECT_EQ(windows.window(shell::Form::modules), &w);
    // The three scripted answers are used one per Set click, in order: a reference without a dot,
    // a cancelled input, then a dotted reference whose surrounding spaces are kept as typed.
    dialogs.script_inputs(
        {{QStringLiteral("NoPoint")}, {QString(), true}, {QStringLiteral(" My.Module ")}});
    QTest::mouseClick(w.set_button(2), Qt::LeftButton);   // refused
    QTest::mouseClick(w.set_button(2), Qt::LeftButton);   // cancelled
    EXPECT_EQ(dialogs.popups(), QStringList{QStringLiteral("Dot character '.' is required.")});
    // Neither the refused answer nor the cancelled one touches the slot, which still reads OFF.
    EXPECT_EQ(modules.progid(2), QStringLiteral("OFF"));
    QTest::mouseClick(w.set_button(2), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown().at(0).text,
              QStringLiteral("Please enter external module reference in the form:\r\n"
                             "ApplicationName.ObjectName"));
    EXPECT_EQ(modules.progid(2), QStringLiteral(" My.Module "));
    EXPECT_EQ(w.progid_label(2)->text(), QStringLiteral(" My.Module "));
    // A filled slot has Set disabled and Del enabled, while the empty slot 1 keeps the opposite
    // pair.
    EXPECT_FALSE(w.set_button(2)->isEnabled());
    EXPECT_TRUE(w.del_button(2)->isEnabled());
    EXPECT_TRUE(w.set_button(1)->isEnabled());
    EXPECT_FALSE(w.del_button(1)->isEnabled());
    EXPECT_EQ(store.get_setting("External Module 2", "none"), "OFF");   // saved only by Close
}

TEST_F(ModulesWindow, CloseSavesTheSlotsAndMakesTheModulesAnew)
{
    configure({{1, "Test.A"}});
    w.open_window();
    QTest::mouseClick(w.del_button(1), Qt::LeftButton);
    dialogs.script_inputs({{QStringLiteral("Test.B")}});
    QTest::mouseClick(w.set_button(4), Qt::LeftButton);
    // Del takes the module out of the calls at once, but its objectterm and release appear in the
    // log only once Close runs.
    EXPECT_FALSE(modules.module_present(1));   // no more calls, though the object lives
    QTest::mouseClick(w.close_button(), Qt::LeftButton);
    EXPECT_EQ(store.get_setting("External Module 1", ""), "OFF");
    EXPECT_EQ(store.get_setting("External Module 4", ""), "Test.B");
    // Close ends and releases the deleted slot 1 object before it creates the object for slot 4.
    EXPECT_EQ(take_log(), "A:create\nA:objectterm\nA:release\nB:create\n");
    EXPECT_FALSE(ctx.window_open[shell::Form::modules]);
    EXPECT_FALSE(w.isVisible());
    EXPECT_GE(changes, 3);
}

TEST_F(ModulesWindow, ClosingByTheTitleBarSavesAndMakesNothing)
{
    configure({{2, "Test.A"}});
    w.open_window();
    QTest::mouseClick(w.del_button(2), Qt::LeftButton);
    // Closing from the title bar neither releases the deleted module nor writes the setting, so
    // the stored reference stays as it was.
    w.close();
    EXPECT_FALSE(modules.module_present(2));
    EXPECT_EQ(store.get_setting("External Module 2", ""), "Test.A");
    EXPECT_EQ(take_log(), "A:create\n");
    // The next program start makes it again from the unchanged setting.
    modules.kreirajobjekte();
    EXPECT_TRUE(modules.module_present(2));
}

}   // namespace
