#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The single-precision representation the conversion tool shows for a number:
// truncated to 24 significant bits (fewer below 2^-126, where the pattern is
// subnormal), then rounded to nearest with a tie kept truncated (not rounded to
// even); -0 has the sign bit alone; no infinity or not-a-number forms.
namespace debug {

inline constexpr std::string_view ieee_legend = "SEEEEEEE  EMMMMMMM  MMMMMMMM  MMMMMMMM";

struct Ieee754View {
    std::uint32_t pattern = 0;
    double value = 0;       // what the pattern stands for exactly
    float resolution = 0;   // spacing of singles at that magnitude; 0 when exact
    // The five boxes of the window.
    std::string number, bits, bytes, exact, resolution_text;
};

// The typed answer as a number: a leading number, anything else 0.
double read_real_answer(std::string_view text);

Ieee754View ieee754_convert(double x);

}   // namespace debug
