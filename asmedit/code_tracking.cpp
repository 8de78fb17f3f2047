#include "asmedit/code_tracking.h"

#include "asm/source_text.h"
#include "platform/number_text.h"

#include <algorithm>
#include <map>

namespace asmedit {

std::optional<MarksColumnModes> marks_column_modes(bool marks, bool tracking, int display_mode)
{
    if (marks) return tracking ? MarksColumnModes{4, 2} : MarksColumnModes{3, 0};
    if (!tracking) return MarksColumnModes{0, 0};
    switch (display_mode) {
    case 0: return MarksColumnModes{1, 0};
    case 1: return MarksColumnModes{1, 1};
    case 2: return MarksColumnModes{2, 0};
    case 3: return MarksColumnModes{2, 2};
    default: return std::nullopt;
    }
}

std::vector<int> break_addresses(std::span<const int> lines,
                                 std::span<const std::int32_t> line_of_address)
{
    // Each source line with code, and the lowest address of its code.
    std::map<int, int> address_of_line;
    for (std::size_t a = 0; a < line_of_address.size(); ++a)
        if (line_of_address[a] > 0)
            address_of_line.try_emplace(line_of_address[a], static_cast<int>(a));
    std::vector<int> out;
    for (int line : lines) {
        const auto it = address_of_line.lower_bound(line);
        if (it != address_of_line.end()) out.push_back(it->second);
    }
    return out;
}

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

}   // namespace asmedit
