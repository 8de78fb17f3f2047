#pragma once

// A model of the library's Single arithmetic, written from its rules: 32-bit
// mantissas with 8 guard bits, alignment and products that drop the bits below
// them, rounding half away from zero on the guard byte, an exponent field of 0 as
// zero in results. Used as the bit-exact reference of the routines.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace single_model {

struct Unpacked {
    bool negative = false;
    std::uint8_t exponent = 0;    // biased, 0 to 255
    std::uint32_t mantissa = 0;   // leading one in bit 31, guard byte in bits 7-0
};

struct Result {
    std::uint32_t bits = 0;
    int error = 0;   // 0: the error word is not written
};

inline Unpacked unpack(std::uint32_t p)
{
    return {(p >> 31) != 0, static_cast<std::uint8_t>(p >> 23), 0x80000000u | (p & 0x7FFFFF) << 8};
}

// Normalise, round and pack. A result whose exponent is 0 on entry or runs down to 0
// before the leading one is found is +0.
inline std::uint32_t pack(Unpacked u)
{
    std::uint8_t c = u.exponent;
    std::uint32_t m = u.mantissa;
    if (c == 0) return 0;
    while ((m & 0x80000000u) == 0) {
        if (c == 0) return 0;
        --c;
        m <<= 1;
    }
    std::uint32_t m24 = m >> 8;
    if ((m & 0xFF) >= 0x80) ++m24;
    if (m24 == 0x1000000) {   // all ones rounded up: the next power of two
        c = static_cast<std::uint8_t>(c + 1);
        m24 = 0;
    }
    return (u.negative ? 0x80000000u : 0) | std::uint32_t{c} << 23 | (m24 & 0x7FFFFF);
}

inline std::uint32_t shift_right(std::uint32_t m, unsigned n)
{
    return n >= 32 ? 0 : m >> n;
}

// The aligned sum or difference of left and right, before packing.
inline Unpacked add_unpacked(std::uint32_t left, std::uint32_t right)
{
    Unpacked l = unpack(left), r = unpack(right);
    Unpacked* active = &l;
    Unpacked* other = &r;
    if (r.exponent > l.exponent) {
        l.mantissa = shift_right(l.mantissa, r.exponent - l.exponent);
        l.exponent = r.exponent;
    } else if (l.exponent > r.exponent) {
        r.mantissa = shift_right(r.mantissa, l.exponent - r.exponent);
        r.exponent = l.exponent;
        active = &r;
        other = &l;
    }
    if (l.negative == r.negative) {
        const std::uint64_t sum = std::uint64_t{active->mantissa} + other->mantissa;
        Unpacked out = *active;
        out.mantissa = static_cast<std::uint32_t>(sum);
        if (sum >> 32) {
            const std::uint32_t old_top = out.mantissa >> 24;
            out.mantissa = out.mantissa >> 1 | 0x80000000u;
            // Only the sum of two zeros (exponent 0, bare leading ones) stays at 0.
            if ((old_top | out.exponent | (out.mantissa & 0xFFFFFF)) != 0)
                out.exponent = static_cast<std::uint8_t>(out.exponent + 1);
        }
        return out;
    }
    // The larger mantissa minus the smaller, with the larger one's sign.
    const Unpacked& big = active->mantissa > other->mantissa ? *active : *other;
    const Unpacked& small = active->mantissa > other->mantissa ? *other : *active;
    Unpacked out = big;
    out.mantissa = big.mantissa - small.mantissa;
    return out;
}

inline Result add(std::uint32_t left, std::uint32_t right)
{
    return {pack(add_unpacked(left, right)), 0};
}

inline Result subtract(std::uint32_t left, std::uint32_t right)
{
    return add(left, right ^ 0x80000000u);
}

