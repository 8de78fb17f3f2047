#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the help panel of an editor window shows and does: its list and scroll
// place, the bookmark and breakpoint navigation list both editors build the same
// way, a click on one of its lines, the wheel step, its colours and tooltips.
// Measuring and placing the box is the window's.
//
//   HelpPanelFill f = navigation_fill(MarkKind::bookmarks, list, line_text, quote);
//   help_wheel(list, rotation);   HelpClick c = help_line_click(kind, list.line(i));
namespace editor {

// What the panel shows, numbered as its modes: choices after a typed keyword, a
// definition, a note, the bookmark or breakpoint list to navigate by.
enum class HelpPanelKind { choices = 1, definition = 2, note = 3, navigation = 4 };

// The panel's colour set: the stored setting 2 is grey, any other value the
// original colours.
enum class HelpColourMode { original = 1, grey = 2 };
HelpColourMode help_colour_mode(long stored);

// The help panel's list: which entries its lines show and whether "<" and ">" show.
struct HelpPanelList {
    std::vector<std::string> entries;
    int first = 1;
    int first_max = 1;
    int lines = 1;

    void show(int wanted_lines);     // limited to 1-10, the first entry first
    void scroll(int by);             // moves the first entry, held to 1..first_max
    std::string line(int i) const;   // line i (0-based): an entry or "" past the end
    bool more_above() const { return first > 1; }
    bool more_below() const { return first < first_max; }
};

// Entries and the number of lines to show them on (1-10).
struct HelpPanelFill {
    std::vector<std::string> entries;
    int lines = 1;
    HelpPanelKind mode = HelpPanelKind::choices;
    bool operator==(const HelpPanelFill&) const = default;
};

// Whether a fill of this kind is shown: notes and choices only while the panel
// is switched on, a navigation list always.
bool help_panel_shows(bool panel_on, HelpPanelKind kind);

// How an editor quotes a marked line in the navigation list, before the cut to
// 30 characters.
using LineQuote = std::string (*)(std::string_view line);
// The assembler's quote: blanks and TABs collapsed to one blank, trimmed.
std::string collapsed_line(std::string_view line);

// One line of the navigation list: prefix, the field's text, ":   ", the line's
// text with blanks collapsed and cut to 30 characters plus "  ..." when longer.
std::string navigation_entry(std::string_view prefix, std::string_view field,
                             std::string_view line_text);
// The line number a navigation line names (the last word before its first ":"), 0
// for none.
int navigation_line(std::string_view entry);

enum class MarkKind { bookmarks = 1, breakpoints = 2 };

// The navigation list of the editor's marks. mark_list is the editor's list text
// (its first field no line); line_text gives a line of the editor by number, which
// `quote` turns into the text quoted, cut to 30 characters and "  ...". The list
// shows on one line more than it has entries, up to ten; no marks give a note on
// two lines.
HelpPanelFill navigation_fill(MarkKind kind, std::string_view mark_list,
                              const std::function<std::string(int line)>& line_text,
                              LineQuote quote);

// Entries moved by one wheel event: a tenth of the entries, at most 4, plus 1.
int help_wheel_step(std::size_t entry_count);
// One wheel event over the panel: a turn towards the user (negative rotation)
// shows later entries.
void help_wheel(HelpPanelList& list, int rotation);

// A click on a panel line: a choice is inserted at the caret, which then stands
// caret_offset bytes further; a navigation line goes to its line. The panel
// closes in every case.
struct HelpInsert {
    std::string text;
    std::size_t caret_offset = 0;
    bool operator==(const HelpInsert&) const = default;
};
struct HelpClick {
    std::optional<HelpInsert> insert;
    int goto_line = 0;   // 0: none
    bool operator==(const HelpClick&) const = default;
};
HelpClick help_line_click(HelpPanelKind kind, std::string_view caption);

// Colours as 0xRRGGBB for the box, every line and both scroll labels.
struct HelpColours {
    std::uint32_t text = 0;
    std::uint32_t back = 0;
    bool operator==(const HelpColours&) const = default;
};
HelpColours help_colours(HelpPanelKind kind, HelpColourMode colour_mode);
const char* help_tooltip(HelpPanelKind kind);

}   // namespace editor
