#pragma once

#include <array>

namespace platform {
class SettingsStore;
}   // namespace platform

// Where the BASIC compiler window puts its parts for a client size: the editor, the
// compile buttons and the warnings box over its top right corner, the source
// explorer's grid and five tabs at the right; and the least outer size. Sizes are
// pixels, the least size twips as the window's settings keep sizes.
//
//   BasicEditorLayout l = basic_editor_layout(w, h, read_layout_settings(store));
namespace basicedit {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};

// The four settings the layout reads again at every resize: the commands that
// change them only store the new value and lay the window out.
struct BasicLayoutSettings {
    bool explorer_visible = true;          // "Source Explorer Visible" 1
    int explorer_width = 150;              // "Source Explorer Width Pixels"
    int explorer_font_size = 7;            // "Source Explorer Font Size"
    bool compile_buttons_visible = true;   // "Compile Buttons Visible" 1
};
BasicLayoutSettings read_layout_settings(const platform::SettingsStore& store);

struct BasicEditorLayout {
    Box editor;
    bool buttons_visible = false;
    std::array<Box, 4> buttons;   // "Compile", "Compile & A", "Compile & AL", "Assembler"
    Box warnings;                 // placed whether or not it is shown
    bool explorer_visible = false;
    Box grid;
    std::array<Box, 5> tabs;   // "Var", "Sym", "Sub", "Proc", "Func"
    int grid_column_width = 0;
    int explorer_font_size = 7;
    int min_width_twips = 0;   // outer: 10000 with the explorer shown, else 5000
    int min_height_twips = 6000;
    bool operator==(const BasicEditorLayout&) const = default;
};

// `caption_width`: the widest caption of the compile buttons and the warnings box in
// their font, frame included; the boxes grow to hold it (never below their 73 pixels),
// their right edges staying where they are.
BasicEditorLayout basic_editor_layout(int client_width, int client_height,
                                      const BasicLayoutSettings& s, int caption_width = 0);

// Where the compile progress box of `width` x `height` stands over the editor:
// across its middle, its top at three quarters of the editor's height.
Box compile_status_box(const Box& editor, int width, int height);

// The grid rows that fill its height (a short list is followed by empty rows).
int explorer_fill_rows(int grid_height, int row_height);

// The explorer grid's new top row after one wheel event: three rows on, down for a
// turn towards the user (negative rotation), never before row 1 or past the last.
int explorer_wheel_top_row(int top_row, int row_count, int rotation);

}   // namespace basicedit
