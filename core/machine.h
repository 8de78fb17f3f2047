#pragma once

#include <array>
#include <cstdint>

namespace core {

// The state of the simulated Z80. One plain value: the program owns one, tests
// make their own, and every subsystem reaches it through the program context.
struct Machine {
    std::array<std::uint8_t, 0x10000> memory{};   // 64 KB address space
    std::array<std::uint8_t, 0x100> io_ports{};   // last value seen on each port
};

}  // namespace core
