#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The 46 colour themes and the numbers by which every window names their colours.
// A colour is 0xRRGGBB. The numbers are fixed (9 and 10 are not used): windows
// paint a control with a pair, the lower number its background and the higher
// its text; colour 0 is a window's background and stands alone.
namespace look {

using Rgb = std::uint32_t;

enum class ThemeColor : std::uint8_t {
    back = 0,
    frame_back = 1,
    frame_fore = 2,   // frames, their titles and what they group
    option_back = 3,
    option_fore = 4,   // the selected entry of a pick list
    control_back = 5,
    control_fore = 6,   // check boxes and name labels
    value_back = 7,
    value_fore = 8,   // value displays and entry fields
    marker_back = 11,
    marker_fore = 12,   // highlighted items
    pointer_back = 13,
    pointer_fore = 14,   // special markers
    title_back = 15,
    title_fore = 16,   // titles and captions of dialogs
};

inline constexpr std::size_t theme_color_count = 15;

// The place of a colour in a theme row: 0-8, then 11-16 without the gap.
constexpr std::size_t theme_column(ThemeColor c)
{
    const auto n = static_cast<std::size_t>(c);
    return n <= 8 ? n : n - 2;
}

struct Theme {
    std::string_view name;
    std::array<Rgb, theme_color_count> colors;   // colours 0-8 and 11-16

    constexpr Rgb color(ThemeColor c) const { return colors[theme_column(c)]; }
};

inline constexpr std::size_t theme_count = 46;

// In the order the theme dialog shows them, two a row, left column first.
extern const std::array<Theme, theme_count> themes;

inline constexpr std::string_view default_theme_name = "Original Lite";

// Exact comparison, case and blanks significant; none for an unknown name.
const Theme* find_theme(std::string_view name);

// How well text of one colour stands out on the other: 1 (not at all) to 21
// (black on white), by the colours' relative luminance, as accessibility
// guidelines measure it.
double contrast_ratio(Rgb a, Rgb b);

// Below this, text is hard to make out on its background.
inline constexpr double readable_contrast = 3.0;

}   // namespace look
