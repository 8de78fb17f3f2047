/*
 * Builds and moves the help panel's list without any widgets. Navigation entries are made from the
 * editor's mark list and quoted line texts. The list's first and first_max keep the visible rows
 * in range. Clicks, wheel steps, colours and tooltips are picked from the panel kind. show must
 * follow any change to entries, because it derives first_max from their count and scroll clamps to
 * it.
 */
#include "editor/help_panel_list.h"

#include "asm/source_text.h"
#include "platform/number_text.h"
#include "platform/plain_text.h"

namespace editor {
namespace {

std::string quoted_entry(std::string_view prefix, std::string_view field, std::string quoted)
{
    // Only quotes longer than 30 characters are cut, keeping their first 30 and adding "  ...": a
    // 45-character line becomes 35 characters.
    if (quoted.size() > 30) quoted = quoted.substr(0, 30) + "  ...";
    std::string out(prefix);
    out += field;
    out += ":   ";
    out += quoted;
    return out;
}

}   // namespace

HelpColourMode help_colour_mode(long stored)
{
    return stored == 2 ? HelpColourMode::grey : HelpColourMode::original;
}

std::string collapsed_line(std::string_view line)
{
    return assembler::collapse_blanks(line);
}

std::string navigation_entry(std::string_view prefix, std::string_view field,
                             std::string_view line_text)
{
    return quoted_entry(prefix, field, collapsed_line(line_text));
}

int navigation_line(std::string_view entry)
{
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return 0;
    std::string_view head = assembler::trim(entry.substr(0, colon));
    const std::size_t blank = head.find_last_of(' ');
    if (blank != std::string_view::npos) head = head.substr(blank + 1);
    return platform::rounded_int(platform::leading_number(head));
}

void HelpPanelList::show(int wanted_lines)
{
    // With 25 entries on 10 lines, first_max is 16, so the last scroll shows entries 16 to 25;
    // when every entry fits, first_max stays 1.
    lines = std::clamp(wanted_lines, 1, 10);
    const int count = static_cast<int>(entries.size());
    first = 1;
    first_max = lines < count ? count - lines + 1 : 1;
}

void HelpPanelList::scroll(int by)
{
    first = std::clamp(first + by, 1, first_max);
}

std::string HelpPanelList::line(int i) const
{
    const std::size_t n = static_cast<std::size_t>(first - 1 + i);
    return n < entries.size() ? entries[n] : std::string();
}

bool help_panel_shows(bool panel_on, HelpPanelKind kind)
{
    return panel_on || kind == HelpPanelKind::navigation;
}

HelpPanelFill navigation_fill(MarkKind kind, std::string_view mark_list,
                              const std::function<std::string(int line)>& line_text,
                              LineQuote quote)
{
    const bool books = kind == MarkKind::bookmarks;
    // Only an empty text counts as no marks: a list holding just its count field still gives a
    // navigation fill, with no entries and one line.
    if (mark_list.empty())
        return HelpPanelFill{{books ? "There are no defined bookmarks in the editor..."
                                    : "There are no defined breakpoints in the editor..."},
                             2,
                             HelpPanelKind::note};
    const std::string prefix = books ? "bookmark line " : "breakpoint line ";
    HelpPanelFill fill;
    fill.mode = HelpPanelKind::navigation;
    const std::vector<std::string> fields = text::split_on(mark_list, ",");
    // Field 0 is the count, not a line.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const int line = platform::rounded_int(platform::leading_number(fields[i]));
        fill.entries.push_back(quoted_entry(prefix, fields[i], quote(line_text(line))));
    }
    const int n = static_cast<int>(fill.entries.size());
    // One spare line follows the entries until they pass nine: 3 marks show on 4 lines, 9 on 10,
    // and 12 on 10 with scrolling.
    fill.lines = n <= 9 ? n + 1 : 10;
    return fill;
}

int help_wheel_step(std::size_t entry_count)
{
    // Integer division sets the step: 9 entries step 1, 25 step 3, and 50 or more step the cap of
    // 5.
    return static_cast<int>(std::min<std::size_t>(entry_count / 10, 4)) + 1;
}

void help_wheel(HelpPanelList& list, int rotation)
{
    if (rotation == 0) return;
    const int step = help_wheel_step(list.entries.size());
    // A negative rotation moves first down the list; scroll clamps it, so a step never passes
    // first_max.
    list.scroll(rotation < 0 ? step : -step);
}

HelpClick help_line_click(HelpPanelKind kind, std::string_view caption)
{
    HelpClick click;
    if (caption.empty()) return click;
    // The caret offset is the caption's full byte length, which leaves the caret just after the
    // inserted text.
    if (kind == HelpPanelKind::choices)
        click.insert = HelpInsert{std::string(caption), caption.size()};
    else if (kind == HelpPanelKind::navigation) click.goto_line = navigation_line(caption);
    return click;
}

HelpColours help_colours(HelpPanelKind kind, HelpColourMode colour_mode)
{
    constexpr HelpColours grey{0xE0E0E0, 0x202020};
    if (colour_mode == HelpColourMode::grey) return grey;
    switch (kind) {
    case HelpPanelKind::choices: return {0x80FF80, 0x404040};
    case HelpPanelKind::definition:
    case HelpPanelKind::navigation: return {0xFF8000, 0x202020};
    case HelpPanelKind::note: return grey;
    }
    return grey;
}

const char* help_tooltip(HelpPanelKind kind)
{
    switch (kind) {
    case HelpPanelKind::choices: return "Click to insert text...";
    case HelpPanelKind::definition: return "Definition from the library...";
    case HelpPanelKind::note: return "Click to close note...";
    case HelpPanelKind::navigation: return "Select line to navigate to...";
    }
    return "";
}

}   // namespace editor
