/*
 * Formats integers as fixed-width uppercase hex or binary text, parses such text back, and builds
 * Intel HEX data records with their checksum. Formatting keeps only the low digits, so a value
 * wider than the field is cut. Each parser first checks the exact length and returns -1 for a
 * wrong length or a bad digit. The wider parsers split the text into halves and reuse the narrower
 * ones.
 */
#include "core/hex_text.h"

#include <cmath>

namespace core {
namespace {

constexpr char digits[] = "0123456789ABCDEF";

// Lowercase letters are rejected, so "ff" parses as -1.
int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fills digits from the right, shifting out 4 bits for each one, so higher digits are dropped:
// 0x1234 with count 2 gives "34".
std::string hex_low(std::uint32_t v, int count)
{
    std::string s(static_cast<std::size_t>(count), '0');
    for (int i = count - 1; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 0xF];
    return s;
}

// A leading letter gets a 0 so assemblers read the text as a number: "FF" becomes "0FF". The text
// is never empty because hex2 and hex4 always produce 2 or 4 digits.
std::string with_leading_zero(std::string s)
{
    if (s[0] > '9') s.insert(s.begin(), '0');
    return s;
}

}   // namespace

// Negative values take the form of their 32-bit two's complement, so the low
// digits are those of the value modulo 2^32.
std::string hex2(std::int64_t v)
{
    return hex_low(static_cast<std::uint32_t>(v), 2);
}
std::string hex4(std::int64_t v)
{
    return hex_low(static_cast<std::uint32_t>(v), 4);
}
std::string hex4_0x(std::int64_t v)
{
    return "0x" + hex4(v);
}
std::string asm_hex2(std::int64_t v)
{
    return with_leading_zero(hex2(v));
}
std::string asm_hex4(std::int64_t v)
{
    return with_leading_zero(hex4(v));
}

// Splits the value into two 16-bit halves: 0x12345678 gives high 0x1234 and low 0x5678, printed
// one after the other.
std::string hex8(double x)
{
    const double high = std::floor(x / 65536.0);
    const double low = std::floor(x - high * 65536.0);
    return hex4(static_cast<std::int64_t>(high)) + hex4(static_cast<std::int64_t>(low));
}

std::string bin8(std::int64_t v)
{
    std::string s(8, '0');
    for (int bit = 7; bit >= 0; --bit)
        if (v & (1 << bit)) s[static_cast<std::size_t>(7 - bit)] = '1';
    return s;
}

int hex2_value(std::string_view t)
{
    if (t.size() != 2) return -1;
    const int hi = hex_digit_value(t[0]);
    const int lo = hex_digit_value(t[1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

int hex4_value(std::string_view t)
{
    if (t.size() != 4) return -1;
    const int a = hex2_value(t.substr(0, 2));
    const int b = hex2_value(t.substr(2, 2));
    return a < 0 || b < 0 ? -1 : a * 256 + b;
}

// Returns a double because eight digits can exceed an int.
double hex8_value(std::string_view t)
{
    if (t.size() != 8) return -1;
    const int a = hex4_value(t.substr(0, 4));
    const int b = hex4_value(t.substr(4, 4));
    return a < 0 || b < 0 ? -1 : a * 65536.0 + b;
}

int bin16_value(std::string_view t)
{
    if (t.size() != 16) return -1;
    for (char c : t)
        if (c != '0' && c != '1') return -1;
    int v = 0;
    for (int p = 0; p < 16; ++p)
        if (t[static_cast<std::size_t>(p)] == '1') v += power_of_two(15 - p);
    return v;
}

double bin32_value(std::string_view t)
{
    if (t.size() != 32) return -1;
    const int a = bin16_value(t.substr(0, 16));
    const int b = bin16_value(t.substr(16, 16));
    return a < 0 || b < 0 ? -1 : a * 65536.0 + b;
}

// The cast to unsigned turns a negative n into a large value, so any n outside 0..23 gives 0.
int power_of_two(int n)
{
    return static_cast<unsigned>(n) <= 23u ? 1 << n : 0;
}

// Adds the text two digits at a time and returns the two's complement of the low byte of the sum:
// bytes 01 00 00 00 AB sum to 0xAC, and 256 - 172 = 84 gives "54". A trailing odd digit is
// ignored.
std::string hex_checksum(std::string_view text)
{
    long sum = 0;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) sum += hex2_value(text.substr(i, 2));
    const long low = ((sum % 256) + 256) % 256;
    return hex2((256 - low) % 256);
}

// A record holds the count, the low 16 bits of the address, type 00, the data and the checksum,
// ended by CR LF.
std::string intel_hex_record(std::int64_t address, const std::uint8_t* data, int count)
{
    std::string body = hex2(count) + hex4(address) + "00";
    body.reserve(body.size() + 2 * static_cast<std::size_t>(count) + 4);
    for (int k = 0; k < count; ++k) body += hex2(data[k]);
    return ':' + body + hex_checksum(body) + "\r\n";
}

}   // namespace core
