#pragma once

#include "platform/source_editor_settings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the assembler editor decides about its marks: the marks column styles of its
// panes and the addresses its source breakpoints arm.
namespace asmedit {

struct MarksColumnModes {
    platform::MarksColumn source = platform::MarksColumn::none;
    platform::MarksColumn listing = platform::MarksColumn::none;
    bool operator==(const MarksColumnModes&) const = default;
};

// How tracking shows while the marks are off: mode 1 or 2 of the marks column, in the
// source pane alone or in the listing pane too. The setting holds 0-3 in this order.
enum class TrackingDisplay { mode_1_source, mode_1_listing, mode_2_source, mode_2_listing };
// The stored setting's display; none outside 0-3.
std::optional<TrackingDisplay> tracking_display(long stored);

// The styles of both panes from "marks enabled" (bookmarks or breakpoints), tracking
// on, and the display; none when the display is needed and there is none.
std::optional<MarksColumnModes> marks_column_modes(bool marks, bool tracking,
                                                   std::optional<TrackingDisplay> display);

// The addresses the breakpoint lines arm. A line that made no code arms the code of
// the next line in source order that did; a line with no code at or after it arms
// nothing. Each armed address lies in the breakpoint's own ORG block, whatever the
// order of the blocks in memory.
std::vector<int> break_addresses(std::span<const int> lines,
                                 std::span<const std::int32_t> line_of_address);

}   // namespace asmedit
