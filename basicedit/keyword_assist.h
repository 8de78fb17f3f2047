#pragma once

#include "editor/help_panel_list.h"
#include "basicedit/source_explorer_scan.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the BASIC editor's help panel offers beyond the shared panel: the choices
// after a typed keyword, its notes, the way a marked line is quoted in the
// navigation list, and the word the reference manual assistant looks up.
//
//   if (auto fill = help_keyword_fill(word, show_help_panel, lists)) show(*fill);
namespace basicedit {

using HelpMode = editor::HelpPanelKind;
using editor::help_colours;
using editor::help_line_click;
using editor::help_panel_shows;
using editor::help_tooltip;
using editor::help_wheel;
using editor::help_wheel_step;
using editor::HelpClick;
using editor::HelpColourMode;
using editor::HelpColours;
using editor::HelpInsert;
using editor::HelpPanelFill;
using editor::MarkKind;

// The panel after the editor reports a typed keyword: "Dim" offers the five
// types, "#define" and "Define" "RAMEND = ", "Gosub" the subroutines and "Call"
// the procedures and functions of the last scan (or a note that there are none).
// None when the panel stays as it is: another word, or the panel switched off.
std::optional<HelpPanelFill> help_keyword_fill(std::string_view word, bool show_help_panel,
                                               const ExplorerLists& lists);

// The navigation list of the editor's marks, each line quoted as the compiler
// reads it (editor::navigation_fill).
HelpPanelFill help_navigation_fill(MarkKind kind, std::string_view mark_list,
                                   const std::function<std::string(int line)>& line_text);

// The word the reference manual assistant looks up for the word at the caret.
std::string assistant_keyword(std::string_view word_at_caret);

}   // namespace basicedit
