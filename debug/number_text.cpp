#include "debug/number_text.h"

#include <cstdio>

namespace debug {

std::string general_number_text(double value, int significant_digits, bool sign_place)
{
    char buf[64];
    // %G already drops trailing zeros and switches to the exponent form when the
    // decimal exponent is below -4 or reaches the number of digits.
    std::snprintf(buf, sizeof buf, "%.*G", significant_digits, value);
    std::string t = buf;
    for (char& c : t)
        if (c == ',') c = '.';   // never a locale's decimal comma
    std::string sign;
    if (!t.empty() && t[0] == '-') {
        sign = "-";
        t.erase(0, 1);
    } else if (sign_place) {
        sign = " ";
    }
    if (t.size() > 1 && t[0] == '0' && t[1] == '.') t.erase(0, 1);
    return sign + t;
}

}   // namespace debug
