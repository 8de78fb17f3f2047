/*
 * Tests the shell's window handling against a settings file in a fresh temporary directory. It
 * covers saved window places and their repair, the wheel hook that passes wheel turns to one
 * program window, and the registry that keeps tool windows in step with the main window and
 * unloads them. Each test builds its own SettingsStore through StoreFixture, so settings written
 * by one test never reach another. The wheel tests send QWheelEvents directly, or as spontaneous
 * events through QApplication::notify, to check that each turn is counted exactly once.
 */
#include "platform/settings_store.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_positions.h"
#include "shell/windows/window_registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <QWidget>
#include <gmock/gmock.h>

namespace {

using namespace shell;

// Members are initialised in declaration order, so dir exists before store takes a path inside it.
struct StoreFixture : testing::Test {
    QTemporaryDir dir;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
};

TEST_F(StoreFixture, ResetWindowPositionsRepairsOnlyNegativePlaces)
{
    store.save_setting("Window8 Left", "-120");
    store.save_setting("Window8 Top", "0");
    store.save_setting("Window2 Left", "-0.4");
    store.save_setting("Window1 Top", "-1");
    reset_window_positions(store);
    // -120 is negative, so Window8 Left takes its default of 3000.
    EXPECT_EQ(store.get_setting("Window8 Left", "x"), "3000");
    EXPECT_EQ(store.get_setting("Window8 Top", "x"), "0");
    EXPECT_EQ(store.get_setting("Window2 Left", "x"), "-0.4");   // rounds to 0: kept
    // -1 is negative, so Window1 Top is replaced by its default of 1230.
    EXPECT_EQ(store.get_setting("Window1 Top", "x"), "1230");
    // First start: every missing place is created with its default.
    EXPECT_EQ(store.get_setting("Window1 Left", "x"), "2000");
    EXPECT_EQ(store.get_setting("Window67 Top", "x"), "1850");
}

TEST_F(StoreFixture, WindowPlaceIsSavedAndRestored)
{
    QWidget first;
    first.setGeometry(300, 210, 200, 100);
    first.show();
    // The stored Left is the frame's x times 15; a frame x of 300 would store 4500.
    save_window_place(&first, store, Form::devices);
    EXPECT_EQ(store.get_setting("Window5 Left", ""),
              std::to_string(first.frameGeometry().x() * 15));
    QWidget second;
    second.resize(200, 100);
    // With the last argument true, the stored place is applied, so the second widget's frame lands
    // on the first one's top-left.
    restore_window_place(&second, store, Form::devices, true);
    EXPECT_EQ(second.frameGeometry().topLeft(), first.frameGeometry().topLeft());

    QWidget centred;
    centred.resize(200, 100);
    // With it false, the widget is centred on the primary screen by its own size: on a 1920x1080
    // screen a 200x100 widget goes to (860, 490).
    restore_window_place(&centred, store, Form::devices, false);   // "Save Positions" off
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(centred.pos(), QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
}

// A program window that records each mouse_wheel call as keys, rotation, x, y. Its child pane is
// owned through the QWidget parent, so turns sent to pane show whether the hook reaches the hooked
// window from one of its children.
struct WheelWindow : QWidget, ProgramWindow {
    std::vector<std::array<int, 4>> calls;
    QWidget* pane = new QWidget(this);
    void mouse_wheel(int keys, int rotation, int x, int y) override
    {
        calls.push_back({keys, rotation, x, y});
    }
};

// Sends a vertical turn of delta with Control held straight to target, at the given global
// position.
void turn_wheel(QWidget* target, int delta, QPoint global)
{
    QWheelEvent e(QPointF(1, 1), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

TEST_F(StoreFixture, WheelReachesOnlyTheHookedWindowOnce)
{
    WheelHook hook(store);
    WheelWindow a, b;
    hook.wheel_hook(&a);
    turn_wheel(a.pane, -120, {-10, 40});   // a screen left of the primary one
    ASSERT_EQ(a.calls.size(), 1u);
    // The Control modifier arrives as keys 8, and the global x of -10 arrives as 65526, which is
    // 65536 - 10.
    EXPECT_EQ(a.calls[0], (std::array<int, 4>{8, -120, 65526, 40}));
    hook.wheel_hook(&b);   // hooking another window unhooks the first
    turn_wheel(a.pane, 120, {5, 5});
    turn_wheel(&b, 120, {5, 5});
    // After b is hooked, the turn sent to a's pane reaches neither window, and b's own turn gives
    // b exactly one call.
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 1u);
    // Once unhooked, no window gets turns.
    hook.wheel_unhook();
    turn_wheel(&b, 120, {5, 5});
    EXPECT_EQ(b.calls.size(), 1u);
    // With Mouse Wheel Enabled stored as 0, wheel_hook declines to hook, so hooked() is false and
    // b gets no further call.
    store.save_setting_long("Mouse Wheel Enabled", 0);
    hook.wheel_hook(&b);
    EXPECT_FALSE(hook.hooked());
    turn_wheel(&b, 120, {5, 5});
    EXPECT_EQ(b.calls.size(), 1u);
}

// Only the vertical part of the delta counts: purely horizontal or zero deltas call nothing, while
// the mixed (30, -15) delta calls once.
TEST_F(StoreFixture, AWheelTurnWithoutAVerticalDeltaCallsNothing)
{
    WheelHook hook(store);
    WheelWindow a;
    hook.wheel_hook(&a);
    struct Case {
        QPoint delta;
        std::size_t calls;
    };
    for (const Case c :
         {Case{{120, 0}, 0}, Case{{-120, 0}, 0}, Case{{0, 0}, 0}, Case{{30, -15}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.delta.x() << "," << c.delta.y());
        a.calls.clear();
        QWheelEvent e(QPointF(1, 1), QPointF(5, 5), QPoint(), c.delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(a.pane, &e);
        EXPECT_EQ(a.calls.size(), c.calls);
    }
}

// A wheel turn as the window system delivers it: spontaneous, so Qt hands it on
// to the parents while no widget takes it.
void turn_wheel_by_hand(QWidget* target, int delta, quint64 time)
{
    QWheelEvent e(QPointF(1, 1), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // Giving both editor turns the same timestamp checks that two notches at one instant are not
    // merged into one.
    e.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(target, &e);
}

// Each turn must reach the window once even when Qt hands an ignored event up from pane or the
// editor's viewport: three turns give three calls, and the two turns with the same timestamp are
// both counted.
TEST_F(StoreFixture, AWheelTurnPassedOnByQtCountsOnce)
{
    WheelHook hook(store);
    WheelWindow a;
    auto* editor = new QPlainTextEdit(a.pane);   // forwards the wheel to its scroll bar
    a.resize(300, 200);
    a.show();
    hook.wheel_hook(&a);
    turn_wheel_by_hand(a.pane, 120, 1000);   // pane ignores it: on to the window
    turn_wheel_by_hand(editor->viewport(), -120, 1000);
    turn_wheel_by_hand(editor->viewport(), -120, 1000);   // a second notch, same instant
    ASSERT_EQ(a.calls.size(), 3u);
    EXPECT_EQ(a.calls[0][1], 120);
    EXPECT_EQ(a.calls[2][1], -120);
}

// follow_main_window_state copies a minimised or normal main window onto registered tool windows
// only. Maximising the main window changes none of them, and returning it to normal also
// un-maximises a maximised tool window.
TEST_F(StoreFixture, ToolWindowsFollowTheMainWindowsState)
{
    WindowOpen open;
    WindowRegistry registry(open);
    QWidget main, editor, viewer, not_registered;
    for (QWidget* w : {&main, &editor, &viewer, &not_registered}) w->show();
    registry.opened(Form::memory_editor, &editor);
    registry.opened(Form::log_viewer, &viewer);
    main.showMinimized();
    registry.follow_main_window_state(&main);
    EXPECT_TRUE(editor.isMinimized());
    EXPECT_TRUE(viewer.isMinimized());
    EXPECT_FALSE(not_registered.isMinimized());
    main.showMaximized();
    registry.follow_main_window_state(&main);
    EXPECT_TRUE(editor.isMinimized()) << "maximising the main window changes none";
    viewer.showMaximized();
    main.showNormal();
    registry.follow_main_window_state(&main);
    EXPECT_FALSE(editor.isMinimized());
    EXPECT_FALSE(viewer.isMaximized());
}

// unload_all_windows closes the open tool window. With WA_DeleteOnClose the widget is deleted, and
// its destroyed signal calls closed, which clears both the open flag and the registry entry.
TEST_F(StoreFixture, RegistryUnloadsOpenToolWindowsAndClearsTheirFlags)
{
    WindowOpen open;
    WindowRegistry registry(open);
    auto* memory_editor = new QWidget;
    memory_editor->setAttribute(Qt::WA_DeleteOnClose);
    memory_editor->show();
    registry.opened(Form::memory_editor, memory_editor);
    QObject::connect(memory_editor, &QObject::destroyed,
                     [&] { registry.closed(Form::memory_editor); });
    EXPECT_TRUE(open[Form::memory_editor]);
    registry.unload_all_windows();
    // qWaitFor runs the event loop for up to 1000 ms because WA_DeleteOnClose deletes the widget
    // later through the event loop, not inside unload_all_windows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open[Form::memory_editor]; }, 1000));
    EXPECT_EQ(registry.window(Form::memory_editor), nullptr);
}

}   // namespace
