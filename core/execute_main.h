#pragma once

#include <type_traits>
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
    if ((m.f & flag::h) != 0 || low > 9) correction = 0x06;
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
    if constexpr (s == 6) reg8<d>(m) = read_byte(m, m.hl());
    else if constexpr (d == 6) write_byte(m, m.last_write_address = m.hl(), reg8<s>(m));
    else reg8<d>(m) = reg8<s>(m);
}

// ALU A,r (80-BF).
template <unsigned op, class M>
[[gnu::always_inline]] inline void alu_block(M& m, unsigned pc)
{
    constexpr unsigned s = op & 7;
    advance<op>(m, pc);
    if constexpr (s == 6) alu_fixed<op>(m, read_byte(m, m.hl()));
    else alu_fixed<op>(m, reg8<s>(m));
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

}   // namespace detail

// One unprefixed instruction, compiled for its opcode: a switch over the opcode
// or a table of handlers calls the one it needs.
template <unsigned op, class M>
[[gnu::always_inline]] inline void execute_op(M& m, unsigned pc)
{
    using namespace detail;
    constexpr OpInfo info = main_ops[op];
    m.tstates = info.t;
    constexpr bool load = op >= 0x40 && op < 0x80 && op != 0x76;
    constexpr bool alu = op >= 0x80 && op < 0xC0;
    constexpr unsigned rr = (op >> 4) & 3;   // the pair of 01, 03, 09, 0B and their rows
    if constexpr (op == 0x00) {              // NOP
        advance<op>(m, pc);
    } else if constexpr ((op & 0xCF) == 0x01) {   // LD rr,nn
        set_pair<rr>(m, read_word(m, pc + 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0x02 || op == 0x12) {   // LD (BC),A; LD (DE),A
        write_byte(m, m.last_write_address = op == 0x02 ? m.bc() : m.de(), m.reg_a);
        advance<op>(m, pc);
    } else if constexpr (op == 0x0A || op == 0x1A) {   // LD A,(BC); LD A,(DE)
        m.reg_a = read_byte(m, op == 0x0A ? m.bc() : m.de());
        advance<op>(m, pc);
    } else if constexpr ((op & 0xCF) == 0x03) {   // INC rr
        set_pair<rr>(m, get_pair<rr>(m) + 1);
        advance<op>(m, pc);
    } else if constexpr ((op & 0xCF) == 0x0B) {   // DEC rr
        set_pair<rr>(m, get_pair<rr>(m) - 1);
        advance<op>(m, pc);
    } else if constexpr ((op & 0xCF) == 0x09) {   // ADD HL,rr
        alu_add_hl(m, get_pair<rr>(m));
        advance<op>(m, pc);
    } else if constexpr ((op & 0xC6) == 0x04 && op != 0x34 && op != 0x35) {   // INC r, DEC r
        inc_dec<op>(m);
        advance<op>(m, pc);
    } else if constexpr (op == 0x34 || op == 0x35) {   // INC (HL), DEC (HL)
        const unsigned a = m.last_write_address = m.hl();
        const std::uint8_t v = read_byte(m, a);
        write_byte(m, a, op == 0x34 ? alu_inc(m, v) : alu_dec(m, v));
        advance<op>(m, pc);
    } else if constexpr ((op & 0xC7) == 0x06 && op != 0x36) {   // LD r,n
        reg8<(op >> 3) & 7>(m) = read_byte(m, pc + 1);
        advance<op>(m, pc);
    } else if constexpr (op == 0x36) {   // LD (HL),n
        write_byte(m, m.last_write_address = m.hl(), read_byte(m, pc + 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0x07) {   // RLCA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a << 1 | a >> 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a >> 7));
        advance<op>(m, pc);
    } else if constexpr (op == 0x0F) {   // RRCA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a >> 1 | a << 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a & 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0x17) {   // RLA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a << 1 | (m.f & flag::c));
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a >> 7));
        advance<op>(m, pc);
    } else if constexpr (op == 0x1F) {   // RRA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a >> 1 | (m.f & flag::c) << 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a & 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0x08) {   // EX AF,AF'
        std::swap(m.reg_a, m.alt_a);
        std::swap(m.f, m.alt_f);
        advance<op>(m, pc);
    } else if constexpr (op == 0x10) {   // DJNZ
        if (--m.reg_b != 0) {
            m.tstates = info.t_taken;
            relative_jump(m, pc);
            return;
        }
        advance<op>(m, pc);
    } else if constexpr (op == 0x18) {   // JR e
        relative_jump(m, pc);
    } else if constexpr (op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) {   // JR cc,e
        if (condition(m, (op >> 3) & 3)) {
            m.tstates = info.t_taken;
            relative_jump(m, pc);
            return;
        }
        advance<op>(m, pc);
    } else if constexpr (op == 0x22) {   // LD (nn),HL
        const unsigned a = m.last_write_address = read_word(m, pc + 1);
        write_word(m, a, m.hl());
        advance<op>(m, pc);
    } else if constexpr (op == 0x2A) {   // LD HL,(nn)
        m.set_hl(read_word(m, read_word(m, pc + 1)));
        advance<op>(m, pc);
    } else if constexpr (op == 0x32) {   // LD (nn),A
        write_byte(m, m.last_write_address = read_word(m, pc + 1), m.reg_a);
        advance<op>(m, pc);
    } else if constexpr (op == 0x3A) {   // LD A,(nn)
        m.reg_a = read_byte(m, read_word(m, pc + 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0x27) {
        daa(m);
        advance<op>(m, pc);
    } else if constexpr (op == 0x2F) {   // CPL
        m.reg_a = static_cast<std::uint8_t>(~m.reg_a);
        store_flags(m, (m.f & (szp | flag::c)) | (m.reg_a & xy) | flag::h | flag::n);
        advance<op>(m, pc);
    } else if constexpr (op == 0x37) {   // SCF (sc)
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | flag::c);
        advance<op>(m, pc);
    } else if constexpr (op == 0x3F) {   // CCF (sc)
        store_flags(
            m, (m.f & szp) | (m.reg_a & xy) | ((m.f & flag::c) << 4) | ((m.f & flag::c) ^ flag::c));
        advance<op>(m, pc);
    } else if constexpr (op == 0x76) {   // HALT: PC stays, the next step executes it again (ht)
        if (m.opt_halt_stops) m.stop_request = true;
        advance<op>(m, pc);
    } else if constexpr (load) {
        load_block<op>(m, pc);
    } else if constexpr (alu) {
        alu_block<op>(m, pc);
    } else if constexpr (op == 0xC3) {   // JP nn
        m.reg_pc = read_word(m, pc + 1);
    } else if constexpr ((op & 0xC7) == 0xC2) {   // JP cc,nn
        if (condition(m, (op >> 3) & 7)) {
            m.reg_pc = read_word(m, pc + 1);
            return;
        }
        advance<op>(m, pc);
    } else if constexpr (op == 0xCD) {   // CALL nn
        const std::uint16_t target = read_word(m, pc + 1);
        push_word(m, pc + 3);
        m.reg_pc = target;
    } else if constexpr ((op & 0xC7) == 0xC4) {   // CALL cc,nn
        if (condition(m, (op >> 3) & 7)) {
            const std::uint16_t target = read_word(m, pc + 1);
            m.tstates = info.t_taken;
            push_word(m, pc + 3);
            m.reg_pc = target;
            return;
        }
        advance<op>(m, pc);
    } else if constexpr (op == 0xC9) {   // RET
        m.reg_pc = pop_word(m);
    } else if constexpr ((op & 0xC7) == 0xC0) {   // RET cc
        if (condition(m, (op >> 3) & 7)) {
            m.tstates = info.t_taken;
            m.reg_pc = pop_word(m);
            return;
        }
        advance<op>(m, pc);
    } else if constexpr ((op & 0xC7) == 0xC7) {   // RST
        push_word(m, pc + 1);
        m.reg_pc = op & 0x38;
    } else if constexpr (op == 0xC1 || op == 0xD1 || op == 0xE1) {   // POP rr
        set_pair<rr>(m, pop_word(m));
        advance<op>(m, pc);
    } else if constexpr (op == 0xF1) {   // POP AF
        const unsigned w = pop_word(m);
        m.reg_a = static_cast<std::uint8_t>(w >> 8);
        m.f = static_cast<std::uint8_t>(w);
        advance<op>(m, pc);
    } else if constexpr (op == 0xC5 || op == 0xD5 || op == 0xE5) {   // PUSH rr
        push_word(m, get_pair<rr>(m));
        advance<op>(m, pc);
    } else if constexpr (op == 0xF5) {   // PUSH AF
        push_word(m, m.reg_a << 8 | m.f);
        advance<op>(m, pc);
    } else if constexpr ((op & 0xC7) == 0xC6) {   // ALU A,n
        alu_fixed<op>(m, read_byte(m, pc + 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0xD3) {   // OUT (n),A
        io_write(m, read_byte(m, pc + 1), m.reg_a);
        advance<op>(m, pc);
    } else if constexpr (op == 0xDB) {   // IN A,(n)
        m.reg_a = io_read(m, read_byte(m, pc + 1));
        advance<op>(m, pc);
    } else if constexpr (op == 0xD9) {   // EXX
        std::swap(m.reg_b, m.alt_b);
        std::swap(m.reg_c, m.alt_c);
        std::swap(m.reg_d, m.alt_d);
        std::swap(m.reg_e, m.alt_e);
        std::swap(m.reg_h, m.alt_h);
        std::swap(m.reg_l, m.alt_l);
        advance<op>(m, pc);
    } else if constexpr (op == 0xE3) {   // EX (SP),HL
        const unsigned w = read_word(m, m.reg_sp);
        write_word(m, m.last_write_address = m.reg_sp, m.hl());
        m.set_hl(w);
        advance<op>(m, pc);
    } else if constexpr (op == 0xE9) {   // JP (HL)
        m.reg_pc = m.hl();
    } else if constexpr (op == 0xEB) {   // EX DE,HL
        std::swap(m.reg_d, m.reg_h);
        std::swap(m.reg_e, m.reg_l);
        advance<op>(m, pc);
    } else if constexpr (op == 0xF3) {   // DI
        m.iff1 = m.iff2 = false;
        m.int_button_enabled = false;
        advance<op>(m, pc);
    } else if constexpr (op == 0xFB) {   // EI: takes effect at the start of the next step
        m.ei_pending = true;
        m.obligations |= obligation::ei_waiting;
        advance<op>(m, pc);
    } else if constexpr (op == 0xF9) {   // LD SP,HL
        m.reg_sp = m.hl();
        advance<op>(m, pc);
    } else {
        static_assert(op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD);
        execute_prefixed(m, std::integral_constant<std::uint8_t, op>{});
    }
}

// Every opcode, for a switch or a table over all 256.
// clang-format off
#define CORVANTIS_EACH_OPCODE(f) \
    f(0x00) f(0x01) f(0x02) f(0x03) f(0x04) f(0x05) f(0x06) f(0x07) \
    f(0x08) f(0x09) f(0x0A) f(0x0B) f(0x0C) f(0x0D) f(0x0E) f(0x0F) \
    f(0x10) f(0x11) f(0x12) f(0x13) f(0x14) f(0x15) f(0x16) f(0x17) \
    f(0x18) f(0x19) f(0x1A) f(0x1B) f(0x1C) f(0x1D) f(0x1E) f(0x1F) \
    f(0x20) f(0x21) f(0x22) f(0x23) f(0x24) f(0x25) f(0x26) f(0x27) \
    f(0x28) f(0x29) f(0x2A) f(0x2B) f(0x2C) f(0x2D) f(0x2E) f(0x2F) \
    f(0x30) f(0x31) f(0x32) f(0x33) f(0x34) f(0x35) f(0x36) f(0x37) \
    f(0x38) f(0x39) f(0x3A) f(0x3B) f(0x3C) f(0x3D) f(0x3E) f(0x3F) \
    f(0x40) f(0x41) f(0x42) f(0x43) f(0x44) f(0x45) f(0x46) f(0x47) \
    f(0x48) f(0x49) f(0x4A) f(0x4B) f(0x4C) f(0x4D) f(0x4E) f(0x4F) \
    f(0x50) f(0x51) f(0x52) f(0x53) f(0x54) f(0x55) f(0x56) f(0x57) \
    f(0x58) f(0x59) f(0x5A) f(0x5B) f(0x5C) f(0x5D) f(0x5E) f(0x5F) \
    f(0x60) f(0x61) f(0x62) f(0x63) f(0x64) f(0x65) f(0x66) f(0x67) \
    f(0x68) f(0x69) f(0x6A) f(0x6B) f(0x6C) f(0x6D) f(0x6E) f(0x6F) \
    f(0x70) f(0x71) f(0x72) f(0x73) f(0x74) f(0x75) f(0x76) f(0x77) \
    f(0x78) f(0x79) f(0x7A) f(0x7B) f(0x7C) f(0x7D) f(0x7E) f(0x7F) \
    f(0x80) f(0x81) f(0x82) f(0x83) f(0x84) f(0x85) f(0x86) f(0x87) \
    f(0x88) f(0x89) f(0x8A) f(0x8B) f(0x8C) f(0x8D) f(0x8E) f(0x8F) \
    f(0x90) f(0x91) f(0x92) f(0x93) f(0x94) f(0x95) f(0x96) f(0x97) \
    f(0x98) f(0x99) f(0x9A) f(0x9B) f(0x9C) f(0x9D) f(0x9E) f(0x9F) \
    f(0xA0) f(0xA1) f(0xA2) f(0xA3) f(0xA4) f(0xA5) f(0xA6) f(0xA7) \
    f(0xA8) f(0xA9) f(0xAA) f(0xAB) f(0xAC) f(0xAD) f(0xAE) f(0xAF) \
    f(0xB0) f(0xB1) f(0xB2) f(0xB3) f(0xB4) f(0xB5) f(0xB6) f(0xB7) \
    f(0xB8) f(0xB9) f(0xBA) f(0xBB) f(0xBC) f(0xBD) f(0xBE) f(0xBF) \
    f(0xC0) f(0xC1) f(0xC2) f(0xC3) f(0xC4) f(0xC5) f(0xC6) f(0xC7) \
    f(0xC8) f(0xC9) f(0xCA) f(0xCB) f(0xCC) f(0xCD) f(0xCE) f(0xCF) \
    f(0xD0) f(0xD1) f(0xD2) f(0xD3) f(0xD4) f(0xD5) f(0xD6) f(0xD7) \
    f(0xD8) f(0xD9) f(0xDA) f(0xDB) f(0xDC) f(0xDD) f(0xDE) f(0xDF) \
    f(0xE0) f(0xE1) f(0xE2) f(0xE3) f(0xE4) f(0xE5) f(0xE6) f(0xE7) \
    f(0xE8) f(0xE9) f(0xEA) f(0xEB) f(0xEC) f(0xED) f(0xEE) f(0xEF) \
    f(0xF0) f(0xF1) f(0xF2) f(0xF3) f(0xF4) f(0xF5) f(0xF6) f(0xF7) \
    f(0xF8) f(0xF9) f(0xFA) f(0xFB) f(0xFC) f(0xFD) f(0xFE) f(0xFF)
// clang-format on

template <class M>
[[gnu::always_inline]] inline void execute_main(M& m, std::uint8_t op, unsigned pc)
{
    switch (op) {
#define CORVANTIS_CASE(n) \
    case n: execute_op<n>(m, pc); return;
        CORVANTIS_EACH_OPCODE(CORVANTIS_CASE)
#undef CORVANTIS_CASE
    }
}

}   // namespace core
