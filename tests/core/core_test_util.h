#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/execute.h"
#include "core/machine.h"

// A machine on the heap (it holds 64 KB) with a program placed at an address.
namespace core_test {

inline std::unique_ptr<core::Machine> machine_with(std::initializer_list<int> program,
                                                   std::uint16_t at = 0x1000)
{
    auto m = std::make_unique<core::Machine>();
    std::uint16_t address = at;
    for (int b : program) m->memory[address++] = static_cast<std::uint8_t>(b);
    m->reg_pc = at;
    m->reg_sp = 0x8000;
    return m;
}

// The documented flags S, Z, H, P/V, N, C of F.
inline std::uint8_t documented_flags(const core::Machine& m)
{
    return static_cast<std::uint8_t>(m.f & ~(core::flag::x | core::flag::y));
}

}   // namespace core_test
