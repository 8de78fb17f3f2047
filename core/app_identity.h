#pragma once

#include <string_view>

// The product's title and version, shown in every box and written into generated files.
namespace core {

inline constexpr std::string_view app_title = "Z80 Corvantis";
inline constexpr std::string_view app_version = "11.673";

}   // namespace core
