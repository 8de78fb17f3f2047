#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The help panel's list and the navigation entries both editors show in it.
namespace editor {

// What the panel shows, numbered as its modes: choices after a typed keyword, a
// definition, a note, the bookmark or breakpoint list to navigate by.
enum class HelpPanelKind { choices = 1, definition = 2, note = 3, navigation = 4 };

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

}   // namespace editor
