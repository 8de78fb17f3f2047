/*
 * Tests the pure layout step that turns three lines of shortcut slots, the command table and the
 * panel metrics into a panel height, a visibility flag, the geometry, caption and tooltip of each
 * button, and row widths measured only for the preview. Each test builds the table with
 * build_shortcut_commands and passes a hand-made ShortcutSlots to shortcuts_layout, so no widget
 * is involved.
 */
#include "services/shortcuts/shortcut_layout.h"

#include <gmock/gmock.h>

using namespace services;

namespace {
// Six pixels a character, so a caption's width is plain to see.
PanelMetrics metrics(double unit)
{
    // The measure ignores the scale unit, so any growth with scale in the results comes from the
    // layout itself.
    return {unit, [](const std::string& c) { return static_cast<int>(c.size()) * 6; }};
}

// Slot values index the command table and 0 marks an empty slot, so defaulted lines are empty;
// lines says how many of the three rows the panel shows.
ShortcutSlots panel(int lines, ShortcutLine line1, ShortcutLine line2 = {}, ShortcutLine line3 = {})
{
    ShortcutSlots s;
    s.rows = {line1, line2, line3};
    s.shortcut_lines = lines;
    return s;
}
}   // namespace

TEST(ShortcutLayout, PanelHeightFollowsTheLineCountAndScale)
{
    struct Case {
        int lines;
        double unit;
        int height;
    };
    // At scale 1 each line after the first adds 16 pixels (21, 37, 53); zero lines give height 0
    // and an invisible panel at any scale.
    const Case cases[] = {{0, 1, 0},     {1, 1, 21},    {2, 1, 37}, {3, 1, 53},
                          {1, 1.25, 26}, {3, 1.25, 66}, {3, 2, 106}};
    const ShortcutTable t = build_shortcut_commands();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines at " << c.unit);
        const auto l =
            shortcuts_layout(panel(c.lines, {4}), t, metrics(c.unit), ShortcutPanelKind::main);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.visible, c.lines != 0);
    }
}

TEST(ShortcutLayout, ButtonsSitSideBySideSharingTheirBorder)
{
    const ShortcutTable t = build_shortcut_commands();
    // "Start" (5 characters), "Step" (4), "Stop" (4) on line 2 at scale 1.
    const auto l =
        shortcuts_layout(panel(2, {}, {4, 5, 6}), t, metrics(1), ShortcutPanelKind::main);
    struct Case {
        int slot, left, width;
        const char* caption;
        const char* tooltip;
    };
    // A width is the caption's pixels plus 21 at scale 1, so "Start" is 30 + 21 = 51 and "Step" 24
    // + 21 = 45. Each left is the previous left plus width minus 1, so 51 = 1 + 51 - 1 and 95 = 51
    // + 45 - 1.
    const Case cases[] = {{0, 1, 51, "Start", "Simulation - Start"},
                          {1, 51, 45, "Step", "Simulation - Step"},
                          {2, 95, 45, "Stop", "Simulation - Stop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const ShortcutButton& b = l.buttons[1][c.slot];
        EXPECT_EQ(b.left, c.left);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.top, 18);
        EXPECT_EQ(b.height, 17);
        EXPECT_EQ(b.caption, c.caption);
        EXPECT_EQ(b.tooltip, c.tooltip);
        EXPECT_TRUE(b.visible);
    }
    // At scale 1 the lines start 16 pixels apart, at tops 2, 18 and 34, and each button is 17
    // high.
    EXPECT_EQ(l.buttons[0][0].top, 2);
    EXPECT_EQ(l.buttons[2][0].top, 34);
    // An empty slot: blank caption, no tip, hidden on the main window.
    EXPECT_EQ(l.buttons[1][3].caption, "   ");
    EXPECT_EQ(l.buttons[1][3].tooltip, "");
    EXPECT_FALSE(l.buttons[1][3].visible);
}

