#pragma once

#include <string>
#include <string_view>

// Numbers kept as text in settings and typed by the user.
namespace platform {

// The leading number of a text: blanks, tabs and line feeds are skipped
// wherever they stand; then a sign, digits with at most one "." and an
// exponent (E or D), or "&H" with hexadecimal or "&O" with octal digits.
// Reading stops at the first character that does not fit; no number gives 0.
double leading_number(std::string_view text);

// The nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double round_half_even(double value);

// round_half_even held to the range of int (0 for no number), so that a typed or
// hand-edited "1e20" gives the nearest int rather than an undefined conversion.
int rounded_int(double value);

// The shortest decimal text that reads back as `value`: no blanks, "." as the point.
std::string number_text(double value);

}   // namespace platform
