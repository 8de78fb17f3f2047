#pragma once

#include <string>
#include <string_view>

// The text rules of both BASIC editor windows: their caption and the start a new
// line takes from the line before it.
namespace basicedit {

// Both windows name their file in the caption after this prefix.
inline constexpr std::string_view caption_prefix = "BASIC Compiler - ";
inline constexpr std::string_view untitled_caption = "BASIC Compiler - UNTITLED";
inline constexpr std::string_view basic_extension = ".bas";

// What Enter puts at the start of the new line: "ASM:" after a line that begins
// with it (in that case), else the TABs the line before begins with.
std::string new_line_text(std::string_view previous_line);

}   // namespace basicedit
