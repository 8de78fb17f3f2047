/*
 * Lays assembler source lines out in label, instruction, argument and comment fields.
 * format_asm_code splits the text into lines and hands each one to format_line. format_line finds
 * the comment on a copy whose strings assembler::blank_strings has blanked, and collapses blanks
 * outside strings through string_mask and collapse_outside_strings. It then splits the code into
 * fields and pads them with tabs or blanks, tracking the column reached. read_format_options fills
 * a FormatOptions through the member pointers of format_option_rows.
 */
#include "asmedit/source_formatter.h"

#include "asm/protected_lines.h"
#include "asm/source_text.h"
#include "platform/plain_text.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <vector>

namespace asmedit {

// Every default here matches the member initialiser in FormatOptions, so a change to one should be
// made to both.
const std::array<FormatOptionRow, 12> format_option_rows = {{
    {"Label Add Colon", "Assembler Format Code - Label Add Colon", 0, 0, 1,
     "Option to auto-add colon sign to all the labels", &FormatOptions::label_add_colon},
    {"Label Tabs", "Assembler Format Code - Label Tabs", 1, 0, 4,
     "Defines the number of tabs inserted between label and instruction",
     &FormatOptions::label_tabs},
    {"Label Min Space", "Assembler Format Code - Label Min Space", 0, 0, 8,
     "Used if Label Tabs = 0; Auto set to at least 1; Minimal space between label and "
     "instruction",
     &FormatOptions::label_min_space},
    {"Label Width", "Assembler Format Code - Label Width", 0, 0, 20,
     "Used if Label Tabs = 0; Defines the width of label field in terms of characters",
     &FormatOptions::label_width},
    {"Argument Tabs", "Assembler Format Code - Argument Tabs", 0, 0, 4,
     "Defines the number of tabs inserted between instruction and argument",
     &FormatOptions::argument_tabs},
    {"Argument Min Space", "Assembler Format Code - Argument Min Space", 1, 0, 8,
     "Used if Argument Tabs = 0; Auto set to at least 1; Minimal space between instruction "
     "and argument",
     &FormatOptions::argument_min_space},
    {"Argument Width", "Assembler Format Code - Argument Width", 0, 0, 8,
     "Used if Argument Tabs = 0; Defines the width of instruction field in terms of "
     "characters",
     &FormatOptions::argument_width},
    {"Argument Space After Comma", "Assembler Format Code - Argument Space After Comma", 0, 0, 1,
     "In case of multiple arguments, option to auto-add space after all comma characters",
     &FormatOptions::argument_space_after_comma},
    {"Comment Spaces After Semicolon", "Assembler Format Code - Comment Spaces After Semicolon", 2,
     0, 8, "Defines the number of spaces inserted between semicolon sign and comment text",
     &FormatOptions::comment_spaces_after_semicolon},
    {"Comment Tabs", "Assembler Format Code - Comment Tabs", 0, 0, 4,
     "Defines the number of tabs inserted between instruction and comment",
     &FormatOptions::comment_tabs},
    {"Comment Start Column", "Assembler Format Code - Comment Start Column", 30, 0, 80,
     "Used if Comment Tabs = 0; Defines the comment position in terms of characters from the "
     "left margin",
     &FormatOptions::comment_start_column},
    {"Comment Min Space", "Assembler Format Code - Comment Min Space", 3, 0, 8,
     "Used if Comment Tabs = 0; Auto set to at least 1; Minimal space between instruction and "
     "comment",
     &FormatOptions::comment_min_space},
}};

FormatOptions read_format_options(const platform::SettingsStore& store)
{
    // Each of the twelve rows writes its own field, so every field is overwritten from the store.
    FormatOptions o;
    // A value edited by hand outside its range would ask for billions of blanks.
    for (const FormatOptionRow& r : format_option_rows)
        o.*r.field = std::clamp(store.get_setting_long(r.setting, r.default_value), r.low, r.high);
    return o;
}

std::string replace_until_gone(std::string text, std::string_view find,
                               std::string_view replacement)
{
    // An empty find would match at every position and the loop would never end.
    if (find.empty()) return text;
    // Each search starts again from the beginning, so the result is processed again: "    " with "
    // " to " " ends as " ". The replacement must not contain find, or the loop does not end.
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find))
        text.replace(at, find.size(), replacement);
    return text;
}

