#pragma once

#include <cstdint>

// Memory, stack and R as the executors reach them, on the step's Machine or a
// batch's local copy: every address wraps at 16 bits.
namespace core {

template <class M>
[[gnu::always_inline]] inline std::uint8_t read_byte(const M& m, unsigned address)
{
    return m.memory[static_cast<std::uint16_t>(address)];
}

template <class M>
[[gnu::always_inline]] inline void write_byte(M& m, unsigned address, unsigned value)
{
    m.memory[static_cast<std::uint16_t>(address)] = static_cast<std::uint8_t>(value);
}

template <class M>
[[gnu::always_inline]] inline std::uint16_t read_word(const M& m, unsigned address)
{
    return static_cast<std::uint16_t>(read_byte(m, address) | read_byte(m, address + 1) << 8);
}

// Low byte at address, high byte at address + 1 (wrapped).
template <class M>
[[gnu::always_inline]] inline void write_word(M& m, unsigned address, unsigned value)
{
    write_byte(m, address, value & 0xFF);
    write_byte(m, address + 1, (value >> 8) & 0xFF);
}

// High byte first, at the higher address; the value is taken modulo 10000h.
template <class M>
[[gnu::always_inline]] inline void push_word(M& m, unsigned value)
{
    m.reg_sp = static_cast<std::uint16_t>(m.reg_sp - 1);
    m.memory[m.reg_sp] = static_cast<std::uint8_t>(value >> 8);
    m.reg_sp = static_cast<std::uint16_t>(m.reg_sp - 1);
    m.memory[m.reg_sp] = static_cast<std::uint8_t>(value);
}

template <class M>
[[gnu::always_inline]] inline std::uint16_t pop_word(M& m)
{
    const unsigned low = m.memory[m.reg_sp];
    m.reg_sp = static_cast<std::uint16_t>(m.reg_sp + 1);
    const unsigned high = m.memory[m.reg_sp];
    m.reg_sp = static_cast<std::uint16_t>(m.reg_sp + 1);
    return static_cast<std::uint16_t>(low | high << 8);
}

// The low 7 bits count opcode fetches and wrap; bit 7 stays.
template <class M>
[[gnu::always_inline]] inline void increment_r(M& m)
{
    m.reg_r = static_cast<std::uint8_t>((m.reg_r & 0x80) | ((m.reg_r + 1) & 0x7F));
}

template <class M>
[[gnu::always_inline]] inline void decrement_r(M& m)
{
    m.reg_r = static_cast<std::uint8_t>((m.reg_r & 0x80) | ((m.reg_r - 1) & 0x7F));
}

// R as LD A,R reads it and LD R,A writes it.
template <class M>
[[gnu::always_inline]] inline std::uint8_t read_r(const M& m)
{
    return m.reg_r;
}

template <class M>
[[gnu::always_inline]] inline void write_r(M& m, std::uint8_t value)
{
    m.reg_r = value;
}

// A deferred EI taking effect.
template <class M>
[[gnu::always_inline]] inline void apply_ei(M& m)
{
    m.iff1 = true;
    m.iff2 = true;
    m.int_button_enabled = true;
}

}   // namespace core
