/*
 * Turns the editor's marks and tracking settings into the marks column styles of the source and
 * listing panes, and maps breakpoint source lines to code addresses. tracking_display checks the
 * stored display number, and its result feeds marks_column_modes.
 */
#include "asmedit/code_tracking.h"

#include <algorithm>
#include <map>

namespace asmedit {

std::optional<TrackingDisplay> tracking_display(long stored)
{
    if (stored < 0 || stored > 3) return std::nullopt;
    return static_cast<TrackingDisplay>(stored);
}

std::optional<MarksColumnModes> marks_column_modes(bool marks, bool tracking,
                                                   std::optional<TrackingDisplay> display)
{
    using C = platform::MarksColumn;
    // With marks on, the display setting is ignored, and tracking adds mode 2 to the listing pane.
    if (marks)
        return tracking ? MarksColumnModes{C::marks_and_tracking, C::tracking_mode_2}
                        : MarksColumnModes{C::marks, C::none};
    if (!tracking) return MarksColumnModes{C::none, C::none};
    if (!display) return std::nullopt;
    switch (*display) {
    case TrackingDisplay::mode_1_source: return MarksColumnModes{C::tracking_mode_1, C::none};
    case TrackingDisplay::mode_1_listing:
        return MarksColumnModes{C::tracking_mode_1, C::tracking_mode_1};
    case TrackingDisplay::mode_2_source: return MarksColumnModes{C::tracking_mode_2, C::none};
    case TrackingDisplay::mode_2_listing:
        return MarksColumnModes{C::tracking_mode_2, C::tracking_mode_2};
    }
    return std::nullopt;
}

std::vector<int> break_addresses(std::span<const int> lines,
                                 std::span<const std::int32_t> line_of_address)
{
    // Each source line with code, and the lowest address of its code.
    std::map<int, int> address_of_line;
    // Address a belongs to source line line_of_address[a]; entries of zero or below mean no line,
    // and try_emplace keeps each line's first, lowest address.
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