bool inside_quotes(std::string_view text, char character)
{
    // A quote of one kind inside a string of the other kind is plain text. For ',' the text
    // `"a,b"` gives true and `a,"b"` gives false.
    bool in_double = false, in_single = false;
    for (char c : text) {
        if (c == '"' && !in_single) in_double = !in_double;
        else if (c == '\'' && !in_double) in_single = !in_single;
        else if (c == character && (in_double || in_single)) return true;
    }
    return false;
}

namespace {

// Which blanks and tabs of a code field stand inside a string, by the assembler's
// own rule for strings (an apostrophe after AF opens none).
std::vector<bool> string_mask(std::string_view code)
{
    // Turning blanks and tabs into 'x' first means that a blank in blanked can only be a place
    // that blank_strings cleared inside a string. blanked is read at every index of code, so
    // blank_strings must keep the length.
    std::string probe(code);
    for (char& c : probe)
        if (c == ' ' || c == '\t') c = 'x';   // so that only a blanked place is blank
    const std::string blanked = assembler::blank_strings(probe);
    std::vector<bool> mask(code.size(), false);
    for (std::size_t i = 0; i < code.size(); ++i) mask[i] = blanked[i] == ' ';
    return mask;
}

// Tabs to blanks, runs of blanks to one and trailing blanks cut, outside strings only.
std::string collapse_outside_strings(std::string_view code)
{
    const std::vector<bool> in = string_mask(code);
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (!in[i] && c == '\t') c = ' ';
        // An outside blank right after a string place is kept even when out ends in the string's
        // own blank, so the string's text stays whole. Further blanks of that run are then
        // dropped.
        if (!in[i] && c == ' ' && !out.empty() && out.back() == ' ' && (i == 0 || !in[i - 1]))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ' && !in[code.size() - 1]) out.pop_back();
    return out;
}

int next_tab_stop(int column)
{
    // Stops fall every 8 columns: 0 gives 8, 7 gives 8 and 8 gives 16.
    return (column / 8 + 1) * 8;
}

std::string format_line(std::string_view raw, const FormatOptions& o)
{
    if (raw.substr(0, assembler::protected_prefix.size()) == assembler::protected_prefix)
        return std::string(raw);   // scrambled text: every byte counts
    // The comment is found in the line as typed, so a ";" in a string is no comment.
    const std::string blanked = assembler::blank_strings(raw);
    // With no ';' outside a string, semi is npos and the whole line is code.
    const std::size_t semi = blanked.find(';');
    std::string code = collapse_outside_strings(raw.substr(0, std::min(semi, raw.size())));
    std::string comment;
    if (semi != std::string::npos) {
        // Tabs and then doubled blanks are folded, and the ends are trimmed: "  a\t\tb " becomes
        // "a b". Quotes in a comment are not protected.
        std::string text = replace_until_gone(std::string(raw.substr(semi + 1)), "\t", " ");
        text = replace_until_gone(std::move(text), "  ", " ");
        const std::size_t start = text.find_first_not_of(' ');
        text = start == std::string::npos ? std::string() : text.substr(start);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // Even an empty comment becomes ";" followed by the blanks, so it is non-empty and still
        // takes a comment field.
        comment = ";" + std::string(std::max(0, o.comment_spaces_after_semicolon), ' ') + text;
    }

    std::string label, rest;
    // A code field starting with a character has a label up to the first blank. One starting with
    // a blank has no label, and that single blank left by collapsing is dropped.
    if (!code.empty() && code[0] != ' ') {
        const std::size_t b = code.find(' ');
        label = code.substr(0, b);
        rest = b == std::string::npos ? std::string() : code.substr(b + 1);
    } else if (!code.empty()) {
        rest = code.substr(1);
    }
    std::string instruction = rest, arguments;
    // "LD A,5" gives instruction "LD" and arguments "A,5". Everything after the first blank,
    // including later blanks, stays in arguments.
    if (const std::size_t b = rest.find(' '); b != std::string::npos) {
        instruction = rest.substr(0, b);
        arguments = rest.substr(b + 1);
    }
    // A comma inside a string anywhere in the arguments leaves every comma alone.
    if (!arguments.empty() && !inside_quotes(arguments, ',')) {
        if (o.argument_space_after_comma == 1) {
            std::string spaced;
            // Each comma gets a blank, and collapsing merges it with any blank already there, so
            // "A,B" and "A, B" both give "A, B".
            for (char c : arguments) spaced += c == ',' ? std::string(", ") : std::string(1, c);
            arguments = collapse_outside_strings(spaced);
        } else {
            arguments = replace_until_gone(std::move(arguments), ", ", ",");
        }
    }
    // A colon is added only when a label exists and does not already end in one.
    if (o.label_add_colon == 1 && !label.empty() && label.back() != ':') label += ':';

    int column = 0;
    // A label alone on its line gets no padding. A line holding only a comment is padded here too,
    // so its comment moves into the comment field.
    if (!instruction.empty() || !comment.empty()) {
        // column follows the tab stops: a 9-character label with 2 tabs reaches 16 and then 24.
        if (o.label_tabs > 0) {
            column = static_cast<int>(label.size());
            for (int i = 0; i < o.label_tabs; ++i) column = next_tab_stop(column);
            label.append(static_cast<std::size_t>(o.label_tabs), '\t');
        } else {
            // With label_width 8 and label "X:", 6 blanks follow. A label as wide as the field or
            // wider still gets s blanks, and s is at least 1.
            const int s = std::max(o.label_min_space, 1);
            const int pad = std::max(o.label_width - static_cast<int>(label.size()), s);
            label.append(static_cast<std::size_t>(pad), ' ');
            column = static_cast<int>(label.size());
        }
    }
    if (!arguments.empty()) {
        if (o.argument_tabs > 0) {
            // column goes on counting where the code ends, with tabs taken to their stops of 8, so
            // that the comment can be placed.
            column += static_cast<int>(instruction.size());
            for (int i = 0; i < o.argument_tabs; ++i) column = next_tab_stop(column);
            column += static_cast<int>(arguments.size());
            instruction += std::string(static_cast<std::size_t>(o.argument_tabs), '\t') + arguments;
        } else {
            const int s = std::max(o.argument_min_space, 1);
            const int pad = std::max(o.argument_width - static_cast<int>(instruction.size()), s);
            instruction += std::string(static_cast<std::size_t>(pad), ' ') + arguments;
            // instruction now holds its padding and the arguments, so column reaches the end of
            // the code.
            column += static_cast<int>(instruction.size());
        }
    } else {
        column += static_cast<int>(instruction.size());
    }
    std::string line = label + instruction;
    if (!comment.empty()) {
        // Tabs before the comment ignore the column reached.
        if (o.comment_tabs > 0) {
            line.append(static_cast<std::size_t>(o.comment_tabs), '\t');
        } else {
            const int s = std::max(o.comment_min_space, 1);
            // With comment_start_column 30 and code ending at column 12, 18 blanks follow. Code
            // ending at column 40 gets max(-10, s), that is s blanks, and s is at least 1.
            line.append(static_cast<std::size_t>(std::max(o.comment_start_column - column, s)),
                        ' ');
        }
        line += comment;
    }
    return line;
}

}   // namespace

std::string format_asm_code(std::string_view text, const FormatOptions& o)
{
    // Lines by the one rule, each keeping its own line end.
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text::line_end(text, start);
        const std::size_t next = end + text::line_end_length(text, end);
        out += format_line(text.substr(start, end - start), o);
        out.append(text.substr(end, next - end));
        // Only the last line has no line end, so the loop stops after it. A text ending in a line
        // end gets a final empty line, which formats to empty, so the line count is kept.
        if (next == end) return out;
        start = next;
    }
}

}   // namespace asmedit
