#pragma once

#include <string>

// Numbers written the way the debugging tools show them: the general decimal form
// with a limited number of significant digits, "." as the point whatever the
// locale, no zero before the point of a value below 1 (".5"), and "E", a sign and
// at least two digits for very large and very small magnitudes.
namespace debug {

// `sign_place` puts a blank in front of a value that is not negative, as the
// conversion tool's boxes do.
std::string general_number_text(double value, int significant_digits, bool sign_place);

}   // namespace debug
