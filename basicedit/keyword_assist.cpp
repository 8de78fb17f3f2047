/*
 * Builds the BASIC editor's help panel content. help_keyword_fill maps a just-typed keyword to a
 * fixed choice list, or to the subroutines, procedures and functions from the explorer lists of
 * the last scan. help_navigation_fill hands the mark list to editor::navigation_fill with
 * compiler_line as the way each line is quoted. assistant_keyword maps the caret word to the word
 * the manual is searched for. No state is kept between calls.
 */
#include "basicedit/keyword_assist.h"
#include "basicedit/basic_source_rules.h"

#include <algorithm>

namespace basicedit {

namespace {

constexpr const char* save_first = "Note: Maybe you should save your basic program first.";

// Five lines, or ten once the entries do not fit on ten.
int choice_lines(std::size_t entries)
{
    // For example, 11 entries give 10 lines, while exactly 10 entries give 5.
    return entries > 10 ? 10 : 5;
}

}   // namespace

std::optional<HelpPanelFill> help_keyword_fill(std::string_view word, bool show_help_panel,
                                               const ExplorerLists& lists)
{
    if (!show_help_panel) return std::nullopt;
    if (word == "Dim")
        return HelpPanelFill{{" As Boolean", " As Short", " As Integer", " As Long", " As Single"},
                             6,
                             HelpMode::choices};
    if (word == "#define" || word == "Define")
        return HelpPanelFill{{"RAMEND = "}, 10, HelpMode::choices};
    if (word == "Gosub") {
        if (lists.explorer_subs.empty())
            return HelpPanelFill{
                {"There are no defined subroutines in the code...", save_first}, 3, HelpMode::note};
        return HelpPanelFill{lists.explorer_subs, choice_lines(lists.explorer_subs.size()),
                             HelpMode::choices};
    }
    if (word == "Call") {
        HelpPanelFill fill;
        // Procedures come before functions; each entry is cut at its first blank and given a "(",
        // so the procedure entry "P   (a, b)" is offered as "P(".
        for (const auto* list : {&lists.explorer_procs, &lists.explorer_funcs})
            for (const std::string& e : *list)
                fill.entries.push_back(e.substr(0, e.find(' ')) + "(");
        // The note replaces the list only when both the procedure and function lists are empty.
        if (fill.entries.empty())
            return HelpPanelFill{
                {"There are no declared procedures (or functions) in the code...", save_first},
                3,
                HelpMode::note};
        fill.lines = choice_lines(fill.entries.size());
        return fill;
    }
    return std::nullopt;
}

HelpPanelFill help_navigation_fill(MarkKind kind, std::string_view mark_list,
                                   const std::function<std::string(int line)>& line_text)
{
    return editor::navigation_fill(kind, mark_list, line_text, compiler_line);
}

std::string assistant_keyword(std::string_view word_at_caret)
{
    // Only the lower-case "define" becomes "#define"; any other word, an empty one included, is
    // returned unchanged.
    return word_at_caret == "define" ? std::string("#define") : std::string(word_at_caret);
}

}   // namespace basicedit
