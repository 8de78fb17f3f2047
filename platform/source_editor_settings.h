#pragma once

#include <QString>
#include <optional>

namespace platform {

// The colouring of a pane's text.
enum class SyntaxLanguage { plain = 0, basic = 1, assembler = 2 };

// What a pane's marks column shows: nothing, the tracking marks (display mode 1 or 2),
// the bookmarks and breakpoints, or all of them.
enum class MarksColumn {
    none = 0,
    tracking_mode_1 = 1,
    tracking_mode_2 = 2,
    marks = 3,
    marks_and_tracking = 4
};

// What an editor pane takes from the editor settings. Colours are red + 256 x green
// + 65536 x blue, as the settings store them. Properties a pane does not receive
// stay empty and keep the control's own value.
struct EditorPaneSettings {
    QString font_name = QStringLiteral("Lucida Console");
    int font_size = 10;
    bool coloring_enabled = true;
    int background_color = 0xFFFFFF;
    int text_color = 0;
    int keyword_color = 0xFA0000;
    int comment_color = 0x008000;
    int error_color = 0x0000FF;
    int line_numbers_background_color = 0xF0F0F0;
    int line_numbers_text_color = 0x808080;
    bool line_numbers_enabled = true;
    int tab_size = 8;
    int scroll_wheel_step = 10;
    int undo_levels = 10;
    // Typing: a finished keyword takes the keyword list's spelling; a finished line
    // (Enter) is coloured again as Format Text colours it.
    bool auto_case = false;
    bool auto_format = false;
    std::optional<int> string_color;
    std::optional<int> keyword_user_color;
    std::optional<int> asm_color;
};

}   // namespace platform
