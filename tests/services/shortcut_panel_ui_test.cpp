/*
 * Drives the shortcut panel installed in the main window, and its configuration dialog, through
 * real Qt widgets and events. The panel reads its configuration from the settings store, so the
 * fixture writes the slot and line-count settings straight into the store and then asks the panel
 * to lay itself out again. Buttons are then reached by line and slot. The tests cover dispatch
 * from a click, double clicks, how the panel pushes and grows the window, the dialog's editing,
 * preview and Update, and wheel handling.
 */
#include "services/shortcuts/shortcut_config_dialog.h"
#include "services/shortcuts/shortcut_panel_join.h"
#include "services/shortcuts/shortcut_panel_widget.h"
#include "shell/command_ids.h"
#include "tests/support/main_fixture.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace services;

namespace {

struct ShortcutFixture : MainFixture {
    // The panel is installed once for each fixture, inside the fixture's window, and every test
    // uses that panel.
    ShortcutPanel* panel = install_shortcuts_panel(ctx, *window);

    // Puts commands on the panel through its settings and lays it out.
    void put(int lines, std::initializer_list<std::pair<std::pair<int, int>, int>> slots_used)
    {
        // All 27 slots are zeroed first, so slots left by an earlier put in the same test cannot
        // show through; only then are the wanted slots written.
        for (int line = 0; line < 3; ++line)
            for (int i = 0; i < 9; ++i) store.save_setting_long(slot_setting_name(line, i), 0);
        for (const auto& [place, index] : slots_used)
            store.save_setting_long(slot_setting_name(place.first, place.second), index);
        store.save_setting_long("Shortcut Frame Lines", lines);
        // The layout runs last, after the line count is saved, since the tests expect it to
        // reflect every setting written above.
        panel->shortcuts_layout_main();
    }
    QLabel* button(int line, int slot) const { return panel->widget()->button(line, slot); }
    // The mouse events of a real double click: press, release, double click, release.
    static void double_click(QWidget* w)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // Qt's buttons argument reports what is still held after the event: the left button on
            // press and double click, and none on release.
            const Qt::MouseButtons held =
                t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
            QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    // Every Tools window and dialog item joined, with a stand-in behind it.
    void join_every_item()
    {
        for (const ShortcutCommand& c : shortcut_commands) {
            const QString item = QString::fromLatin1(c.item.data(), c.item.size());
            // Items are split by their text. Those starting "Tools - " are registered as tools and
            // the rest as dialogs, each with a do-nothing handler, so every menu item has a target
            // that opens nothing.
            if (c.text.substr(0, 8) == "Tools - ") ctx.services.add_tool(item, [] {});
            else ctx.services.dialogs_by_item.try_emplace(item, [] {});
        }
    }
};

TEST_F(ShortcutFixture, EveryCommandRunsItsMenuItemOnlyWhileEnabled)
{
    window->load();
    join_every_item();
    for (int k = 1; k <= 55; ++k) {
        const ShortcutCommand& c = shortcut_commands[k - 1];
        SCOPED_TRACE(std::string(c.text));
        QAction* a = window->action(QString::fromLatin1(c.item.data(), c.item.size()));
        ASSERT_NE(a, nullptr);
        // Only the dispatch is under test: the item's own command is taken off it.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        // The spy counts only triggers, so an unchanged count after the second click shows that
        // the panel honours the action's enabled state.
        QSignalSpy fired(a, &QAction::triggered);
        put(1, {{{0, 0}, k}});
        ASSERT_TRUE(button(0, 0)->isVisibleTo(window.get()));
        EXPECT_EQ(button(0, 0)->text().toStdString(), short_name(c.text));
        EXPECT_EQ(button(0, 0)->toolTip().toStdString(), c.text);
        a->setEnabled(true);
        QTest::mouseClick(button(0, 0), Qt::LeftButton);
        EXPECT_EQ(fired.count(), 1);
        a->setEnabled(false);
        QTest::mouseClick(button(0, 0), Qt::LeftButton);
        EXPECT_EQ(fired.count(), 1);   // refused while disabled
    }
}

TEST_F(ShortcutFixture, ADoubleClickRunsItsCommandTwice)
{
    window->load();
    put(1, {{{0, 0}, 8}, {{0, 1}, 4}, {{0, 2}, 5}});   // Step By Step, Start, Step
    // The first click selects step-by-step running and the second starts it. The double click on
    // Step must then give two instructions, not one.
    QTest::mouseClick(button(0, 0), Qt::LeftButton);
    QTest::mouseClick(button(0, 1), Qt::LeftButton);
    ASSERT_TRUE(run.state.sim_running);
    double_click(button(0, 2));
    EXPECT_EQ(m.instruction_count, 2);
    QTest::mouseClick(button(0, 2), Qt::LeftButton);
    EXPECT_EQ(m.instruction_count, 3);   // separate clicks each count
}

TEST_F(ShortcutFixture, PanelPushesTheWindowDownAndGrowsIt)
{
    window->load();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int base = window->height();
    const int panel_top = window->panel()->mapTo(window.get(), QPoint(0, 0)).y();
    // The expected heights come from the same helper at scale 1, so this test checks placement and
    // window growth, not the height formula.
    const int lines3 = shortcut_panel_height(3, panel->widget()->metrics(1.0).unit);
    const int lines1 = shortcut_panel_height(1, panel->widget()->metrics(1.0).unit);
    struct Case {
        int lines, height;
    };
    for (const Case& c : {Case{3, lines3}, Case{1, lines1}, Case{0, 0}}) {
        SCOPED_TRACE(c.lines);
        put(c.lines, {{{0, 0}, 1}, {{1, 0}, 2}, {{2, 0}, 3}});
        EXPECT_EQ(panel->widget()->isVisibleTo(window.get()), c.lines != 0);
        EXPECT_EQ(panel->widget()->height(), c.lines ? c.height : 0);
        // The window's layout may settle after put returns, so the test polls until the widget
        // below the panel has moved down by exactly the panel's height.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return window->panel()->mapTo(window.get(), QPoint(0, 0)).y() == panel_top + c.height;
        }));
        EXPECT_EQ(window->height(), base + c.height);
        EXPECT_EQ(button(2, 0)->isVisibleTo(window.get()), c.lines == 3);
    }
}

