#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {
class SettingsStore;
}   // namespace platform

// Format Code: lays every source line out in label, instruction, argument and
// comment fields. It works on text alone and never changes what assembles: text
// inside quotes and protected lines stay byte for byte.
namespace asmedit {

struct FormatOptions {
    int label_add_colon = 0, label_tabs = 1, label_min_space = 0, label_width = 0;
    int argument_tabs = 0, argument_min_space = 1, argument_width = 0;
    int argument_space_after_comma = 0;
    int comment_spaces_after_semicolon = 2, comment_tabs = 0, comment_start_column = 30;
    int comment_min_space = 3;
};

// The rows of the options dialog: caption, setting name, default, range, tooltip.
struct FormatOptionRow {
    const char* caption;
    const char* setting;
    int default_value;
    int low, high;
    const char* tooltip;
    int FormatOptions::*field;
};
extern const std::array<FormatOptionRow, 12> format_option_rows;

// Read afresh from the store; a missing value is written with its default, and a
// value out of its row's range is taken as the nearest end of the range.
FormatOptions read_format_options(const platform::SettingsStore& store);

// The whole source, its lines split by the one rule (CR LF, a lone LF or a lone CR),
// each laid out anew and keeping its own line end; the same number of lines back.
std::string format_asm_code(std::string_view text, const FormatOptions& o);

// Replaces find by replacement over and over until find no longer occurs.
std::string replace_until_gone(std::string text, std::string_view find,
                               std::string_view replacement);
// True when the character occurs inside "..." or '...'.
bool inside_quotes(std::string_view text, char character);

}   // namespace asmedit
