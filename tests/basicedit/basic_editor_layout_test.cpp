#include "basicedit/basic_editor_layout.h"
#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace basicedit;

TEST(BasicEditorLayout, PartsStandWhereTheExplorerAndButtonsLeaveRoom)
{
    // 800 x 600 client pixels, explorer 150 wide: the editor ends at 650.
    const BasicEditorLayout l = basic_editor_layout(800, 600, BasicLayoutSettings{});
    EXPECT_EQ(l.editor, (Box{0, 4, 650, 596}));
    EXPECT_TRUE(l.buttons_visible);
    EXPECT_EQ(l.buttons[0], (Box{561, 4, 73, 19}));
    EXPECT_EQ(l.buttons[3], (Box{561, 52, 73, 19}));
    EXPECT_EQ(l.warnings, (Box{489, 4, 73, 19}));
    EXPECT_TRUE(l.explorer_visible);
    EXPECT_EQ(l.grid, (Box{650, 20, 150, 580}));
    // Each tab 150 / 5 - 1 = 29 wide, from editor_width + 1.
    EXPECT_EQ(l.tabs[0], (Box{651, 4, 29, 17}));
    EXPECT_EQ(l.tabs[4], (Box{767, 4, 29, 17}));
    EXPECT_EQ(l.min_width_twips, 10000);
    EXPECT_EQ(l.min_height_twips, 6000);
}

// A wider caption widens the four buttons and the warnings box leftwards: their
// right edges stay 16 pixels inside the editor and the box just left of the buttons.
TEST(BasicEditorLayout, BoxesGrowWithTheirWidestCaption)
{
    struct Case {
        int caption_width;
        Box button, warnings;
    };
    const Case cases[] = {{0, {561, 4, 73, 19}, {489, 4, 73, 19}},   // narrow: as designed
                          {73, {561, 4, 73, 19}, {489, 4, 73, 19}},
                          {100, {534, 4, 100, 19}, {435, 4, 100, 19}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption_width);
        const BasicEditorLayout l =
            basic_editor_layout(800, 600, BasicLayoutSettings{}, c.caption_width);
        EXPECT_EQ(l.buttons[0], c.button);
        EXPECT_EQ(l.buttons[3].w, c.button.w);
        EXPECT_EQ(l.warnings, c.warnings);
    }
}

TEST(BasicEditorLayout, HiddenExplorerGivesTheEditorTheWholeWidthAndTheSmallerMinimum)
{
    struct Case {
        long explorer_visible;
        long buttons;
        int editor_width, min_width;
        bool explorer_shown, buttons_shown;
    };
    // Only a stored 1 is on: a stored 2 hides the explorer, as its unchecked item says.
    const Case cases[] = {{0, 1, 800, 5000, false, true},
                          {1, 0, 650, 10000, true, false},
                          {2, 1, 800, 5000, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.explorer_visible);
        corvantis_test::TempFolder dir;
        platform::SettingsStore store(
            QString::fromStdString((dir.path() / "settings.ini").string()));
        store.save_setting_long("Source Explorer Visible", c.explorer_visible);
        store.save_setting_long("Compile Buttons Visible", c.buttons);
        const BasicEditorLayout l = basic_editor_layout(800, 600, read_layout_settings(store));
        EXPECT_EQ(l.editor.w, c.editor_width);
        EXPECT_EQ(l.min_width_twips, c.min_width);
        EXPECT_EQ(l.explorer_visible, c.explorer_shown);
        EXPECT_EQ(l.buttons_visible, c.buttons_shown);
        // With the buttons hidden the warnings box still sits 161 left of the edge.
        EXPECT_EQ(l.warnings.x, c.editor_width - 161);
    }
}

TEST(BasicEditorLayout, ExplorerWheelMovesThreeRowsAndStopsAtRowOneAndTheLast)
{
    struct Case {
        int top, rows, rotation, expected;
    };
    const Case cases[] = {{1, 50, -120, 4}, {47, 50, -120, 49}, {49, 50, -120, 49},
                          {2, 50, 120, 1},  {3, 50, 120, 1},    {4, 50, 120, 1},
                          {10, 50, 120, 7}, {1, 2, -120, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << c.rotation);
        EXPECT_EQ(explorer_wheel_top_row(c.top, c.rows, c.rotation), c.expected);
    }
    EXPECT_EQ(explorer_fill_rows(580, 20), 28);
}
