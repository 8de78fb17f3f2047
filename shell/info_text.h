#pragma once

#include <string>

namespace shell {

// The clock frequency as shown to the user: the shortest form with at most
// seven significant digits, always with a point, then "MHz" (4 -> "4.0MHz").
std::string clock_text(float clock_mhz);

// The text of the About box, lines ended by CR LF.
std::string about_text();

}   // namespace shell
