#pragma once

#include <cstdint>
#include <string_view>

// Number literals of the BASIC and assembler sources, and the IEEE 754
// single-precision pattern of a value. Pure functions: a text that cannot be
// read gives the error value, which lies above every valid result, so a caller
// tells success by `result < error value`.
namespace text {

inline constexpr int literal16_error = 100000;
inline constexpr double literal32_error = 1e10;
inline constexpr double real_error = 1e10;

// Unsigned integer in any notation: decimal (12, D'12', .12), hexadecimal
// (0FFH, $FF, 0xFF, &HFF, &FF, H'FF'), binary (1010B, %1010, 0B1010, B'1010'),
// character ('a', A'a', "a"); letters in either case, one leading "#" allowed.
int parse_literal16(std::string_view text);      // 0..65535 or literal16_error
double parse_literal32(std::string_view text);   // 0..4294967295 or literal32_error

// Plain decimal real ("-007.50", ".5", "3."), at most 10 significant characters.
double parse_real(std::string_view text);        // value or real_error
double parse_real_bits(std::string_view text);   // single pattern of the value or real_error

// Every exponent field is an ordinary exponent here (no subnormals, infinities
// or NaNs); only the pattern 0 is zero. Ties round towards the smaller magnitude.
std::uint32_t single_to_bits(double value);
double bits_to_single(std::uint32_t pattern);

}   // namespace text
