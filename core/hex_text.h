#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between numbers and upper-case hexadecimal or binary text. The
// writers and the parsers agree character for character: what one writes the
// other reads back, and nothing else is accepted.
namespace core {

std::string hex2(std::int64_t v);       // two digits of the low byte: 256 -> "00", -1 -> "FF"
std::string hex4(std::int64_t v);       // four digits of the low word
std::string hex4_0x(std::int64_t v);    // "0x" + hex4
std::string asm_hex2(std::int64_t v);   // hex2 with a "0" before a leading A-F: 160 -> "0A0"
std::string asm_hex4(std::int64_t v);   // hex4 with the same rule
std::string hex8(double x);             // eight digits of a whole number 0..4294967295
std::string bin8(std::int64_t v);       // bits 7..0 of v

// Exactly 2, 4 or 8 upper-case hex digits, or 16 or 32 binary digits; -1 otherwise.
int hex2_value(std::string_view t);
int hex4_value(std::string_view t);
double hex8_value(std::string_view t);
int bin16_value(std::string_view t);
double bin32_value(std::string_view t);

// Intel HEX records. The checksum is two upper-case digits: the two's
// complement of the low byte of the sum of the digit pairs of `text`; a pair
// that is not two upper-case digits counts as -1, an odd last character is
// ignored. A data record ":LLAAAA00<data>CC" holds `count` bytes (1 to 255)
// from `data`, loaded at `address`; each record ends in CR LF.
std::string hex_checksum(std::string_view text);
std::string intel_hex_record(std::int64_t address, const std::uint8_t* data, int count);
inline constexpr std::string_view intel_hex_end_record = ":00000001FF\r\n";

// 2^n for n = 0..23, 0 for any other n. Callers only ask for 0..15, so the
// out-of-range case is a programming error rather than something to show.
int power_of_two(int n);

}   // namespace core
