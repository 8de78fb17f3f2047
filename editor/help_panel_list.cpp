#include "editor/help_panel_list.h"

#include "asm/source_text.h"
#include "platform/number_text.h"

namespace editor {

std::string navigation_entry(std::string_view prefix, std::string_view field,
                             std::string_view line_text)
{
    std::string t = assembler::collapse_blanks(line_text);
    if (t.size() > 30) t = t.substr(0, 30) + "  ...";
    std::string out(prefix);
    out += field;
    out += ":   ";
    out += t;
    return out;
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

}   // namespace editor
