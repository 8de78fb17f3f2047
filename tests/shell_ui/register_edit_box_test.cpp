/*
 * Drives the main window's register panel through real mouse and key events to check its inline
 * edit box. The box opens only while a run is stepping, sits over the clicked value label with a
 * length limit set per register, and closes on commit, on Escape, on a click elsewhere or when it
 * loses focus. EditFixture loads, shows and activates the window before each test, because clicks
 * and key presses need a shown, focused window. start_at puts the run into a chosen rate, so each
 * test first sets the state the panel checks when a label is clicked.
 */
#include "tests/support/main_fixture.h"
#include "shell/command_ids.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace shell;

struct EditFixture : MainFixture {
    EditFixture()
    {
        window->load();
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }
    QLabel* value(const char* name) const
    {
        return window->panel()->value(QString::fromLatin1(name));
    }
    QLineEdit* box() const { return window->panel()->edit_box(); }
    void click(const char* name) { QTest::mouseClick(value(name), Qt::LeftButton); }
    // Only Step By Step calls run.start(); any other rate only sets sim_running, so the panel sees
    // a running simulation without a run loop being started inside the test.
    void start_at(SimRate rate)
    {
        run.select_rate(rate);
        if (rate == SimRate::step_by_step) run.start();
        else run.state.sim_running = true;   // a run at another rate, seen from outside
    }
};

TEST_F(EditFixture, BoxOpensOnlyWhileSteppingWithTheLabelsLength)
{
    click("qa");
    EXPECT_TRUE(box()->isHidden());   // stopped
    start_at(SimRate::fast);
    click("qa");
    EXPECT_TRUE(box()->isHidden());   // running at Fast
    // Clears the faked Fast run so that the step-by-step start begins from a stopped state.
    run.state.sim_running = false;
    start_at(SimRate::step_by_step);
    struct Case {
        const char* label;
        int length;
    };
    for (const Case& c : {Case{"qa", 2}, Case{"qfs", 1}, Case{"qimode", 1}, Case{"qpc", 4},
                          Case{"qqfc", 1}, Case{"qr", 2}}) {
        SCOPED_TRACE(c.label);
        click(c.label);
        ASSERT_FALSE(box()->isHidden());
        EXPECT_EQ(box()->maxLength(), c.length);
        // The box covers the clicked label: its top-left corner equals the label's origin mapped
        // into the panel's coordinates.
        EXPECT_EQ(box()->geometry().topLeft(), value(c.label)->mapTo(window->panel(), QPoint()));
        EXPECT_EQ(window->panel()->edited_label(), QString::fromLatin1(c.label));
        // The box opens empty, not filled with the register's current value.
        EXPECT_TRUE(box()->text().isEmpty());
    }
}

TEST_F(EditFixture, KeysCommitOrDropTheEdit)
{
    m.memory[0x0000] = 0x3E;   // LD A,n at the start, a NOP at 8000h
    start_at(SimRate::step_by_step);
    // Checking the decoded instruction before any edit shows that the later NOP comes from the
    // changed PC, not from the starting state.
    ASSERT_EQ(value("qinstrukcijanext")->text(), QStringLiteral("LD A,00H"));
    struct Case {
        const char* label;
        const char* typed;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* shown;
    };
    const Case cases[] = {
        {"qa", "ff", Qt::Key_Return, {}, "FF"},
        {"qb", "5", Qt::Key_Enter, Qt::KeypadModifier, "05"},
        {"qc", "a5", Qt::Key_Comma, Qt::KeypadModifier, "A5"},   // the keypad's separator
        {"qd", "G", Qt::Key_Return, {}, "FF"},                   // not hex: unchanged
        {"qe", "12", Qt::Key_Escape, {}, "FF"},
        {"qfz", "2", Qt::Key_Return, {}, "1"},   // a flag above 1
        {"qimode", "2", Qt::Key_Return, {}, "2"},
        {"qiff1", "1", Qt::Key_Return, {}, "1"},
        {"qpc", "8000", Qt::Key_Return, {}, "8000"},
    };
    // The cases run in order on one machine, so qd and qe expect FF left over from the defaults,
    // and qpc's 8000 decides the instruction checked after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        click(c.label);
        QTest::keyClicks(box(), QString::fromLatin1(c.typed));
        QTest::keyClick(box(), c.key, c.mods);
        // Waits until the box has closed and the label shows the expected text; the checks after
        // it report what was shown if the wait ends without that.
        corvantis_test::wait_until([&] {
            return box()->isHidden() && value(c.label)->text() == QString::fromLatin1(c.shown);
        });
        EXPECT_TRUE(box()->isHidden());
        EXPECT_EQ(value(c.label)->text(), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(value("qinstrukcijanext")->text(), QStringLiteral("NOP"));   // read at 8000h
    EXPECT_FALSE(m.iff2);                                                  // IFF1 alone was set
    EXPECT_FALSE(m.int_button_enabled);
    window->action(shell::cmd::menustep)->trigger();   // the next Step runs at 8000h
    EXPECT_EQ(m.reg_pc, 0x8001);
}

TEST_F(EditFixture, ClickElsewhereOrFocusLossDropsTheEdit)
{
    start_at(SimRate::step_by_step);
    click("qa");
    QTest::keyClicks(box(), QStringLiteral("12"));
    // A click at (2, 2) inside the group box, outside the edit box, must drop the pending "12".
    QTest::mouseClick(window->panel()->findChild<QGroupBox*>(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(box()->isHidden());
    click("qh");
    QTest::keyClicks(box(), QStringLiteral("34"));
    window->panel()->reset_button()->setFocus();   // the focus leaves the box
    EXPECT_TRUE(box()->isHidden());
    QCoreApplication::processEvents();   // whatever the focus change posted
    // Neither dropped edit reached its register: qa and qh still show FF.
    EXPECT_EQ(value("qa")->text(), QStringLiteral("FF"));
    EXPECT_EQ(value("qh")->text(), QStringLiteral("FF"));
}

}   // namespace
