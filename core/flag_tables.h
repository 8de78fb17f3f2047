#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "core/machine.h"

// Flag bits that depend on a result byte alone, computed at compile time. The
// single-flag helpers of flags.h are the reference these tables are tested against.
namespace core {

constexpr std::array<std::uint8_t, 256> make_sz53()
{
    std::array<std::uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v)
        t[v] =
            static_cast<std::uint8_t>((v & (flag::s | flag::y | flag::x)) | (v == 0 ? flag::z : 0));
    return t;
}

constexpr std::array<std::uint8_t, 256> make_szxyp()
{
    std::array<std::uint8_t, 256> t = make_sz53();
    for (unsigned v = 0; v < 256; ++v)
        t[v] = static_cast<std::uint8_t>(t[v] | (std::popcount(v) % 2 == 0 ? flag::pv : 0));
    return t;
}

inline constexpr auto sz53 = make_sz53();     // S, Z, Y and X of a byte
inline constexpr auto szxyp = make_szxyp();   // the same and P/V as its parity

}   // namespace core
