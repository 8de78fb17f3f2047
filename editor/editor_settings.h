#pragma once

#include "platform/source_editor_settings.h"

#include <array>
#include <string>

namespace platform {
class SettingsStore;
}   // namespace platform

// The 35 stored preferences of the editor panes: 21 C settings for the BASIC editors,
// 14 A settings shared by both panes of the assembler editor window. Colours are
// red + 256 x green + 65536 x blue, as stored.
namespace editor {

struct EditorSettings {
    std::string c_font_name;
    int c_font_size = 0;
    bool c_coloring = false;
    int c_back_color = 0, c_text_color = 0, c_keyword_color = 0, c_user_keyword_color = 0,
        c_string_color = 0, c_comment_color = 0, c_asm_color = 0, c_error_color = 0,
        c_linenum_back_color = 0, c_linenum_text_color = 0;
    bool c_line_numbers = false, c_auto_format = false, c_auto_case = false;
    int c_comment_space = 0, c_tab_size = 0, c_separator_width = 0, c_wheel_step = 0,
        c_undo_levels = 0;

    std::string a_font_name;
    int a_font_size = 0;
    bool a_coloring = false;
    int a_back_color = 0, a_text_color = 0, a_keyword_color = 0, a_comment_color = 0,
        a_error_color = 0, a_linenum_back_color = 0, a_linenum_text_color = 0;
    bool a_line_numbers = false;
    int a_tab_size = 0, a_wheel_step = 0, a_undo_levels = 0;

    bool operator==(const EditorSettings&) const = default;
};

// The factory values; nothing is stored.
void editor_settings_defaults(EditorSettings& s);
// Every setting from the store, a missing one written with its stored default.
// Numbers and colours are the leading number of the text, rounded; a truth value
// is true when that number is not 0. Nothing is range-checked.
void editor_settings_load(EditorSettings& s, const platform::SettingsStore& store);
// Every setting as text: names as they are, numbers in decimal, truth as -1 or 0.
void editor_settings_save(const EditorSettings& s, const platform::SettingsStore& store);

// Colour scheme n (1-7) on the colours of one group; any other n changes nothing.
void editor_scheme_c(EditorSettings& s, int n);
void editor_scheme_a(EditorSettings& s, int n);
// The schemes' names as the scheme prompt lists them, 1 to 7.
extern const std::array<const char*, 7> c_scheme_names;
extern const std::array<const char*, 7> a_scheme_names;

// What a pane receives from each group.
platform::EditorPaneSettings a_pane_settings(const EditorSettings& s);
platform::EditorPaneSettings c_pane_settings(const EditorSettings& s);

}   // namespace editor
