#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the assembler editor decides about its marks: the marks column styles of its
// panes, the addresses its source breakpoints arm, and the help panel's lists.
namespace asmedit {

struct MarksColumnModes {
    int source = 0;
    int listing = 0;
    bool operator==(const MarksColumnModes&) const = default;
};

// The styles of both panes from "marks enabled" (bookmarks or breakpoints), tracking
// on, and the display mode (0-3); none for a display mode outside 0-3.
std::optional<MarksColumnModes> marks_column_modes(bool marks, bool tracking, int display_mode);

// The addresses the breakpoint lines arm. A line that made no code arms the code of
// the next line in source order that did; a line with no code at or after it arms
// nothing. Each armed address lies in the breakpoint's own ORG block, whatever the
// order of the blocks in memory.
std::vector<int> break_addresses(std::span<const int> lines,
                                 std::span<const std::int32_t> line_of_address);

// One line of the navigation list: prefix, the field's text, ":   ", the line's
// text with blanks collapsed and cut to 30 characters plus "  ..." when longer.
std::string navigation_entry(std::string_view prefix, std::string_view field,
                             std::string_view line_text);
// The line number a navigation line names (the last word before its first ":"), 0
// for none.
int navigation_line(std::string_view entry);

// The help panel's list: which entries its lines show and whether "<" and ">" show.
struct HelpPanelList {
    std::vector<std::string> entries;
    int first = 1;
    int first_max = 1;
    int lines = 1;

    void show(int wanted_lines);   // limited to 1-10, the first entry first
    void scroll(int by);           // moves the first entry, held to 1..first_max
    // Entries one wheel notch moves: min(4, entries / 10) + 1.
    int wheel_step() const { return std::min(4, static_cast<int>(entries.size()) / 10) + 1; }
    std::string line(int i) const;   // line i (0-based): an entry or "" past the end
    bool more_above() const { return first > 1; }
    bool more_below() const { return first < first_max; }
};

}   // namespace asmedit
