/*
 * Executes one unprefixed opcode on the Machine. execute_main sets tstates from main_ops and
 * performs the operation. It then advances PC by the table length, unless a jump, call, return or
 * restart has already set PC and returned. Conditional branches switch tstates to the table's
 * taken cost when their condition holds. Each memory store first records its address in
 * last_write_address. The prefix bytes CB, DD, ED and FD only advance PC here, and EI only sets
 * ei_pending.
 */
#include <utility>

#include "core/alu.h"
#include "core/execute.h"
#include "core/op_tables.h"
#include "core/registers.h"

namespace core {
namespace {

constexpr std::uint8_t xy = flag::x | flag::y;
// S, Z and P/V are kept unchanged by the accumulator rotates, SCF and CCF.
constexpr std::uint8_t szp = flag::s | flag::z | flag::pv;

// The ALU operation of bits 5-3 of an 80-BF or C6-FE opcode.
inline void alu_op(Machine& m, unsigned op, unsigned v)
{
    switch ((op >> 3) & 7) {
    case 0: alu_add(m, v); break;
    case 1: alu_adc(m, v); break;
    case 2: alu_sub(m, v); break;
    case 3: alu_sbc(m, v); break;
    case 4: alu_and(m, v); break;
    case 5: alu_xor(m, v); break;
    case 6: alu_or(m, v); break;
    default: alu_cp(m, v); break;
    }
}

// The decimal adjust of the chip: the correction from H, C and the digits,
// H from the low digit, C kept or set, N kept.
inline void daa(Machine& m)
{
    // Example: A=0x3C after an add with N, H and C clear; the low digit 0xC exceeds 9, so the
    // correction is 0x06, A becomes 0x42, H is set and C stays clear.
    const unsigned a = m.reg_a, low = a & 0x0F;
    unsigned correction = 0, carry = m.f & flag::c;
    if ((m.f & flag::h) != 0 || low > 9)
        correction = 0x06;
    // The test is on the original A: 0x9A gets the correction 0x66 and becomes 0x00 with C set.
    if (carry != 0 || a > 0x99) {
        correction |= 0x60;
        carry = flag::c;
    }
    unsigned half;
    // After a subtract the correction is taken away: 0x0F with H and N set gets 0x06, so A becomes
    // 0x09, and H clears because 0xF is not below 6.
    if ((m.f & flag::n) != 0) {
        m.reg_a = static_cast<std::uint8_t>(a - correction);
        half = (m.f & flag::h) != 0 && low < 6 ? flag::h : 0;
    } else {
        m.reg_a = static_cast<std::uint8_t>(a + correction);
        half = low > 9 ? flag::h : 0;
    }
    store_flags(m, szxyp[m.reg_a] | half | carry | (m.f & flag::n));
}

inline unsigned get_pair(const Machine& m, unsigned rr)
{
    switch (rr & 3) {
    case 0: return m.bc();
    case 1: return m.de();
    case 2: return m.hl();
    default: return m.reg_sp;
    }
}

inline void set_pair(Machine& m, unsigned rr, unsigned v)
{
    switch (rr & 3) {
    case 0: m.set_bc(v); break;
    case 1: m.set_de(v); break;
    case 2: m.set_hl(v); break;
    default: m.reg_sp = static_cast<std::uint16_t>(v); break;
    }
}

inline void relative_jump(Machine& m, unsigned pc)
{
    // The target is the address after the two-byte instruction plus the signed offset, so an
    // offset of 0xFE jumps back to the instruction itself.
    m.reg_pc = static_cast<std::uint16_t>(pc + 2 + static_cast<std::int8_t>(read_byte(m, pc + 1)));
}

}  // namespace

void execute_main(Machine& m, std::uint8_t op)
{
    const unsigned pc = m.reg_pc;
    const OpInfo& info = main_ops[op];
    // Taken branches later replace this with t_taken, so tstates holds only this instruction's
    // cost.
    m.tstates = info.t;
    switch (op) {
    case 0x00: break;   // NOP
    case 0x01: case 0x11: case 0x21: case 0x31:   // LD rr,nn
        set_pair(m, op >> 4, read_word(m, pc + 1));
        break;
    // The assignment inside the argument records the store address before write_byte runs.
    case 0x02: write_byte(m, m.last_write_address = m.bc(), m.reg_a); break;
    case 0x12: write_byte(m, m.last_write_address = m.de(), m.reg_a); break;
    case 0x0A: m.reg_a = read_byte(m, m.bc()); break;
    case 0x1A: m.reg_a = read_byte(m, m.de()); break;
    case 0x03: case 0x13: case 0x23: case 0x33:   // INC rr
        set_pair(m, op >> 4, get_pair(m, op >> 4) + 1);
        break;
    case 0x0B: case 0x1B: case 0x2B: case 0x3B:   // DEC rr
        set_pair(m, op >> 4, get_pair(m, op >> 4) - 1);
        break;
    case 0x09: case 0x19: case 0x29: case 0x39:   // ADD HL,rr
        alu_add_hl(m, get_pair(m, op >> 4));
        break;
    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C: {
        // Bits 5-3 of the opcode select the register; 0x34 and 0x35, the (HL) forms, are handled
        // separately below.
        std::uint8_t& r = reg8(m, op >> 3);
        r = alu_inc(m, r);
        break;
    }
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D: {
        std::uint8_t& r = reg8(m, op >> 3);
        r = alu_dec(m, r);
        break;
    }
    case 0x34: {
        // The (HL) forms record the address, then read, apply the ALU step and write back to the
        // same address.
        const unsigned a = m.last_write_address = m.hl();
        write_byte(m, a, alu_inc(m, read_byte(m, a)));
        break;
    }
    case 0x35: {
        const unsigned a = m.last_write_address = m.hl();
        write_byte(m, a, alu_dec(m, read_byte(m, a)));
        break;
    }
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E:
        reg8(m, op >> 3) = read_byte(m, pc + 1);
        break;
    case 0x36: write_byte(m, m.last_write_address = m.hl(), read_byte(m, pc + 1)); break;
    case 0x07: {   // RLCA
        const unsigned a = m.reg_a;
        // Bit 7 goes to both bit 0 and C: 0x81 becomes 0x03 with C set.
        m.reg_a = static_cast<std::uint8_t>(a << 1 | a >> 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a >> 7));
        break;
    }
    case 0x0F: {   // RRCA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a >> 1 | a << 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a & 1));
        break;
    }
    case 0x17: {   // RLA
        const unsigned a = m.reg_a;
        // The old carry enters bit 0, which relies on C being bit 0 of F, as a >> 7 does when it
        // sets C.
        m.reg_a = static_cast<std::uint8_t>(a << 1 | (m.f & flag::c));
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a >> 7));
        break;
    }
    case 0x1F: {   // RRA
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(a >> 1 | (m.f & flag::c) << 7);
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | (a & 1));
        break;
    }
    case 0x08: {   // EX AF,AF'
        std::swap(m.reg_a, m.alt_a);
        std::swap(m.f, m.alt_f);
        break;
    }
    case 0x10:   // DJNZ
        // B is decremented before the test, so B=0 on entry makes the loop run 256 times.
        if (--m.reg_b != 0) {
            m.tstates = info.t_taken;
            relative_jump(m, pc);
            return;
        }
        break;
    case 0x18:
        relative_jump(m, pc);
        return;
    case 0x20: case 0x28: case 0x30: case 0x38:
        // Bits 4-3 give a condition number from 0 to 3; relative jumps have only these four.
        if (condition(m, (op >> 3) & 3)) {
            m.tstates = info.t_taken;
            relative_jump(m, pc);
            return;
        }
        break;
    case 0x22: {
        const unsigned a = m.last_write_address = read_word(m, pc + 1);
        write_word(m, a, m.hl());
        break;
    }
    case 0x2A: m.set_hl(read_word(m, read_word(m, pc + 1))); break;
    case 0x32: write_byte(m, m.last_write_address = read_word(m, pc + 1), m.reg_a); break;
    case 0x3A: m.reg_a = read_byte(m, read_word(m, pc + 1)); break;
    case 0x27: daa(m); break;
    case 0x2F:   // CPL
        m.reg_a = static_cast<std::uint8_t>(~m.reg_a);
        store_flags(m, (m.f & (szp | flag::c)) | (m.reg_a & xy) | flag::h | flag::n);
        break;
    case 0x37:   // SCF
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | flag::c);
        break;
    case 0x3F:   // CCF
        // The old carry shifted left by 4 becomes H, and the XOR inverts C.
        store_flags(m, (m.f & szp) | (m.reg_a & xy) | ((m.f & flag::c) << 4)
                           | ((m.f & flag::c) ^ flag::c));
        break;
    case 0x76:   // HALT: stays on the HALT, so the next step executes it again
        if (m.opt_halt_stops)
            m.stop_request = true;
        break;
    case 0xC3:
        m.reg_pc = read_word(m, pc + 1);
        return;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA:
        if (condition(m, op >> 3)) {
            m.reg_pc = read_word(m, pc + 1);
            return;
        }
        break;
    case 0xCD: {
        // The target is read before the push, so a push onto the operand bytes cannot change where
        // the call goes; the return address pc+3 is the byte after the CALL.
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
        break;
    case 0xC9:
        m.reg_pc = pop_word(m);
        return;
    case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:
        if (condition(m, op >> 3)) {
            m.tstates = info.t_taken;
            m.reg_pc = pop_word(m);
            return;
        }
        break;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
        push_word(m, pc + 1);
        // The restart address is bits 5-3 of the opcode times 8: 0xEF goes to 0x28, with pc+1
        // pushed.
        m.reg_pc = op & 0x38;
        return;
    case 0xC1: m.set_bc(pop_word(m)); break;
    case 0xD1: m.set_de(pop_word(m)); break;
    case 0xE1: m.set_hl(pop_word(m)); break;
    case 0xF1: {
        const unsigned w = pop_word(m);
        m.reg_a = static_cast<std::uint8_t>(w >> 8);
        m.f = static_cast<std::uint8_t>(w);
        break;
    }
    case 0xC5: push_word(m, m.bc()); break;
    case 0xD5: push_word(m, m.de()); break;
    case 0xE5: push_word(m, m.hl()); break;
    // F goes in the low byte and A in the high byte, matching POP AF above.
    case 0xF5: push_word(m, m.reg_a << 8 | m.f); break;
    case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
        alu_op(m, op, read_byte(m, pc + 1));
        break;
    case 0xD3: io_write(m, read_byte(m, pc + 1), m.reg_a); break;
    case 0xDB: m.reg_a = io_read(m, read_byte(m, pc + 1)); break;
    case 0xD9:   // EXX
        std::swap(m.reg_b, m.alt_b);
        std::swap(m.reg_c, m.alt_c);
        std::swap(m.reg_d, m.alt_d);
        std::swap(m.reg_e, m.alt_e);
        std::swap(m.reg_h, m.alt_h);
        std::swap(m.reg_l, m.alt_l);
        break;
    case 0xE3: {   // EX (SP),HL
        // The old stack word is read before HL is written over it.
        const unsigned w = read_word(m, m.reg_sp);
        write_word(m, m.last_write_address = m.reg_sp, m.hl());
        m.set_hl(w);
        break;
    }
    case 0xE9:
        m.reg_pc = m.hl();
        return;
    case 0xEB:
        std::swap(m.reg_d, m.reg_h);
        std::swap(m.reg_e, m.reg_l);
        break;
    case 0xF3:
        // DI takes effect at once, clearing both flip-flops, whereas EI only sets ei_pending.
        m.iff1 = m.iff2 = false;
        m.int_button_enabled = false;
        break;
    case 0xFB: m.ei_pending = true; break;   // takes effect at the start of the next step
    case 0xF9: m.reg_sp = m.hl(); break;
    case 0xCB: case 0xDD: case 0xED: case 0xFD: break;   // prefixes: the step's business
    default:
        // Only 0x40-0xBF reach the default, since 0x76 is caught above; d and s are therefore
        // never both 6.
        if (op < 0x80) {   // LD r,r' with (HL) as code 6
            const unsigned d = (op >> 3) & 7, s = op & 7;
            if (s == 6)
                reg8(m, d) = read_byte(m, m.hl());
            else if (d == 6)
                write_byte(m, m.last_write_address = m.hl(), reg8(m, s));
            else
                reg8(m, d) = reg8(m, s);
        } else {   // ALU A,r
            const unsigned s = op & 7;
            alu_op(m, op, s == 6 ? read_byte(m, m.hl()) : reg8(m, s));
        }
        break;
    }
    // Reached by every form that does not set PC itself; a branch that is not taken steps over its
    // operand bytes here.
    m.reg_pc = static_cast<std::uint16_t>(pc + info.length);
}

}  // namespace core