TEST(ShortcutLayout, ScaleGrowsButtonsButNotTheFirstLeftOrTheOverlap)
{
    const ShortcutTable t = build_shortcut_commands();
    const auto l =
        shortcuts_layout(panel(3, {}, {}, {5, 5}), t, metrics(2), ShortcutPanelKind::main);
    const ShortcutButton& a = l.buttons[2][0];
    const ShortcutButton& b = l.buttons[2][1];
    EXPECT_EQ(a.left, 1);
    // At scale 2 the padding doubles to 42 while the caption of "Step" stays 24 pixels. The height
    // doubles to 34 and the third line's top to 68, yet the first left stays 1 and the next button
    // still overlaps by one pixel.
    EXPECT_EQ(a.width, 24 + 42);
    EXPECT_EQ(a.height, 34);
    EXPECT_EQ(a.top, 68);
    EXPECT_EQ(b.left, a.left + a.width - 1);
}

TEST(ShortcutLayout, VisibilityOnTheMainWindowAndInThePreview)
{
    const ShortcutTable t = build_shortcut_commands();
    // Three lines of slots, two shown: line 3 is hidden everywhere; empty slots are
    // hidden on the main window and blank buttons in the preview.
    const ShortcutSlots s = panel(2, {1}, {2}, {3});
    struct Case {
        ShortcutPanelKind kind;
        int line, slot;
        bool visible;
    };
    const Case cases[] = {
        {ShortcutPanelKind::main, 0, 0, true},     {ShortcutPanelKind::main, 0, 1, false},
        {ShortcutPanelKind::main, 2, 0, false},    {ShortcutPanelKind::preview, 0, 0, true},
        {ShortcutPanelKind::preview, 0, 1, true},  {ShortcutPanelKind::preview, 1, 8, true},
        {ShortcutPanelKind::preview, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " line " << c.line << " slot " << c.slot);
        const auto l = shortcuts_layout(s, t, metrics(1.25), c.kind);
        EXPECT_EQ(l.buttons[c.line][c.slot].visible, c.visible);
    }
}

TEST(ShortcutLayout, PreviewMeasuresLineWidthsFromSlotOne)
{
    const ShortcutTable t = build_shortcut_commands();
    // Line 1: one button only; line 2: "Slow", "Fast"; line 3: "Slow", empty, empty.
    const ShortcutSlots s = panel(3, {9}, {9, 11}, {9});
    const auto l = shortcuts_layout(s, t, metrics(1), ShortcutPanelKind::preview);
    ASSERT_TRUE(l.widths_measured);
    EXPECT_EQ(l.row_widths[0], 0);   // slot 0 alone is never counted
    EXPECT_EQ(l.row_widths[1], l.buttons[1][1].left + l.buttons[1][1].width);
    // "Slow" and "Fast" are each 45 wide. The second starts at 1 + 45 - 1 = 45, so the row ends at
    // 90.
    EXPECT_EQ(l.row_widths[1], 1 + 45 - 1 + 45);
    EXPECT_EQ(l.row_widths[2], 0);
    // Where both show a button, the preview places it as the main window does.
    const auto m = shortcuts_layout(s, t, metrics(1), ShortcutPanelKind::main);
    EXPECT_FALSE(m.widths_measured);
    EXPECT_EQ(m.height, l.height);
    EXPECT_EQ(m.buttons[1][1].left, l.buttons[1][1].left);
}

TEST(ShortcutLayout, PanelOffHidesItAndMeasuresNothing)
{
    const ShortcutTable t = build_shortcut_commands();
    for (ShortcutPanelKind kind : {ShortcutPanelKind::main, ShortcutPanelKind::preview}) {
        const auto l = shortcuts_layout(panel(0, {1, 2}), t, metrics(1), kind);
        EXPECT_FALSE(l.visible);
        EXPECT_EQ(l.height, 0);
        EXPECT_FALSE(l.widths_measured);
        EXPECT_FALSE(l.buttons[0][0].visible);
    }
}

TEST(ShortcutLayout, MainWindowLaysOutALineHoweverWideItGets)
{
    const ShortcutTable t = build_shortcut_commands();
    ShortcutLine wide;
    wide.fill(40);   // the longest caption nine times
    const auto l = shortcuts_layout(panel(1, wide), t, metrics(1), ShortcutPanelKind::main);
    // The caption of entry 40 is 43 characters, 258 pixels plus 21 padding. With the shared border
    // the ninth button starts at 1 + 8 × 278, still visible, so a wide line is laid out in one
    // row.
    const int w = 43 * 6 + 21;
    EXPECT_EQ(l.buttons[0][8].left, 1 + 8 * (w - 1));
    EXPECT_TRUE(l.buttons[0][8].visible);
}
