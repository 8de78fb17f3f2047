#pragma once

#include <utility>

#include "core/alu.h"
#include "core/executors.h"
#include "core/op_tables.h"
#include "core/registers.h"

// The unprefixed instructions. Defined here, inline, because the step runs one
// of them for most instructions and the call would cost as much as many of them.
namespace core {
namespace detail {

constexpr std::uint8_t xy = flag::x | flag::y;
constexpr std::uint8_t szp = flag::s | flag::z | flag::pv;

// The decimal adjust of the chip: the correction from H, C and the digits,
// H from the low digit, C kept or set, N kept.
template <class M>
[[gnu::always_inline]] inline void daa(M& m)
{
    const unsigned a = m.reg_a, low = a & 0x0F;
    unsigned correction = 0, carry = m.f & flag::c;
    if ((m.f & flag::h) != 0 || low > 9)
        correction = 0x06;
    if (carry != 0 || a > 0x99) {
        correction |= 0x60;
        carry = flag::c;
    }
    unsigned half;
    if ((m.f & flag::n) != 0) {
        m.reg_a = static_cast<std::uint8_t>(a - correction);
        half = (m.f & flag::h) != 0 && low < 6 ? flag::h : 0;
    } else {
        m.reg_a = static_cast<std::uint8_t>(a + correction);
        half = low > 9 ? flag::h : 0;
    }
    store_flags(m, szxyp[m.reg_a] | half | carry | (m.f & flag::n));
}

// Register pairs by code 0 BC, 1 DE, 2 HL, 3 SP, known at compile time.
template <unsigned rr, class M>
[[gnu::always_inline]] inline unsigned get_pair(const M& m)
{
    if constexpr (rr == 0) return m.bc();
    else if constexpr (rr == 1) return m.de();
    else if constexpr (rr == 2) return m.hl();
    else return m.reg_sp;
}

template <unsigned rr, class M>
[[gnu::always_inline]] inline void set_pair(M& m, unsigned v)
{
    if constexpr (rr == 0) m.set_bc(v);
    else if constexpr (rr == 1) m.set_de(v);
    else if constexpr (rr == 2) m.set_hl(v);
    else m.reg_sp = static_cast<std::uint16_t>(v);
}

// ALU operation of bits 5-3, known at compile time.
template <unsigned op, class M>
[[gnu::always_inline]] inline void alu_fixed(M& m, unsigned v)
{
    constexpr unsigned which = (op >> 3) & 7;
    if constexpr (which == 0) alu_add(m, v);
    else if constexpr (which == 1) alu_adc(m, v);
    else if constexpr (which == 2) alu_sub(m, v);
    else if constexpr (which == 3) alu_sbc(m, v);
    else if constexpr (which == 4) alu_and(m, v);
    else if constexpr (which == 5) alu_xor(m, v);
    else if constexpr (which == 6) alu_or(m, v);
    else alu_cp(m, v);
}

// PC past an instruction whose opcode is known at compile time: the length is
// a constant, so the next PC does not wait for the fetch and a table lookup. Every
// case that does not jump ends with it: the next opcode fetch depends on PC alone.
template <unsigned op, class M>
[[gnu::always_inline]] inline void advance(M& m, unsigned pc)
{
    m.reg_pc = static_cast<std::uint16_t>(pc + main_ops[op].length);
}

// LD r,r' (40-7F but 76), with (HL) as code 6.
template <unsigned op, class M>
[[gnu::always_inline]] inline void load_block(M& m, unsigned pc)
{
    constexpr unsigned d = (op >> 3) & 7, s = op & 7;
    advance<op>(m, pc);
    if constexpr (s == 6)
        reg8<d>(m) = read_byte(m, m.hl());
    else if constexpr (d == 6)
        write_byte(m, m.last_write_address = m.hl(), reg8<s>(m));
    else
        reg8<d>(m) = reg8<s>(m);
}

// ALU A,r (80-BF).
template <unsigned op, class M>
[[gnu::always_inline]] inline void alu_block(M& m, unsigned pc)
{
    constexpr unsigned s = op & 7;
    advance<op>(m, pc);
    if constexpr (s == 6)
        alu_fixed<op>(m, read_byte(m, m.hl()));
    else
        alu_fixed<op>(m, reg8<s>(m));
}

// INC r and DEC r (04-3D, column 4 and 5, not (HL)).
template <unsigned op, class M>
[[gnu::always_inline]] inline void inc_dec(M& m)
{
    std::uint8_t& r = reg8<(op >> 3) & 7>(m);
    r = (op & 1) == 0 ? alu_inc(m, r) : alu_dec(m, r);
}

template <class M>
[[gnu::always_inline]] inline void relative_jump(M& m, unsigned pc)
{
    m.reg_pc = static_cast<std::uint16_t>(pc + 2 + static_cast<std::int8_t>(read_byte(m, pc + 1)));
}

}  // namespace detail

// Eight consecutive opcodes of a regular block, each setting its own PC.
#define CORVANTIS_BLOCK8(f, base)                                                    \
    case (base) + 0: f<(base) + 0>(m, pc); return;                                  \
    case (base) + 1: f<(base) + 1>(m, pc); return;                                  \
    case (base) + 2: f<(base) + 2>(m, pc); return;                                  \
    case (base) + 3: f<(base) + 3>(m, pc); return;                                  \
    case (base) + 4: f<(base) + 4>(m, pc); return;                                  \
    case (base) + 5: f<(base) + 5>(m, pc); return;                                  \
    case (base) + 6: f<(base) + 6>(m, pc); return;                                  \
    case (base) + 7: f<(base) + 7>(m, pc); return;

template <class M>
[[gnu::always_inline]] inline void execute_main(M& m, std::uint8_t op, unsigned pc)
{
    using namespace detail;
    const OpInfo& info = main_ops[op];
    m.tstates = info.t;
    switch (op) {
    case 0x00: advance<0x00>(m, pc); return;   // NOP
    case 0x01: set_pair<0>(m, read_word(m, pc + 1)); advance<0x01>(m, pc); return;   // LD rr,nn
    case 0x11: set_pair<1>(m, read_word(m, pc + 1)); advance<0x11>(m, pc); return;   // LD rr,nn
    case 0x21: set_pair<2>(m, read_word(m, pc + 1)); advance<0x21>(m, pc); return;   // LD rr,nn
    case 0x31: set_pair<3>(m, read_word(m, pc + 1)); advance<0x31>(m, pc); return;   // LD rr,nn
    case 0x02: write_byte(m, m.last_write_address = m.bc(), m.reg_a); advance<0x02>(m, pc); return;
    case 0x12: write_byte(m, m.last_write_address = m.de(), m.reg_a); advance<0x12>(m, pc); return;
    case 0x0A: m.reg_a = read_byte(m, m.bc()); advance<0x0A>(m, pc); return;
    case 0x1A: m.reg_a = read_byte(m, m.de()); advance<0x1A>(m, pc); return;
    case 0x03: set_pair<0>(m, get_pair<0>(m) + 1); advance<0x03>(m, pc); return;
    case 0x13: set_pair<1>(m, get_pair<1>(m) + 1); advance<0x13>(m, pc); return;
    case 0x23: set_pair<2>(m, get_pair<2>(m) + 1); advance<0x23>(m, pc); return;
    case 0x33: set_pair<3>(m, get_pair<3>(m) + 1); advance<0x33>(m, pc); return;
    case 0x0B: set_pair<0>(m, get_pair<0>(m) - 1); advance<0x0B>(m, pc); return;
    case 0x1B: set_pair<1>(m, get_pair<1>(m) - 1); advance<0x1B>(m, pc); return;
    case 0x2B: set_pair<2>(m, get_pair<2>(m) - 1); advance<0x2B>(m, pc); return;
    case 0x3B: set_pair<3>(m, get_pair<3>(m) - 1); advance<0x3B>(m, pc); return;
    case 0x09: alu_add_hl(m, get_pair<0>(m)); advance<0x09>(m, pc); return;
    case 0x19: alu_add_hl(m, get_pair<1>(m)); advance<0x19>(m, pc); return;
    case 0x29: alu_add_hl(m, get_pair<2>(m)); advance<0x29>(m, pc); return;
    case 0x39: alu_add_hl(m, get_pair<3>(m)); advance<0x39>(m, pc); return;
    case 0x04: inc_dec<0x04>(m); advance<0x04>(m, pc); return;
    case 0x0C: inc_dec<0x0C>(m); advance<0x0C>(m, pc); return;
    case 0x14: inc_dec<0x14>(m); advance<0x14>(m, pc); return;
    case 0x1C: inc_dec<0x1C>(m); advance<0x1C>(m, pc); return;
    case 0x24: inc_dec<0x24>(m); advance<0x24>(m, pc); return;
    case 0x2C: inc_dec<0x2C>(m); advance<0x2C>(m, pc); return;
    case 0x3C: inc_dec<0x3C>(m); advance<0x3C>(m, pc); return;
    case 0x05: inc_dec<0x05>(m); advance<0x05>(m, pc); return;
    case 0x0D: inc_dec<0x0D>(m); advance<0x0D>(m, pc); return;
    case 0x15: inc_dec<0x15>(m); advance<0x15>(m, pc); return;
    case 0x1D: inc_dec<0x1D>(m); advance<0x1D>(m, pc); return;
    case 0x25: inc_dec<0x25>(m); advance<0x25>(m, pc); return;
    case 0x2D: inc_dec<0x2D>(m); advance<0x2D>(m, pc); return;
    case 0x3D: inc_dec<0x3D>(m); advance<0x3D>(m, pc); return;
    case 0x34: {
        const unsigned a = m.last_write_address = m.hl();
        write_byte(m, a, alu_inc(m, read_byte(m, a)));
        advance<0x34>(m, pc);
        return;
    }
    case 0x35: {
        const unsigned a = m.last_write_address = m.hl();
        write_byte(m, a, alu_dec(m, read_byte(m, a)));
        advance<0x35>(m, pc);
        return;
    }
    case 0x06: reg8<0>(m) = read_byte(m, pc + 1); advance<0x06>(m, pc); return;
    case 0x0E: reg8<1>(m) = read_byte(m, pc + 1); advance<0x0E>(m, pc); return;
    case 0x16: reg8<2>(m) = read_byte(m, pc + 1); advance<0x16>(m, pc); return;
    case 0x1E: reg8<3>(m) = read_byte(m, pc + 1); advance<0x1E>(m, pc); return;
    case 0x26: reg8<4>(m) = read_byte(m, pc + 1); advance<0x26>(m, pc); return;
    case 0x2E: reg8<5>(m) = read_byte(m, pc + 1); advance<0x2E>(m, pc); return;
    case 0x3E: reg8<7>(m) = read_byte(m, pc + 1); advance<0x3E>(m, pc); return;
    case 0x36:
        write_byte(m, m.last_write_address = m.hl(), read_byte(m, pc + 1));
        advance<0x36>(m, pc);
        return;
    case 0x07: {   // RLCA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a << 1 | a >> 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a >> 7));
        advance<0x07>(m, pc);
        return;
    }
    case 0x0F: {   // RRCA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a >> 1 | a << 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a & 1));
        advance<0x0F>(m, pc);
        return;
    }
    case 0x17: {   // RLA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a << 1 | (m.f & flag::c));
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a >> 7));
        advance<0x17>(m, pc);
        return;
    }
    case 0x1F: {   // RRA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a >> 1 | (m.f & flag::c) << 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a & 1));
        advance<0x1F>(m, pc);
        return;
    }
    case 0x08: {   // EX AF,AF'
        std::swap(m.reg_a, m.alt_a);
        std::swap(m.f, m.alt_f);
        advance<0x08>(m, pc);
        return;
    }
    case 0x10:   // DJNZ
        if (--m.reg_b != 0) {
            m.tstates = info.t_taken;
            relative_jump(m, pc);
            return;
        }
        advance<0x10>(m, pc);
        return;
    case 0x18:
        relative_jump(m, pc);
        return;
    case 0x20: case 0x28: case 0x30: case 0x38:
        if (condition(m, (op >> 3) & 3)) {
            m.tstates = info.t_taken;
            relative_jump(m, pc);
            return;
        }
        advance<0x20>(m, pc);
        return;
    case 0x22: {
        const unsigned a = m.last_write_address = read_word(m, pc + 1);
        write_word(m, a, m.hl());
        advance<0x22>(m, pc);
        return;
    }
    case 0x2A: m.set_hl(read_word(m, read_word(m, pc + 1))); advance<0x2A>(m, pc); return;
    case 0x32:
        write_byte(m, m.last_write_address = read_word(m, pc + 1), m.reg_a);
        advance<0x32>(m, pc);
        return;
    case 0x3A: m.reg_a = read_byte(m, read_word(m, pc + 1)); advance<0x3A>(m, pc); return;
    case 0x27: daa(m); advance<0x27>(m, pc); return;
    case 0x2F:   // CPL
        m.reg_a = static_cast<std::uint8_t>(~m.reg_a);
        store_flags(m, (m.f & (szp | flag::c)) | (m.reg_a & xy) | flag::h | flag::n);
        advance<0x2F>(m, pc);
        return;
    case 0x37:   // SCF (sc)
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | flag::c);
        advance<0x37>(m, pc);
        return;
    case 0x3F:   // CCF (sc)
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | ((m.f & flag::c) << 4)
                           | ((m.f & flag::c) ^ flag::c));
        advance<0x3F>(m, pc);
        return;
    case 0x76:   // HALT: stays on the HALT, so the next step executes it again (ht)
        if (m.opt_halt_stops)
            m.stop_request = true;
        advance<0x76>(m, pc);
        return;
    case 0xC3:
        m.reg_pc = read_word(m, pc + 1);
        return;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA:
        if (condition(m, op >> 3)) {
            m.reg_pc = read_word(m, pc + 1);
            return;
        }
        advance<0xC2>(m, pc);
        return;
    case 0xCD: {
        const std::uint16_t target = read_word(m, pc + 1);
        push_word(m, pc + 3);
        m.reg_pc = target;
        return;
    }
    case 0xC4: case 0xCC: case 0xD4: case 0xDC: case 0xE4: case 0xEC: case 0xF4: case 0xFC:
        if (condition(m, op >> 3)) {
            const std::uint16_t target = read_word(m, pc + 1);
            m.tstates = info.t_taken;
            push_word(m, pc + 3);
            m.reg_pc = target;
            return;
        }
        advance<0xC4>(m, pc);
        return;
    case 0xC9:
        m.reg_pc = pop_word(m);
        return;
    case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:
        if (condition(m, op >> 3)) {
            m.tstates = info.t_taken;
            m.reg_pc = pop_word(m);
            return;
        }
        advance<0xC0>(m, pc);
        return;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
        push_word(m, pc + 1);
        m.reg_pc = op & 0x38;
        return;
    case 0xC1: m.set_bc(pop_word(m)); advance<0xC1>(m, pc); return;
    case 0xD1: m.set_de(pop_word(m)); advance<0xD1>(m, pc); return;
    case 0xE1: m.set_hl(pop_word(m)); advance<0xE1>(m, pc); return;
    case 0xF1: {
        const unsigned w = pop_word(m);
        m.reg_a = static_cast<std::uint8_t>(w >> 8);
        m.f = static_cast<std::uint8_t>(w);
        advance<0xF1>(m, pc);
        return;
    }
    case 0xC5: push_word(m, m.bc()); advance<0xC5>(m, pc); return;
    case 0xD5: push_word(m, m.de()); advance<0xD5>(m, pc); return;
    case 0xE5: push_word(m, m.hl()); advance<0xE5>(m, pc); return;
    case 0xF5: push_word(m, m.reg_a << 8 | m.f); advance<0xF5>(m, pc); return;
    case 0xC6: alu_fixed<0xC6>(m, read_byte(m, pc + 1)); advance<0xC6>(m, pc); return;
    case 0xCE: alu_fixed<0xCE>(m, read_byte(m, pc + 1)); advance<0xCE>(m, pc); return;
    case 0xD6: alu_fixed<0xD6>(m, read_byte(m, pc + 1)); advance<0xD6>(m, pc); return;
    case 0xDE: alu_fixed<0xDE>(m, read_byte(m, pc + 1)); advance<0xDE>(m, pc); return;
    case 0xE6: alu_fixed<0xE6>(m, read_byte(m, pc + 1)); advance<0xE6>(m, pc); return;
    case 0xEE: alu_fixed<0xEE>(m, read_byte(m, pc + 1)); advance<0xEE>(m, pc); return;
    case 0xF6: alu_fixed<0xF6>(m, read_byte(m, pc + 1)); advance<0xF6>(m, pc); return;
    case 0xFE: alu_fixed<0xFE>(m, read_byte(m, pc + 1)); advance<0xFE>(m, pc); return;
    case 0xD3: io_write(m, read_byte(m, pc + 1), m.reg_a); advance<0xD3>(m, pc); return;
    case 0xDB: m.reg_a = io_read(m, read_byte(m, pc + 1)); advance<0xDB>(m, pc); return;
    case 0xD9:   // EXX
        std::swap(m.reg_b, m.alt_b);
        std::swap(m.reg_c, m.alt_c);
        std::swap(m.reg_d, m.alt_d);
        std::swap(m.reg_e, m.alt_e);
        std::swap(m.reg_h, m.alt_h);
        std::swap(m.reg_l, m.alt_l);
        advance<0xD9>(m, pc);
        return;
    case 0xE3: {   // EX (SP),HL
        const unsigned w = read_word(m, m.reg_sp);
        write_word(m, m.last_write_address = m.reg_sp, m.hl());
        m.set_hl(w);
        advance<0xE3>(m, pc);
        return;
    }
    case 0xE9:
        m.reg_pc = m.hl();
        return;
    case 0xEB:
        std::swap(m.reg_d, m.reg_h);
        std::swap(m.reg_e, m.reg_l);
        advance<0xEB>(m, pc);
        return;
    case 0xF3:
        m.iff1 = m.iff2 = false;
        m.int_button_enabled = false;
        advance<0xF3>(m, pc);
        return;
    case 0xFB:   // takes effect at the start of the next step
        m.ei_pending = true;
        m.obligations |= obligation::ei_waiting;
        advance<0xFB>(m, pc);
        return;
    case 0xF9: m.reg_sp = m.hl(); advance<0xF9>(m, pc); return;
    case 0xCB: case 0xDD: case 0xED: case 0xFD:
        execute_prefixed(m, op);
        return;
    CORVANTIS_BLOCK8(load_block, 0x40)
    CORVANTIS_BLOCK8(load_block, 0x48)
    CORVANTIS_BLOCK8(load_block, 0x50)
    CORVANTIS_BLOCK8(load_block, 0x58)
    CORVANTIS_BLOCK8(load_block, 0x60)
    CORVANTIS_BLOCK8(load_block, 0x68)
    case 0x70: load_block<0x70>(m, pc); return;
    case 0x71: load_block<0x71>(m, pc); return;
    case 0x72: load_block<0x72>(m, pc); return;
    case 0x73: load_block<0x73>(m, pc); return;
    case 0x74: load_block<0x74>(m, pc); return;
    case 0x75: load_block<0x75>(m, pc); return;
    case 0x77: load_block<0x77>(m, pc); return;
    CORVANTIS_BLOCK8(load_block, 0x78)
    CORVANTIS_BLOCK8(alu_block, 0x80)
    CORVANTIS_BLOCK8(alu_block, 0x88)
    CORVANTIS_BLOCK8(alu_block, 0x90)
    CORVANTIS_BLOCK8(alu_block, 0x98)
    CORVANTIS_BLOCK8(alu_block, 0xA0)
    CORVANTIS_BLOCK8(alu_block, 0xA8)
    CORVANTIS_BLOCK8(alu_block, 0xB0)
    CORVANTIS_BLOCK8(alu_block, 0xB8)
    }
}

#undef CORVANTIS_BLOCK8

}  // namespace core
