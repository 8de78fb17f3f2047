#include "platform/number_literals.h"

#include "platform/plain_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace text {
namespace {

enum class Radix { hex, binary, decimal };

struct Limits {
    std::size_t hex_digits;
    std::size_t binary_digits;
    std::size_t decimal_digits;
    double max_value;
};

constexpr Limits limits16{4, 16, 5, 65535.0};
constexpr Limits limits32{8, 32, 10, 4294967295.0};

bool starts(std::string_view t, std::string_view p)
{
    return t.substr(0, p.size()) == p;
}

bool ends(std::string_view t, std::string_view s)
{
    return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}

// A form matches by its prefix and suffix; both must fit, so a lone "'" is no empty quote.
bool quoted(std::string_view t, std::string_view open, std::string_view close)
{
    return t.size() >= open.size() + close.size() && starts(t, open) && ends(t, close);
}

std::string_view between(std::string_view t, std::size_t open, std::size_t close)
{
    return t.substr(open, t.size() - open - close);
}

// Leading zeros go while more than one character remains.
std::string_view drop_zeros(std::string_view d)
{
    while (d.size() > 1 && d[0] == '0') d.remove_prefix(1);
    return d;
}

// The value of one digit in the radix, -1 when it is none of its digits.
int digit_value(char c, Radix radix)
{
    switch (radix) {
    case Radix::hex: return hex_digit_value(c);
    case Radix::binary: return c == '0' || c == '1' ? c - '0' : -1;
    case Radix::decimal: return is_digit(c) ? c - '0' : -1;
    }
    return -1;
}

double digit_group_value(std::string_view digits, Radix radix, const Limits& lim)
{
    const double fail = -1;
    if (digits.empty()) return fail;
    digits = drop_zeros(digits);
    const std::size_t most = radix == Radix::hex      ? lim.hex_digits
                             : radix == Radix::binary ? lim.binary_digits
                                                      : lim.decimal_digits;
    const int base = radix == Radix::hex ? 16 : radix == Radix::binary ? 2 : 10;
    if (digits.size() > most) return fail;
    double v = 0;
    for (char c : digits) {
        const int d = digit_value(c, radix);
        if (d < 0) return fail;
        v = v * base + d;
    }
    return v <= lim.max_value ? v : fail;
}

// Notations 4 to 16 of the literal table: hexadecimal, binary and decimal forms,
// the first form that matches deciding. `u` is upper case.
double numeric_value(std::string_view u, const Limits& lim)
{
    struct Form {
        const char* prefix;
        const char* suffix;
        Radix radix;
    };
    static constexpr Form forms[] = {
        {"H'", "'", Radix::hex},    {"0X", "", Radix::hex},      {"$", "", Radix::hex},
        {"", "H", Radix::hex},      {"&H", "", Radix::hex},      {"&", "", Radix::hex},
        {"B'", "'", Radix::binary}, {"%", "", Radix::binary},    {"0B", "", Radix::binary},
        {"", "B", Radix::binary},   {"D'", "'", Radix::decimal}, {".", "", Radix::decimal},
        {"", "", Radix::decimal},
    };
    for (const Form& f : forms) {
        const std::string_view pre = f.prefix, suf = f.suffix;
        if (!quoted(u, pre, suf)) continue;
        return digit_group_value(between(u, pre.size(), suf.size()), f.radix, lim);
    }
    return -1;
}

// Character forms 'c', A'c' and "c": exactly one byte between the delimiters.
int character_value(std::string_view t, bool& matched)
{
    const std::string u = to_upper(t);
    std::string_view inner;
    matched = true;
    if (quoted(t, "'", "'")) inner = between(t, 1, 1);
    else if (quoted(u, "A'", "'")) inner = between(t, 2, 1);
    else if (quoted(t, "\"", "\"")) inner = between(t, 1, 1);
    else {
        matched = false;
        return -1;
    }
    return inner.size() == 1 ? static_cast<unsigned char>(inner[0]) : -1;
}

std::string_view drop_hash(std::string_view t)
{
    if (!t.empty() && t[0] == '#') t.remove_prefix(1);
    return t;
}

// The two texts the compiler reads most, decided without the table: plain
// digits (only the decimal form fits them) and a name (a letter first, no
// quote, no H or B suffix: no form fits it). False when neither.
bool quick_value(std::string_view t, const Limits& lim, double& value)
{
    if (t.empty()) return false;
    const char first = t[0];
    if (first >= '0' && first <= '9') {
        for (char c : t)
            if (c < '0' || c > '9') return false;
        value = digit_group_value(t, Radix::decimal, lim);
        return true;
    }
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    const char last = ascii_upper(t.back());
    if (!letter || last == 'H' || last == 'B' || t.find('\'') != std::string_view::npos)
        return false;
    value = -1;
    return true;
}

}   // namespace

