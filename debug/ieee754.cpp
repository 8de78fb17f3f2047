#include "debug/ieee754.h"

#include "core/hex_text.h"
#include "debug/number_text.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace debug {
namespace {

void fill_texts(Ieee754View& v, double x)
{
    v.number = general_number_text(x, 15, true);
    v.bits = std::string(ieee_legend) + "\r\n";
    v.bytes.clear();
    for (int i = 0; i < 4; ++i) {
        if (i) {
            v.bits += "  ";
            v.bytes += ' ';
        }
        const std::uint32_t byte = v.pattern >> (24 - 8 * i) & 0xFF;
        v.bits += core::bin8(byte);
        v.bytes += core::hex2(byte);
    }
    v.exact = general_number_text(v.value, 15, true);
    if (std::isinf(v.resolution))   // spacing beyond the single range: shown in double
        v.resolution_text =
            general_number_text(std::ldexp(1.0, std::ilogb(std::fabs(x)) - 23), 7, true);
    else v.resolution_text = general_number_text(v.resolution, 7, true);
}

}   // namespace

double read_real_answer(std::string_view text)
{
    const double x = platform::leading_number(text);
    return std::isfinite(x) ? x : 0;
}

Ieee754View ieee754_convert(double x)
{
    Ieee754View v;
    if (x == 0 || !std::isfinite(x)) {
        v.number = v.exact = v.resolution_text = "0";
        v.bits = std::string(ieee_legend) + "\r\n00000000  00000000  00000000  00000000";
        v.bytes = "00 00 00 00";
        if (x == 0 && std::signbit(x)) {   // -0 has a pattern of its own
            v.value = -0.0;
            v.pattern = 0x80000000u;
            fill_texts(v, x);
            v.resolution_text = "0";
        }
        return v;
    }
    const bool negative = x < 0;
    const double a = std::fabs(x);
    int e = std::ilogb(a);   // a = 1.f x 2^e, also for subnormal doubles
    // Below 2^-126 the last kept bit stays at 2^-149 and the pattern is subnormal.
    const int unit = std::max(e, -126) - 23;
    // Worked with a scaled so that the kept bits are the whole part and the rest the
    // fraction below the last of them: no step can underflow.
    const double scaled = std::ldexp(a, -unit);
    double kept = std::floor(scaled);
    const double rest = scaled - kept;
    if (rest == 0) {
        v.resolution = 0;
    } else {
        v.resolution = static_cast<float>(std::ldexp(1.0, unit));
        if (rest > 1 - rest) kept += 1;   // a tie stays truncated
    }
    v.value = std::ldexp(kept, unit);
    std::uint32_t magnitude = static_cast<std::uint32_t>(kept);   // subnormal: the fraction
    if (e >= -126) {
        if (kept == 16777216.0) {   // the carry ran out of all 23 fraction bits
            kept = 8388608.0;
            ++e;
        }
        const int biased = std::clamp(e + 127, 0, 255);
        magnitude = static_cast<std::uint32_t>(biased) << 23
                    | (static_cast<std::uint32_t>(kept) & 0x7FFFFFu);
    }
    if (negative) v.value = -v.value;
    v.pattern = (negative ? 0x80000000u : 0u) | magnitude;
    fill_texts(v, x);
    return v;
}

}   // namespace debug
