/*
 * Turns the four stored layout settings and a client size into the boxes of the BASIC compiler
 * window. read_layout_settings reads a stored visibility other than 1 as hidden.
 * basic_editor_layout is plain arithmetic over the settings, and the last three functions place
 * the progress box, count the grid's fill rows and scroll it by the wheel.
 */
#include "basicedit/basic_editor_layout.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>

namespace basicedit {
namespace {

constexpr int twips_per_pixel = 15;
constexpr int editor_top = 4;
constexpr int button_width = 73, button_height = 19;
constexpr int grid_top = 20;
constexpr int tab_top = 4, tab_height = 17;

}   // namespace

BasicLayoutSettings read_layout_settings(const platform::SettingsStore& store)
{
    BasicLayoutSettings s;
    s.explorer_visible = store.get_setting_long("Source Explorer Visible", 1) == 1;
    s.explorer_width = store.get_setting_long("Source Explorer Width Pixels", 150);
    s.explorer_font_size = store.get_setting_long("Source Explorer Font Size", 7);
    s.compile_buttons_visible = store.get_setting_long("Compile Buttons Visible", 1) == 1;
    return s;
}

BasicEditorLayout basic_editor_layout(int client_width, int client_height,
                                      const BasicLayoutSettings& s, int caption_width)
{
    BasicEditorLayout l;
    l.min_width_twips = s.explorer_visible ? 10000 : 5000;
    // Five tabs share the explorer's width, each a fifth less one pixel. For 150 pixels each tab
    // is 29 wide, at editor_width + 1, +30, +59, +88 and +117.
    const double tab_width = s.explorer_width / 5.0 - 1;
    const int editor_width = s.explorer_visible ? client_width - s.explorer_width : client_width;
    l.explorer_font_size = s.explorer_font_size;
    l.editor = {0, editor_top, editor_width, std::max(0, client_height - editor_top)};
    l.buttons_visible = s.compile_buttons_visible;
    const int width = std::max(button_width, caption_width);
    // The buttons stand 16 pixels in from the editor's right edge, stacked 16 pixels apart. The
    // warnings box sits to their left, and its right edge overlaps theirs by one pixel.
    const int buttons_left = editor_width - 16 - width;
    for (int i = 0; i < 4; ++i)
        l.buttons[static_cast<std::size_t>(i)] = {buttons_left, 4 + 16 * i, width, button_height};
    l.warnings = {buttons_left - width + 1, 4, width, button_height};
    l.explorer_visible = s.explorer_visible;
    l.grid = {editor_width, grid_top, s.explorer_width, std::max(0, client_height - grid_top)};
    for (int k = 0; k < 5; ++k)
        l.tabs[static_cast<std::size_t>(k)] = {
            platform::rounded_int(editor_width + 1 + k * tab_width), tab_top,
            platform::rounded_int(tab_width), tab_height};
    // 100 twips less than the grid: room for its border.
    l.grid_column_width = std::max(0, s.explorer_width - 100 / twips_per_pixel);
    return l;
}

Box compile_status_box(const Box& editor, int width, int height)
{
    return {editor.x + (editor.w - width) / 2, editor.y + editor.h * 3 / 4, width, height};
}

int explorer_fill_rows(int grid_height, int row_height)
{
    if (row_height <= 0) return 0;
    // One row less than the height holds, rounded. A 300-pixel grid with 20-pixel rows gives 14,
    // and a zero or negative row height gives 0.
    return platform::rounded_int(static_cast<double>(grid_height) / row_height - 1);
}

int explorer_wheel_top_row(int top_row, int row_count, int rotation)
{
    // With top row 10 of 12 rows, a turn down gives min(13, 11) = 11 and a turn up gives 7. Any
    // top row below 4 goes back to 1.
    if (rotation < 0) return std::max(1, std::min(top_row + 3, row_count - 1));
    return top_row >= 4 ? top_row - 3 : 1;
}

}   // namespace basicedit