TEST_F(ShortcutFixture, EmptySecondLineKeepsItsStripUntilTheDialogDropsIt)
{
    window->load();
    put(2, {{{0, 0}, 1}});
    // With two lines and nothing on the second, the panel keeps the two-line height.
    const int unit_height = shortcut_panel_height(2, panel->widget()->metrics(1.0).unit);
    EXPECT_EQ(panel->widget()->height(), unit_height);
    EXPECT_TRUE(button(0, 0)->isVisibleTo(window.get()));
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(button(1, i)->isVisibleTo(window.get())) << i;
}

TEST_F(ShortcutFixture, BackgroundClickAndTheOptionsItemOpenTheDialogThenLayOutAgain)
{
    window->load();
    put(1, {{{0, 0}, 1}});
    int opened = 0;
    // The dialog, once open, sets three lines and closes.
    auto configure_in_dialog = [&] {
        // The dialog is modal, so the click that opens it does not return until it closes. The
        // zero-time timer queues these steps to run inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<ShortcutConfigDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ++opened;
            QTest::mouseClick(d->label(QStringLiteral("lab_3lines")), Qt::LeftButton);
            QTest::mouseClick(d->label(QStringLiteral("lab_line3shortcut")), Qt::LeftButton);
            QTest::mouseClick(d->label(QStringLiteral("lab_sel5")), Qt::LeftButton);   // Stop
            d->close();
        });
    };
    configure_in_dialog();
    // The click lands two pixels from the panel's right edge, on background rather than on the
    // button in slot 0.
    QTest::mouseClick(panel->widget(), Qt::LeftButton, {}, QPoint(panel->widget()->width() - 2, 2));
    EXPECT_EQ(opened, 1);
    // Closing dropped the empty second line: "Stop" moved up to it.
    EXPECT_EQ(panel->slots_in_use().shortcut_lines, 2);
    EXPECT_EQ(button(1, 0)->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(button(1, 0)->isVisibleTo(window.get()));

    configure_in_dialog();
    // The Options menu item opens the same dialog. This time the second line holds "Stop", so no
    // line is empty and all three remain.
    window->action(shell::cmd::menushortcuts)->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(panel->slots_in_use().shortcut_lines, 3);
    EXPECT_EQ(button(2, 0)->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(button(2, 0)->isVisibleTo(window.get()));
}

TEST_F(ShortcutFixture, ConfigurationDialogAddsDeletesAndUpdatesTheMainWindow)
{
    window->load();
    // Besides the store, the dialog gets a callback that lays out the main panel again; the main
    // panel changes only when Update is clicked.
    ShortcutConfigDialog d(
        store, [this] { panel->shortcuts_layout_main(); }, window.get());
    auto click = [&d](const char* name) {
        QTest::mouseClick(d.label(QString::fromLatin1(name)), Qt::LeftButton);
    };
    const int base_height = d.height();
    click("lab_2lines");
    EXPECT_EQ(d.label(QStringLiteral("lab_status"))->text(),
              QStringLiteral("Shortcuts panel with 2 lines selected..."));
    EXPECT_EQ(d.height(), base_height + d.preview()->height());   // the preview pushes down
    click("lab_line2shortcut");
    click("lab_sel1");   // Load Program
    // The selection labels show a window onto the command list that starts at the scroll value: at
    // 10, the first label reads "Rate - Normal".
    d.scroll_bar()->setValue(10);
    EXPECT_EQ(d.label(QStringLiteral("lab_sel0"))->text(), QStringLiteral("Rate - Normal"));
    click("lab_sel0");   // Normal
    EXPECT_EQ(d.preview()->button(1, 1)->text(), QStringLiteral("Normal"));
    EXPECT_TRUE(d.preview()->button(1, 2)->isVisibleTo(&d));   // empty slots show in the preview
    EXPECT_EQ(store.get_setting_long("Shortcut Frame Line2 0", -1), 2);
    EXPECT_FALSE(panel->widget()->isVisibleTo(window.get()));   // the main window waits

    click("lab_update");
    EXPECT_TRUE(panel->widget()->isVisibleTo(window.get()));
    // Update drops the empty first line, so the second line moves up and "Normal" stays in slot 1.
    EXPECT_EQ(store.get_setting_long("Shortcut Frame Lines", -1), 1);   // line 1 was empty
    EXPECT_EQ(button(0, 1)->text(), QStringLiteral("Normal"));

    // In delete mode a click on a preview button removes its command and the rest of the line
    // shifts left, so "Normal" moves to slot 0.
    click("lab_deleteshortcut");
    QTest::mouseClick(d.preview()->button(0, 0), Qt::LeftButton);
    EXPECT_EQ(d.preview()->button(0, 0)->text(), QStringLiteral("Normal"));
    // A click on the dialog background near its bottom-right corner ends delete mode and clears
    // the status line.
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(d.width() - 3, d.height() - 3));
    EXPECT_EQ(d.label(QStringLiteral("lab_status"))->text(), QString());
    QTest::mouseClick(d.preview()->button(0, 0), Qt::LeftButton);   // no longer deleting
    EXPECT_EQ(d.preview()->button(0, 0)->text(), QStringLiteral("Normal"));
}

TEST_F(ShortcutFixture, WheelAnywhereOverTheDialogMovesTheListByTwo)
{
    window->load();
    ShortcutConfigDialog d(store, {}, window.get());
    auto turn = [](QWidget* w, int delta) {
        const QPointF at(2, 2);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    // Each notch moves the list two rows, here 1 to 3, with the wheel over the dialog, its scroll
    // bar or a selection label alike.
    turn(&d, -120);
    EXPECT_EQ(d.scroll_bar()->value(), 3);
    turn(d.scroll_bar(), -120);
    EXPECT_EQ(d.scroll_bar()->value(), 5);
    turn(d.label(QStringLiteral("lab_sel3")), 120);
    EXPECT_EQ(d.scroll_bar()->value(), 3);
    EXPECT_EQ(d.label(QStringLiteral("lab_sel0"))->text(), QStringLiteral("File - Save Memory"));
    // Turning this setting off makes the wheel do nothing.
    store.save_setting_long("Mouse Wheel Enabled", 0);
    turn(&d, -120);
    EXPECT_EQ(d.scroll_bar()->value(), 3);
}

}   // namespace
