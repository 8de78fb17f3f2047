#include "basicedit/keyword_assist.h"

#include "platform/number_text.h"
#include "platform/plain_text.h"

#include <algorithm>

namespace basicedit {

namespace {

constexpr const char* save_first = "Note: Maybe you should save your basic program first.";

// Five lines, or ten once the entries do not fit on ten.
int choice_lines(std::size_t entries)
{
    return entries > 10 ? 10 : 5;
}

// The line as the compiler reads it: no NUL, no leading TAB.
std::string quoted_line(std::string line)
{
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    line.erase(0, std::min(line.find_first_not_of('\t'), line.size()));
    if (line.size() > 30) line = line.substr(0, 30) + "  ...";
    return line;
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
        for (const auto* list : {&lists.explorer_procs, &lists.explorer_funcs})
            for (const std::string& e : *list)
                fill.entries.push_back(e.substr(0, e.find(' ')) + "(");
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

bool help_panel_shows(bool show_help_panel, HelpMode mode)
{
    return show_help_panel || mode == HelpMode::navigation;
}

HelpPanelFill help_navigation_fill(MarkKind kind, std::string_view mark_list,
                                   const std::function<std::string(int line)>& line_text)
{
    const bool books = kind == MarkKind::bookmarks;
    if (mark_list.empty())
        return HelpPanelFill{{books ? "There are no defined bookmarks in the editor..."
                                    : "There are no defined breakpoints in the editor..."},
                             2,
                             HelpMode::note};
    const std::string prefix = books ? "bookmark line " : "breakpoint line ";
    HelpPanelFill fill;
    fill.mode = HelpMode::navigation;
    const std::vector<std::string> fields = text::split_on(mark_list, ",");
    // Field 0 is the count, not a line.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const int line = platform::rounded_int(platform::leading_number(fields[i]));
        fill.entries.push_back(prefix + fields[i] + ":   " + quoted_line(line_text(line)));
    }
    const int n = static_cast<int>(fill.entries.size());
    fill.lines = n <= 9 ? n + 1 : 10;
    return fill;
}

int help_wheel_step(std::size_t entry_count)
{
    return static_cast<int>(std::min<std::size_t>(entry_count / 10, 4)) + 1;
}

void help_wheel(editor::HelpPanelList& list, int rotation)
{
    if (rotation == 0) return;
    const int step = help_wheel_step(list.entries.size());
    list.scroll(rotation < 0 ? step : -step);
}

HelpClick help_line_click(HelpMode mode, std::string_view caption)
{
    HelpClick click;
    if (caption.empty()) return click;
    if (mode == HelpMode::choices) click.insert = HelpInsert{std::string(caption), caption.size()};
    else if (mode == HelpMode::navigation) click.goto_line = editor::navigation_line(caption);
    return click;
}

HelpColours help_colours(HelpMode mode, int colour_mode)
{
    constexpr HelpColours grey{0xE0E0E0, 0x202020};
    if (colour_mode == 2) return grey;
    switch (mode) {
    case HelpMode::choices: return {0x80FF80, 0x404040};
    case HelpMode::definition:
    case HelpMode::navigation: return {0xFF8000, 0x202020};
    case HelpMode::note: return grey;
    }
    return grey;
}

const char* help_tooltip(HelpMode mode)
{
    switch (mode) {
    case HelpMode::choices: return "Click to insert text...";
    case HelpMode::definition: return "Definition from the library...";
    case HelpMode::note: return "Click to close note...";
    case HelpMode::navigation: return "Select line to navigate to...";
    }
    return "";
}

std::string assistant_keyword(std::string_view word_at_caret)
{
    return word_at_caret == "define" ? std::string("#define") : std::string(word_at_caret);
}

}   // namespace basicedit
