#pragma once

#include <cstdint>

#include "core/flag_tables.h"
#include "core/machine.h"

// The arithmetic and logic operations of the executors. Each computes all of its
// flags at once from the tables; X and Y reach F only while opt_unofficial is on.
namespace core {

// Stores a whole new F; X and Y keep their old bits unless unofficial is on.
template <class M>
[[gnu::always_inline]] inline void store_flags(M& m, unsigned value)
{
    const unsigned keep = m.opt_unofficial != 0 ? 0u : unsigned(flag::x | flag::y);
    m.f = static_cast<std::uint8_t>((value & ~keep) | (m.f & keep));
}

// Rotates and shifts: C from the bit moved out; S, Z, P/V, X, Y from the result.
template <class M>
[[gnu::always_inline]] inline std::uint8_t shift_result(M& m, unsigned r, unsigned carry)
{
    r &= 0xFF;
    store_flags(m, szxyp[r] | carry);
    return static_cast<std::uint8_t>(r);
}

template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_rlc(M& m, unsigned v)
{
    return shift_result(m, v << 1 | v >> 7, v >> 7);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_rrc(M& m, unsigned v)
{
    return shift_result(m, v >> 1 | v << 7, v & 1);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_rl(M& m, unsigned v)
{
    return shift_result(m, v << 1 | (m.f & flag::c), v >> 7);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_rr(M& m, unsigned v)
{
    return shift_result(m, v >> 1 | (m.f & flag::c) << 7, v & 1);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_sla(M& m, unsigned v)
{
    return shift_result(m, v << 1, v >> 7);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_sra(M& m, unsigned v)
{
    return shift_result(m, v >> 1 | (v & 0x80), v & 1);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_sll(M& m, unsigned v)
{
    return shift_result(m, v << 1 | 1, v >> 7);
}
template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_srl(M& m, unsigned v)
{
    return shift_result(m, v >> 1, v & 1);
}

// S, X and Y from the tested bit alone (bt); P/V equals Z.
template <class M>
[[gnu::always_inline]] inline void alu_bit(M& m, unsigned v, unsigned n)
{
    store_flags(m, szxyp[v & (1u << n)] | flag::h | (m.f & flag::c));
}

[[gnu::always_inline]] inline std::uint8_t alu_set(unsigned v, unsigned n)
{
    return static_cast<std::uint8_t>(v | 1u << n);
}
[[gnu::always_inline]] inline std::uint8_t alu_res(unsigned v, unsigned n)
{
    return static_cast<std::uint8_t>(v & ~(1u << n));
}

template <class M>
[[gnu::always_inline]] inline void add_with(M& m, unsigned v, unsigned carry)
{
    const unsigned a = m.reg_a, r = a + v + carry;
    store_flags(m, sz53[r & 0xFF] | ((a ^ v ^ r) & flag::h)   // H from bit 4
                       | (((a ^ ~v) & (a ^ r) & 0x80) >> 5)   // P/V overflow
                       | (r >> 8));                           // C
    m.reg_a = static_cast<std::uint8_t>(r);
}

[[gnu::always_inline]] inline unsigned sub_flags(unsigned a, unsigned v, unsigned r)
{
    return ((a ^ v ^ r) & flag::h)               // H: borrow from bit 4
           | (((a ^ v) & (a ^ r) & 0x80) >> 5)   // P/V overflow
           | ((r >> 8) & flag::c) | flag::n;
}

template <class M>
[[gnu::always_inline]] inline void sub_with(M& m, unsigned v, unsigned carry)
{
    const unsigned a = m.reg_a, r = a - v - carry;
    store_flags(m, sz53[r & 0xFF] | sub_flags(a, v, r));
    m.reg_a = static_cast<std::uint8_t>(r);
}

template <class M>
[[gnu::always_inline]] inline void alu_add(M& m, unsigned v)
{
    add_with(m, v, 0);
}
template <class M>
[[gnu::always_inline]] inline void alu_adc(M& m, unsigned v)
{
    add_with(m, v, m.f & flag::c);
}
template <class M>
[[gnu::always_inline]] inline void alu_sub(M& m, unsigned v)
{
    sub_with(m, v, 0);
}
template <class M>
[[gnu::always_inline]] inline void alu_sbc(M& m, unsigned v)
{
    sub_with(m, v, m.f & flag::c);
}

template <class M>
[[gnu::always_inline]] inline void alu_and(M& m, unsigned v)
{
    m.reg_a = static_cast<std::uint8_t>(m.reg_a & v);
    store_flags(m, szxyp[m.reg_a] | flag::h);
}

template <class M>
[[gnu::always_inline]] inline void alu_or(M& m, unsigned v)
{
    m.reg_a = static_cast<std::uint8_t>(m.reg_a | v);
    store_flags(m, szxyp[m.reg_a]);
}

template <class M>
[[gnu::always_inline]] inline void alu_xor(M& m, unsigned v)
{
    m.reg_a = static_cast<std::uint8_t>(m.reg_a ^ v);
    store_flags(m, szxyp[m.reg_a]);
}

// X and Y come from the operand, not from the difference.
template <class M>
[[gnu::always_inline]] inline void alu_cp(M& m, unsigned v)
{
    const unsigned a = m.reg_a, r = a - v;
    store_flags(
        m, (sz53[r & 0xFF] & (flag::s | flag::z)) | (v & (flag::x | flag::y)) | sub_flags(a, v, r));
}

template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_inc(M& m, unsigned v)
{
    const unsigned r = (v + 1) & 0xFF;
    store_flags(m, (m.f & flag::c) | sz53[r] | ((v & 0x0F) == 0x0F ? flag::h : 0)
                       | (v == 0x7F ? flag::pv : 0));
    return static_cast<std::uint8_t>(r);
}

template <class M>
[[gnu::always_inline]] inline std::uint8_t alu_dec(M& m, unsigned v)
{
    const unsigned r = (v - 1) & 0xFF;
    store_flags(m, (m.f & flag::c) | sz53[r] | flag::n | ((v & 0x0F) == 0 ? flag::h : 0)
                       | (v == 0x80 ? flag::pv : 0));
    return static_cast<std::uint8_t>(r);
}

// 16-bit addition: H from bit 12, C from bit 16, X and Y from the high byte;
// S, Z and P/V keep their values.
template <class M>
[[gnu::always_inline]] inline std::uint16_t add16(M& m, unsigned a, unsigned v)
{
    const unsigned r = a + v;
    store_flags(m, (m.f & (flag::s | flag::z | flag::pv)) | (((a ^ v ^ r) >> 8) & flag::h)
                       | ((r >> 8) & (flag::x | flag::y)) | (r >> 16));
    return static_cast<std::uint16_t>(r);
}

template <class M>
[[gnu::always_inline]] inline void alu_add_hl(M& m, unsigned v)
{
    m.set_hl(add16(m, m.hl(), v));
}

template <class M>
[[gnu::always_inline]] inline void alu_adc_hl(M& m, unsigned v)
{
    const unsigned a = m.hl(), r = a + v + (m.f & flag::c);
    store_flags(m, ((r >> 8) & (flag::s | flag::x | flag::y)) | ((r & 0xFFFF) == 0 ? flag::z : 0)
                       | (((a ^ v ^ r) >> 8) & flag::h) | (((a ^ ~v) & (a ^ r) & 0x8000) >> 13)
                       | (r >> 16));
    m.set_hl(r);
}

template <class M>
[[gnu::always_inline]] inline void alu_sbc_hl(M& m, unsigned v)
{
    const unsigned a = m.hl(), r = a - v - (m.f & flag::c);
    store_flags(m, ((r >> 8) & (flag::s | flag::x | flag::y)) | ((r & 0xFFFF) == 0 ? flag::z : 0)
                       | (((a ^ v ^ r) >> 8) & flag::h) | (((a ^ v) & (a ^ r) & 0x8000) >> 13)
                       | ((r >> 16) & flag::c) | flag::n);
    m.set_hl(r);
}

// The rotate or shift of bits 5-3 of a CB-group opcode.
template <class M>
[[gnu::always_inline]] inline std::uint8_t rotate_shift(M& m, unsigned op, unsigned v)
{
    switch ((op >> 3) & 7) {
    case 0: return alu_rlc(m, v);
    case 1: return alu_rrc(m, v);
    case 2: return alu_rl(m, v);
    case 3: return alu_rr(m, v);
    case 4: return alu_sla(m, v);
    case 5: return alu_sra(m, v);
    case 6: return alu_sll(m, v);
    default: return alu_srl(m, v);
    }
}

// Rotate, shift, RES or SET of op applied to v; BIT only sets the flags.
template <class M>
[[gnu::always_inline]] inline std::uint8_t bit_group(M& m, unsigned op, unsigned v)
{
    const unsigned n = (op >> 3) & 7;
    switch (op >> 6) {
    case 0: return rotate_shift(m, op, v);
    case 1: alu_bit(m, v, n); return static_cast<std::uint8_t>(v);
    case 2: return alu_res(v, n);
    default: return alu_set(v, n);
    }
}

}   // namespace core
