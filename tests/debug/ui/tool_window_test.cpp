/*
 * Checks the "Always On Top" box on three tool windows. Each click sets or clears the stay-on-top
 * flag and stores 1 or 0 under the window's own "On Top <n>" key, and reopening ticks the box and
 * raises the window only while opt_save_on_top is set.
 */
#include "debug_ui_support.h"

#include "debug/breakpoints_window.h"
#include "debug/log_viewer_window.h"
#include "debug/watch_window.h"
#include "shell/windows/window_frame.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

// Finds the box by its caption; it returns nullptr when the window has none.
QCheckBox* on_top_box(QWidget* w)
{
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Always On Top")) return box;
    return nullptr;
}

bool topmost(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Each window keeps its own "On Top <n>": a click moves it in or out of the
// topmost band, and the next opening brings the choice back only while the
// options keep it.
TEST(ToolWindowOnTop, BoxIsStoredUnderTheWindowsNumberAndRestoredOnOpening)
{
    DebugContext t;
    std::array<int, 10> bp{};
    bp.fill(debug::empty_slot);
    debug::WatchList list;
    debug::BreakpointsWindow breakpoints{t.ctx, t.windows, bp, nullptr};
    // The breakpoints window is given a program path to use when it opens.
    breakpoints.program_file = [&t] { return t.path(QStringLiteral("p.obj")).toStdString(); };
    debug::LogViewerWindow log{t.ctx, t.windows, nullptr};
    debug::WatchWindow watch{t.ctx, t.windows, list, nullptr};
    const std::pair<shell::ToolWindowOf<QWidget>*, const char*> windows[] = {
        {&breakpoints, "On Top 8"}, {&log, "On Top 16"}, {&watch, "On Top 39"}};
    for (const auto& [w, key] : windows) {
        SCOPED_TRACE(key);
        t.options.opt_save_on_top = true;
        w->open_window();
        QCheckBox* box = on_top_box(w);
        ASSERT_NE(box, nullptr);
        box->click();
        EXPECT_TRUE(topmost(w));
        EXPECT_TRUE(w->always_on_top_ticked());
        EXPECT_EQ(t.store.get_setting(key, ""), "1");
        box->click();
        EXPECT_FALSE(topmost(w));
        EXPECT_EQ(t.store.get_setting(key, ""), "0");
        // A third click leaves the box ticked and "1" stored, which the checks after the loop read
        // for keys 8 and 16.
        box->click();
        w->close();

        box->setChecked(false);
        // The box and flag are reset by hand, so the next opening shows only what opening itself
        // restores.
        shell::clear_topmost(w);
        t.options.opt_save_on_top = false;
        w->open_window();
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(topmost(w));
        w->close();

        t.options.opt_save_on_top = true;
        w->open_window();
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(topmost(w));
        w->close();
    }
    EXPECT_EQ(t.store.get_setting("On Top 8", ""), "1");
    EXPECT_EQ(t.store.get_setting("On Top 16", ""), "1");
}

}   // namespace
