#pragma once

#include <cstdint>

#include "core/memory_access.h"
#include "core/machine.h"

// Register operands by their three-bit code: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A.
// Code 6, the memory operand, is handled by each caller.
namespace core {

template <class M>
[[gnu::always_inline]] inline std::uint8_t& reg8(M& m, unsigned code)
{
    switch (code & 7) {
    case 0: return m.reg_b;
    case 1: return m.reg_c;
    case 2: return m.reg_d;
    case 3: return m.reg_e;
    case 4: return m.reg_h;
    case 5: return m.reg_l;
    default: return m.reg_a;
    }
}

// The same with the code known at compile time, for the fully expanded blocks.
template <unsigned code, class M>
[[gnu::always_inline]] inline std::uint8_t& reg8(M& m)
{
    static_assert(code != 6 && code < 8);
    if constexpr (code == 0) return m.reg_b;
    else if constexpr (code == 1) return m.reg_c;
    else if constexpr (code == 2) return m.reg_d;
    else if constexpr (code == 3) return m.reg_e;
    else if constexpr (code == 4) return m.reg_h;
    else if constexpr (code == 5) return m.reg_l;
    else return m.reg_a;
}

// Condition codes: NZ, Z, NC, C, PO, PE, P, M.
template <class M>
[[gnu::always_inline]] inline bool condition(const M& m, unsigned cc)
{
    static constexpr std::uint8_t bit[4] = {flag::z, flag::c, flag::pv, flag::s};
    return ((m.f & bit[(cc >> 1) & 3]) != 0) == ((cc & 1) != 0);
}

}   // namespace core
