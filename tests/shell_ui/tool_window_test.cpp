#include "shell/windows/tool_window.h"
#include "shell/windows/named_actions.h"
#include "tests/support/placed.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <vector>

namespace {

using namespace shell;
using testing::ElementsAre;

// A tool window that notes its hooks and refuses to close while told to.
class Probe : public ToolWindowOf<QWidget> {
public:
    Probe(AppContext& ctx, WindowRegistry& windows, Form form, KeptSize size = KeptSize::none)
        : ToolWindowOf(ctx, windows, form, nullptr)
    {
        box = new QCheckBox(QStringLiteral("Always On Top"), this);
        join_on_top(box);
        keep_size(size);
        resize(200, 150);
    }
    bool query_close() override
    {
        calls.push_back("query_close");
        return !refuse;
    }

    QCheckBox* box;
    bool refuse = false;
    std::vector<std::string> calls;

protected:
    void lay_out() override { calls.push_back("lay_out"); }
    void on_load() override { calls.push_back(is_loaded() ? "on_load, open" : "on_load, closed"); }
    void on_unload() override { calls.push_back(is_loaded() ? "on_unload, open" : "on_unload"); }
};

bool topmost(const QWidget& w)
{
    return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

struct ToolFixture : testing::Test, TestContext<> {};

TEST_F(ToolFixture, OpeningLoadsOnceAndACloseHidesWithoutDestroying)
{
    Probe w(ctx, windows, Form::ieee754);
    w.open_window();
    w.open_window();   // open already: only brought to the front
    EXPECT_THAT(w.calls, ElementsAre("lay_out", "on_load, open"));
    EXPECT_TRUE(ctx.window_open[Form::ieee754]);
    EXPECT_EQ(windows.window(Form::ieee754), &w);
    w.calls.clear();
    EXPECT_TRUE(w.close());
    EXPECT_THAT(w.calls, ElementsAre("query_close", "on_unload"));
    EXPECT_FALSE(ctx.window_open[Form::ieee754]);
    EXPECT_FALSE(w.isVisible());
    w.calls.clear();
    w.open_window();   // the same window loads again
    EXPECT_THAT(w.calls, ElementsAre("lay_out", "on_load, open"));
}

TEST_F(ToolFixture, ARefusalKeepsTheWindowOpenAtItsCloseAndAtTheProgramsEnd)
{
    Probe keeps(ctx, windows, Form::watch);
    Probe gives(ctx, windows, Form::log_viewer);
    keeps.refuse = true;
    keeps.open_window();
    gives.open_window();
    EXPECT_FALSE(keeps.close());
    EXPECT_TRUE(keeps.isVisible());
    EXPECT_TRUE(ctx.window_open[Form::watch]);
    keeps.calls.clear();
    gives.calls.clear();
    EXPECT_FALSE(windows.unload_all_windows());
    EXPECT_THAT(keeps.calls, ElementsAre("query_close"));   // asked once, not closed
    EXPECT_TRUE(ctx.window_open[Form::watch]);
    // The one that agreed, asked first, stays open too: the refused end changes nothing.
    EXPECT_THAT(gives.calls, ElementsAre("query_close"));
    EXPECT_TRUE(ctx.window_open[Form::log_viewer]);
    EXPECT_TRUE(gives.isVisible());
    keeps.refuse = false;
    EXPECT_TRUE(windows.unload_all_windows());
    EXPECT_FALSE(ctx.window_open[Form::watch]);
}

TEST_F(ToolFixture, TheKeptSizeComesBackWithThePlace)
{
    struct Case {
        KeptSize size;
        bool width, height;   // stored
        QSize reopened;       // after a resize to 100 x 100 while closed
    };
    const Case cases[] = {
        {KeptSize::none, false, false, {100, 100}},
        {KeptSize::width, true, false, {300, 100}},
        {KeptSize::client, true, true, {300, 220}},
        {KeptSize::frame, true, true, {300, 220}},
    };
    options.opt_save_positions = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        store.save_setting("Window63 Width", "");
        store.save_setting("Window63 Height", "");
        Probe w(ctx, windows, Form::text_viewer, c.size);
        w.open_window();
        w.resize(300, 220);
        // In twips (15 to a pixel): the client area, or the outer frame.
        const QSize kept = c.size == KeptSize::frame ? w.frameGeometry().size() : w.size();
        w.close();
        EXPECT_EQ(store.get_setting("Window63 Width", ""),
                  c.width ? std::to_string(kept.width() * 15) : "");
        EXPECT_EQ(store.get_setting("Window63 Height", ""),
                  c.height ? std::to_string(kept.height() * 15) : "");
        w.resize(100, 100);
        w.open_window();
        EXPECT_EQ(w.size(), c.reopened);
        w.close();
    }
}

// "Window12 Width=1e30" mapped a 32767-pixel window that could not be closed;
// a size from a larger monitor put the title bar out of reach. A stored size is
// held between the window's least size and its screen's room, and what is
// written back at the close is the size the window had.
TEST_F(ToolFixture, AStoredSizeIsHeldBetweenTheLeastSizeAndTheScreen)
{
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    const std::string digits(100 * 1024, '9');
    struct Case {
        std::string stored;
        const char* expect;   // "room", "least" or "as stored"
    };
    const Case cases[] = {
        {"1e30", "room"},
        {"2147483648", "room"},
        {"9223372036854775808", "room"},
        {digits, "room"},
        {std::to_string(3840 * 15), "room"},
        {"-4500", "least"},
        {"0", "least"},
        {"abc", "least"},
        {"3000", "as stored"},
    };
    options.opt_save_positions = true;
    for (const KeptSize size : {KeptSize::client, KeptSize::frame}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored.substr(0, 20) + (size == KeptSize::frame ? " frame" : " client"));
            store.save_setting("Window63 Width", c.stored);
            store.save_setting("Window63 Height", c.stored);
            Probe w(ctx, windows, Form::text_viewer, size);
            w.setMinimumSize(120, 90);
            w.open_window();
            // Once framed (the place waits for the frame), the frame fits the room.
            EXPECT_TRUE(corvantis_test::wait_until_placed(3000));
            EXPECT_LE(w.frameGeometry().width(), room.width());
            EXPECT_LE(w.frameGeometry().height(), room.height());
            const QSize shown = size == KeptSize::frame ? w.frameGeometry().size() : w.size();
            EXPECT_GE(w.width(), 120);
            EXPECT_GE(w.height(), 90);
            if (std::string_view(c.expect) == "least") {
                EXPECT_EQ(w.size(), QSize(120, 90));
            }
            if (std::string_view(c.expect) == "room") {
                EXPECT_EQ(w.frameGeometry().width(), room.width());
            }
            if (std::string_view(c.expect) == "as stored") {
                EXPECT_EQ(shown, QSize(200, 200));
            }
            w.close();
            EXPECT_EQ(store.get_setting("Window63 Width", ""), std::to_string(shown.width() * 15));
            EXPECT_EQ(store.get_setting("Window63 Height", ""),
                      std::to_string(shown.height() * 15));
        }
    }
}

