#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the assembler, the compiler and the shell. Case
// changes touch the ASCII letters only, whatever the process locale, so that
// a byte of a Latin-1 source never changes and "I" always meets "i".
namespace text {

constexpr char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
// 0 to 15 for a hexadecimal digit in either case, -1 for any other character.
constexpr int hex_digit_value(char c)
{
    return is_digit(c)                                      ? c - '0'
           : ascii_upper(c) >= 'A' && ascii_upper(c) <= 'F' ? ascii_upper(c) - 'A' + 10
                                                            : -1;
}

std::string to_upper(std::string_view t);
std::string to_lower(std::string_view t);
bool equals_ignore_case(std::string_view a, std::string_view b);
// Position of the first case-insensitive occurrence at or after from, npos when none.
std::size_t find_ignore_case(std::string_view text, std::string_view part, std::size_t from = 0);

// Without the blanks (spaces only) at either end.
std::string_view trim(std::string_view t);

// The parts between the separators: "a,,b" on "," gives "a", "", "b"; an empty
// text gives one empty part.
std::vector<std::string> split_on(std::string_view text, std::string_view separator);

// The value of a decimal text of the form [sign] digits [. digits] [e|E [sign]
// digits], read locale-free ("." is the point whatever the process locale). A
// value beyond the range of double gives an infinity of its sign, one too
// small for it a zero: which of the two is decided by the value, not by the
// sign of the exponent. A text not of that form gives 0.
double decimal_value(std::string_view t);

}   // namespace text
