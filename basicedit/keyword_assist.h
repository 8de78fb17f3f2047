#pragma once

#include "editor/help_panel_list.h"
#include "basicedit/source_explorer_scan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the BASIC editor's help panel shows and does: the choices offered after a
// typed keyword, its notes, the bookmark and breakpoint navigation list, the
// wheel step and what a click on one of its lines does. The panel keeps its
// entries and scroll place in an editor::HelpPanelList; measuring and placing
// the box is the window's.
//
//   if (auto fill = help_keyword_fill(word, show_help_panel, lists)) show(*fill);
//   help_wheel(list, rotation);   HelpClick c = help_line_click(mode, list.line(i));
namespace basicedit {

using HelpMode = editor::HelpPanelKind;

// Entries and the number of lines to show them on (1-10).
struct HelpPanelFill {
    std::vector<std::string> entries;
    int lines = 1;
    HelpMode mode = HelpMode::choices;
    bool operator==(const HelpPanelFill&) const = default;
};

// The panel after the editor reports a typed keyword: "Dim" offers the five
// types, "#define" and "Define" "RAMEND = ", "Gosub" the subroutines and "Call"
// the procedures and functions of the last scan (or a note that there are none).
// None when the panel stays as it is: another word, or the panel switched off.
std::optional<HelpPanelFill> help_keyword_fill(std::string_view word, bool show_help_panel,
                                               const ExplorerLists& lists);

// Whether a fill of this mode is shown: notes and choices only while "Show Help
// Panel" is on, a navigation list always.
bool help_panel_shows(bool show_help_panel, HelpMode mode);

enum class MarkKind { bookmarks = 1, breakpoints = 2 };

// The navigation list of the editor's marks. mark_list is the editor's list text
// (its first field no line); line_text gives a line of the editor by number.
// Each entry quotes the line as the compiler reads it, without leading TABs, cut
// to 30 characters and "  ..."; no marks give a note on two lines.
HelpPanelFill help_navigation_fill(MarkKind kind, std::string_view mark_list,
                                   const std::function<std::string(int line)>& line_text);

// Entries moved by one wheel event: a tenth of the entries, at most 4, plus 1.
int help_wheel_step(std::size_t entry_count);
// One wheel event over the panel: a turn towards the user (negative rotation)
// shows later entries.
void help_wheel(editor::HelpPanelList& list, int rotation);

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
HelpClick help_line_click(HelpMode mode, std::string_view caption);

// Colours as 0xRRGGBB for the box, every line and both scroll labels; colour_mode
// 2 is the grey set.
struct HelpColours {
    std::uint32_t text = 0;
    std::uint32_t back = 0;
    bool operator==(const HelpColours&) const = default;
};
HelpColours help_colours(HelpMode mode, int colour_mode);
const char* help_tooltip(HelpMode mode);

// The word the reference manual assistant looks up for the word at the caret.
std::string assistant_keyword(std::string_view word_at_caret);

}   // namespace basicedit