// Clearing one window's box leaves the other ticked windows on top.
TEST_F(ToolFixture, AlwaysOnTopIsStoredPerWindowAndAClearKeepsTheOthersOnTop)
{
    Probe editor(ctx, windows, Form::memory_editor);
    Probe ports(ctx, windows, Form::ports_editor);
    store.save_setting("On Top 20", "1");
    editor.open_window();
    ports.open_window();
    EXPECT_TRUE(ports.box->isChecked());   // brought back at the load
    EXPECT_TRUE(topmost(ports));
    editor.box->click();
    EXPECT_TRUE(topmost(editor));
    EXPECT_EQ(store.get_setting("On Top 2", ""), "1");
    shell::clear_topmost(&ports);   // as another program's stacking might
    editor.box->click();
    EXPECT_FALSE(topmost(editor));
    EXPECT_TRUE(topmost(ports));
    EXPECT_EQ(store.get_setting("On Top 2", ""), "0");
    EXPECT_EQ(store.get_setting("On Top 20", ""), "1");
}

TEST(NamedActions, ItemsAndMenusAreFoundByNameAndCommandsRun)
{
    QMainWindow w;
    NamedActions named(w.menuBar());
    QMenu* file = named.add_menu(QStringLiteral("menu1"), QStringLiteral("&File"));
    QMenu* marks = named.add_menu(QStringLiteral("menumarks"), QStringLiteral("Marks"), file);
    int runs = 0;
    named.add_command(marks, QStringLiteral("menuclear"), QStringLiteral("Clear"),
                      QKeySequence(Qt::CTRL | Qt::Key_K), [&runs] { ++runs; });
    QAction* bar_item = named.add_action(nullptr, QStringLiteral("menugo"), QStringLiteral("Go"));
    named.action(QStringLiteral("menuclear"))->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(named.action(QStringLiteral("menuclear"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(named.menu(QStringLiteral("menumarks")), marks);
    EXPECT_TRUE(file->actions().contains(marks->menuAction()));
    EXPECT_TRUE(w.menuBar()->actions().contains(bar_item));
}

// A name no code added is a fault: a test build stops at it, naming it; a
// release build answers null.
TEST(NamedActions, AnUnknownNameFailsLoudly)
{
    QMainWindow w;
    NamedActions named(w.menuBar());
    named.add_menu(QStringLiteral("menu1"), QStringLiteral("&File"));
#ifdef NDEBUG
    EXPECT_EQ(named.action(QStringLiteral("menunone")), nullptr);
    EXPECT_EQ(named.menu(QStringLiteral("menunone")), nullptr);
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(named.action(QStringLiteral("menunone")), "menunone");
    EXPECT_DEATH(named.menu(QStringLiteral("menunone")), "menunone");
#endif
}

}   // namespace
