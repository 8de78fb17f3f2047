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

// The styles of both panes from "marks enabled" (bookmarks or breakpoints), tracking
// on, and the display mode (0-3); none for a display mode outside 0-3.
std::optional<MarksColumnModes> marks_column_modes(bool marks, bool tracking, int display_mode);

// The addresses the breakpoint lines arm. A line that made no code arms the code of
// the next line in source order that did; a line with no code at or after it arms
// nothing. Each armed address lies in the breakpoint's own ORG block, whatever the
// order of the blocks in memory.
std::vector<int> break_addresses(std::span<const int> lines,
                                 std::span<const std::int32_t> line_of_address);

}   // namespace asmedit
