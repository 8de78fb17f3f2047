#include "asmedit/code_tracking.h"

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

}   // namespace asmedit