int parse_literal16(std::string_view text)
{
    text = drop_hash(text);
    if (double v = 0; quick_value(text, limits16, v))
        return v < 0 ? literal16_error : static_cast<int>(v);
    bool matched = false;
    const int c = character_value(text, matched);
    if (matched) return c < 0 ? literal16_error : c;
    const double v = numeric_value(to_upper(text), limits16);
    return v < 0 ? literal16_error : static_cast<int>(v);
}

double parse_literal32(std::string_view text)
{
    text = drop_hash(text);
    const int small = parse_literal16(text);
    if (small < literal16_error) return small;
    if (double v = 0; quick_value(text, limits32, v)) return v < 0 ? literal32_error : v;
    const double v = numeric_value(to_upper(text), limits32);
    return v < 0 ? literal32_error : v;
}

double parse_real(std::string_view text)
{
    std::string t(text);
    bool negative = false;
    if (!t.empty() && t[0] == '-') {
        negative = true;
        t.erase(0, 1);
    }
    while (t.size() > 1 && t[0] == '0') t.erase(0, 1);
    while (t.find('.') != std::string::npos && t.size() > 1 && t.back() == '0') t.pop_back();
    if (t == ".") t = "0";
    if (!t.empty() && t.back() == '.') t.pop_back();
    if (t.size() > 10 || t.empty()) return real_error;
    // What remains must be canonical: digits, at most one point, and the
    // normalisation above already removed the zeros a canonical text lacks.
    int points = 0;
    for (char c : t) {
        if (c == '.') ++points;
        else if (c < '0' || c > '9') return real_error;
    }
    if (points > 1) return real_error;
    // from_chars reads "." whatever LC_NUMERIC the application set up says.
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return negative ? -v : v;
}

double parse_real_bits(std::string_view text)
{
    const double v = parse_real(text);
    return v == real_error ? real_error : single_to_bits(v);
}

std::uint32_t single_to_bits(double value)
{
    if (value == 0 || std::isnan(value)) return 0;
    const std::uint32_t sign = value < 0 ? 0x80000000u : 0;
    if (std::isinf(value)) return sign | 0x7FFFFFFFu;
    const double m = std::fabs(value);
    int x = 0;
    std::frexp(m, &x);   // m = f * 2^x with 0.5 <= f < 1
    int e = x - 1;
    const double q = std::ldexp(m, 23 - e);   // in [2^23, 2^24), exact
    double mant = std::floor(q);
    if (q - mant > 0.5)   // an exact tie keeps the truncated value
        mant += 1;
    if (mant >= 16777216.0) {
        mant = 8388608.0;
        ++e;
    }
    const int biased = e + 127;
    // Magnitudes without an encoding: too small reads as zero, too large as the
    // largest pattern of that sign.
    if (biased < 0) return 0;
    if (biased > 255) return sign | 0x7FFFFFFFu;
    const auto fraction = static_cast<std::uint32_t>(mant) & 0x7FFFFFu;
    return sign | (static_cast<std::uint32_t>(biased) << 23) | fraction;
}

double bits_to_single(std::uint32_t pattern)
{
    if (pattern == 0) return 0;
    const int biased = static_cast<int>((pattern >> 23) & 0xFF);
    const double fraction = static_cast<double>(pattern & 0x7FFFFFu);
    const double v = std::ldexp(1.0 + fraction / 8388608.0, biased - 127);
    return (pattern & 0x80000000u) ? -v : v;
}

}   // namespace text
