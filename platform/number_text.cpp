/*
 * Turns number text typed by the user or kept in settings into doubles, and doubles back into
 * text. leading_number removes every blank first. It then reads either an "&H" or "&O" number
 * through radix_number, or a decimal prefix with an optional E or D exponent, which it passes to
 * text::decimal_value. round_half_even and rounded_int turn a double into a whole number,
 * rounded_int also holding it to int's range. number_text writes a double in fixed form.
 */
#include "platform/number_text.h"

#include "platform/plain_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The text without its blanks, which may stand anywhere, even inside a number.
std::string without_blanks(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (!is_blank(c)) s += c;
    return s;
}

double radix_number(std::string_view s, int radix)
{
    double v = 0;
    for (char c : s) {
        const int d = text::hex_digit_value(c);
        // Reading stops at the first character that is not a digit of this radix, so "&O19" reads
        // 1 and a bare "&H" reads 0.
        if (d < 0 || d >= radix) break;
        v = v * radix + d;
    }
    return v;
}

}   // namespace

double leading_number(std::string_view text)
{
    const std::string s = without_blanks(text);
    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h') return radix_number(std::string_view(s).substr(2), 16);
        if (s[1] == 'O' || s[1] == 'o') return radix_number(std::string_view(s).substr(2), 8);
        // An "&" followed by any other character gives 0 rather than being read as a decimal.
        return 0;
    }
    // Collect the longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    std::string number;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool any_digit = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            number += s[i];
            any_digit = true;
        } else if (s[i] == '.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        // E and D both go on as "e", the only exponent letter the decimal text carries.
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        const std::size_t digits_at = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exponent += s[j++];
        // An exponent letter with no digits after it is dropped, so "2E" reads 2 while "1.5D3"
        // becomes "1.5e3", 1500.
        if (j > digits_at) number += exponent;
    }
    return text::decimal_value(number);
}

double round_half_even(double value)
{
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff > 0.5) return down + 1;
    if (diff < 0.5) return down;
    // Only an even floor has fmod 0, so 2.5 goes to 2 and -2.5 (floor -3, fmod -1) goes to -2.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

int rounded_int(double value)
{
    if (std::isnan(value)) return 0;
    const double r = round_half_even(value);
    if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

std::string number_text(double value)
{
    char buffer[400];   // room for any double in fixed form
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars writes non-finite values as text such as "inf", so those are turned into "0" here.
    if (error != std::errc() || !std::isfinite(value)) return "0";
    std::string s(buffer, end);
    // Negative zero prints as "-0", which is given as "0".
    return s == "-0" ? "0" : s;
}

}   // namespace platform
