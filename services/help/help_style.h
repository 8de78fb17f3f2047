#pragma once

#include "services/help/help_text.h"

#include <array>
#include <string_view>

// How the styles of a help line look, in the viewer and in every copy of it.
namespace services {

struct StyleRgb {
    int red = 0, green = 0, blue = 0;
};

// Plain lines keep the text's own colour; black stands for it here.
constexpr StyleRgb style_colour(LineStyle s)
{
    switch (s) {
    case LineStyle::topic: return {0, 0, 200};
    case LineStyle::subtopic: return {0, 0, 230};
    case LineStyle::code: return {0, 150, 200};
    case LineStyle::highlight: return {0, 150, 0};
    case LineStyle::term: return {100, 0, 200};
    case LineStyle::plain: break;
    }
    return {0, 0, 0};
}

// Code lines: a fixed-pitch font, indented.
inline constexpr std::string_view code_font = "Lucida Console";
inline constexpr int code_indent_twips = 200;
inline constexpr std::array<int, 5> tab_stops_twips = {400, 600, 800, 1000, 1200};

}   // namespace services