inline Result multiply(std::uint32_t left, std::uint32_t right)
{
    const Unpacked l = unpack(left), r = unpack(right);
    if (l.exponent == 0 || r.exponent == 0) return {0, 0};
    const bool negative = l.negative != r.negative;
    // The unbiased exponents summed in 8 bits, a field of 255 reading as -128.
    const auto a = static_cast<std::uint8_t>(l.exponent - 127);
    const auto b = static_cast<std::uint8_t>(r.exponent - 127);
    const int sum = static_cast<std::int8_t>(a) + static_cast<std::int8_t>(b);
    if (sum < -128 || sum > 127) {
        if (a + b > 255)   // both negative: underflow
            return {0, 2};
        return {(negative ? 0x80000000u : 0) | 0x7FFFFFFF, 2};
    }
    // The accumulator starts from the low words of both mantissas.
    const std::uint64_t start = std::uint64_t{r.mantissa & 0xFFFF} << 16 | (l.mantissa & 0xFFFF);
    const std::uint64_t product = std::uint64_t{l.mantissa} * r.mantissa + start;
    Unpacked out{negative, static_cast<std::uint8_t>(sum + 128),
                 static_cast<std::uint32_t>(product >> 32)};
    return {pack(out), 0};
}

// Restoring division; a remainder with its top bit set halves the divisor instead
// of doubling.
inline std::uint32_t divide_mantissas(std::uint32_t dividend, std::uint32_t divisor)
{
    std::uint32_t rem = dividend, quotient = 0;
    for (int step = 0; step < 32; ++step) {
        const bool bit = rem >= divisor;
        if (bit) rem -= divisor;
        quotient = quotient << 1 | (bit ? 1 : 0);
        if (rem & 0x80000000u) divisor >>= 1;
        else rem <<= 1;
    }
    return quotient;
}

// `unmended` gives the result of the first form, whose exponent difference of -128
// wrapped to the biased exponent 0FFH.
inline Result divide(std::uint32_t left, std::uint32_t right, bool unmended = false)
{
    const Unpacked l = unpack(left), r = unpack(right);
    if (l.exponent == 0) return {0, 0};
    if (r.exponent == 0) return {0, 1};
    const auto a = static_cast<std::uint8_t>(l.exponent - 127);
    const auto c = static_cast<std::uint8_t>(r.exponent - 127);
    const int diff = static_cast<std::int8_t>(a) - static_cast<std::int8_t>(c);
    if (diff < -128 || diff > 127 || (diff == -128 && !unmended)) return {0, 2};
    Unpacked out{l.negative != r.negative, static_cast<std::uint8_t>(diff + 127),
                 divide_mantissas(l.mantissa, r.mantissa)};
    return {pack(out), 0};
}

// The order the comparison gives: -1 less (S), 0 equal (Z), 1 greater. Zero only
// for a difference that is exactly zero, otherwise the difference's sign.
inline int compare(std::uint32_t left, std::uint32_t right)
{
    Unpacked d = add_unpacked(left, right ^ 0x80000000u);
    const int sign_answer = d.negative ? -1 : 1;
    if (d.exponent != 0) {
        while ((d.mantissa & 0x80000000u) == 0 && d.exponent != 0) {
            --d.exponent;
            d.mantissa <<= 1;
        }
        if (d.mantissa & 0x80000000u) return sign_answer;
    }
    return (d.mantissa & 0x7FFFFFFF) == 0 ? 0 : sign_answer;
}

// The first form of the ordering comparison: the flags of the packed difference's
// top byte.
inline int compare_unmended(std::uint32_t left, std::uint32_t right)
{
    const std::uint32_t p = pack(add_unpacked(left, right ^ 0x80000000u));
    if ((p >> 24) == 0) return 0;
    return (p >> 31) ? -1 : 1;
}

// Equality after -0 (and any exponent field 0 with the sign set) is made +0.
inline bool equal(std::uint32_t left, std::uint32_t right)
{
    auto norm = [](std::uint32_t p) { return (p & 0x7F800000u) == 0 ? p & 0x7FFFFFFF : p; };
    return norm(left) == norm(right);
}

inline bool equal_unmended(std::uint32_t left, std::uint32_t right)
{
    auto norm = [](std::uint32_t p) { return (p >> 24) == 0x80 ? p & 0x7FFFFFFF : p; };
    return norm(left) == norm(right);
}

// The value a pattern stands for in the comparison: the two zeros are 0, every
// other pattern (1 + fraction) x 2^(exponent - 127), exponent fields 0 and 255 alike.
inline double value(std::uint32_t p)
{
    if ((p & 0x7FFFFFFF) == 0) return 0.0;
    const double m = 1.0 + static_cast<double>(p & 0x7FFFFF) / 8388608.0;
    const double v = std::ldexp(m, static_cast<int>((p >> 23) & 0xFF) - 127);
    return (p >> 31) ? -v : v;
}

inline std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

inline float to_float(std::uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

}   // namespace single_model
