/*
 * Executes DD and FD prefixed instructions over any state type M that offers the register fields
 * and the memory helpers. execute_index reads the opcode after the prefix and hands DD CB and FD
 * CB forms to execute_index_cb. It returns false for opcodes the table marks invalid, or
 * unofficial while unofficial instructions are off. Otherwise it runs the form with the chosen
 * index register passed by reference, so IX and IY share one body. Each form sets tstates from the
 * table and records last_write_address before each memory write. PC advances by the table length
 * unless the form jumps.
 */
#pragma once

// The DD and FD groups with their bit forms, generic over the state they run on:
// the step's Machine or a batch's local copy of the registers.
#include "core/alu.h"
#include "core/executors.h"
#include "core/op_tables.h"
#include "core/registers.h"

namespace core::generic {

// (IX+d) with d the signed byte at address, wrapped to 16 bits.
template <class M>
[[gnu::always_inline]] inline std::uint16_t indexed_address(const M& m, unsigned ix,
                                                            unsigned address)
{
    // The displacement byte is sign-extended before the add, so d=0xFE with IX=0x1000 gives
    // 0x0FFE, and the cast wraps 0xFFFF+1 to 0.
    return static_cast<std::uint16_t>(ix + static_cast<std::int8_t>(read_byte(m, address)));
}

// Register operands with H and L standing for the index register's halves.
template <class M>
[[gnu::always_inline]] inline std::uint8_t get_half(M& m, const std::uint16_t& ix, unsigned code)
{
    // Codes 4 and 5 select the high and low byte of ix; every other code goes to reg8.
    switch (code & 7) {
    case 4: return static_cast<std::uint8_t>(ix >> 8);
    case 5: return static_cast<std::uint8_t>(ix);
    default: return reg8(m, code);
    }
}

template <class M>
[[gnu::always_inline]] inline void set_half(M& m, std::uint16_t& ix, unsigned code, unsigned v)
{
    switch (code & 7) {
    // Only the addressed half changes; v is masked to 8 bits so a wider value cannot spill into
    // the other half.
    case 4: ix = static_cast<std::uint16_t>((ix & 0x00FF) | (v & 0xFF) << 8); break;
    case 5: ix = static_cast<std::uint16_t>((ix & 0xFF00) | (v & 0xFF)); break;
    default: reg8(m, code) = static_cast<std::uint8_t>(v); break;
    }
}

template <class M>
[[gnu::always_inline]] inline void alu_op(M& m, unsigned op, unsigned v)
{
    // Bits 5-3 select the operation: 0x96 gives (0x96 >> 3) & 7 = 2, the subtract.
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

template <class M>
[[gnu::always_inline]] inline bool execute_index_cb(M& m, std::uint16_t ix)
{
    // For DD CB d op the displacement sits at pc+2 and the opcode after it at pc+3.
    const unsigned pc = m.reg_pc, op = read_byte(m, pc + 3);
    const std::uint16_t ea = indexed_address(m, ix, pc + 2);
    const OpInfo& info = index_cb_ops[op];
    const bool refused = (info.kind & op::unofficial) != 0 && m.opt_unofficial == 0;
    const bool writes = (op & 0xC0) != 0x40;            // a BIT only tests its byte
    if (refused || writes) m.last_write_address = ea;   // a refused form records it too
    // A refused form returns before tstates or PC change, though last_write_address is already
    // set.
    if (refused) return false;
    m.tstates = info.t;
    const std::uint8_t r = bit_group(m, op, read_byte(m, ea));
    if (writes) {
        if ((op & 7) != 6) reg8(m, op) = r;   // the register copy gets exactly the byte stored
        write_byte(m, ea, r);
    }
    m.reg_pc = static_cast<std::uint16_t>(pc + info.length);
    return true;
}

template <class M>
[[gnu::always_inline]] inline bool execute_index(M& m, std::uint16_t& ix)
{
    const unsigned pc = m.reg_pc, op = read_byte(m, pc + 1);
    // DD CB and FD CB go to the bit-form executor before index_ops is consulted.
    if (op == 0xCB) return generic::execute_index_cb(m, ix);
    const OpInfo& info = index_ops[op];
    if ((info.kind & op::valid) == 0
        || ((info.kind & op::unofficial) != 0 && m.opt_unofficial == 0))
        return false;
    // tstates is assigned, not added, so it holds only this instruction's cost.
    m.tstates = info.t;
    switch (op) {
    case 0x09:
    case 0x19:
    case 0x29:
    case 0x39: {   // ADD IX,rr with IX for HL
        // Pair code 2 means the index register here, so 0x29 doubles IX rather than adding HL.
        const unsigned v = op == 0x09 ? m.bc() : op == 0x19 ? m.de() : op == 0x29 ? ix : m.reg_sp;
        ix = add16(m, ix, v);
        break;
    }
    case 0x21: ix = read_word(m, pc + 2); break;
    case 0x22: {
        const unsigned nn = read_word(m, pc + 2);
        m.last_write_address = static_cast<std::uint16_t>(nn);
        write_word(m, nn, ix);
        break;
    }
    case 0x2A: ix = read_word(m, read_word(m, pc + 2)); break;
    // INC IX and DEC IX wrap through the 16-bit reference and set no flags.
    case 0x23: ++ix; break;
    case 0x2B: --ix; break;
    case 0x24:
    // op >> 3 gives 4 for 0x24 and 5 for 0x2C, selecting the high or low half of the index
    // register.
    case 0x2C: set_half(m, ix, op >> 3, alu_inc(m, get_half(m, ix, op >> 3))); break;
    case 0x25:
    case 0x2D: set_half(m, ix, op >> 3, alu_dec(m, get_half(m, ix, op >> 3))); break;
    case 0x26:
    case 0x2E: set_half(m, ix, op >> 3, read_byte(m, pc + 2)); break;
    case 0x34:
    case 0x35: {
        // One computed address serves both the read and the write back of INC or DEC (IX+d).
        const std::uint16_t ea = indexed_address(m, ix, pc + 2);
        const std::uint8_t v = read_byte(m, ea);
        m.last_write_address = ea;
        write_byte(m, ea, op == 0x34 ? alu_inc(m, v) : alu_dec(m, v));
        break;
    }
    case 0x36: {
        // LD (IX+d),n takes d from pc+2 and n from pc+3.
        const std::uint16_t ea = indexed_address(m, ix, pc + 2);
        m.last_write_address = ea;
        write_byte(m, ea, read_byte(m, pc + 3));
        break;
    }
    case 0xE1: ix = pop_word(m); break;
    case 0xE3: {
        // The old stack word is read before IX is written over it, so the two swap.
        const std::uint16_t old = read_word(m, m.reg_sp);
        m.last_write_address = m.reg_sp;
        write_word(m, m.reg_sp, ix);
        ix = old;
        break;
    }
    case 0xE5: push_word(m, ix); break;
    // JP (IX) returns early so the length is not added to the new PC.
    case 0xE9: m.reg_pc = ix; return true;
    case 0xF9: m.reg_sp = ix; break;
    default:
        if (op >= 0x40 && op < 0x80) {
            const unsigned d = (op >> 3) & 7, s = op & 7;
            // With (IX+d) on one side the other operand goes through reg8, so LD H,(IX+d) loads H,
            // not the index half.
            if (s == 6) {
                reg8(m, d) = read_byte(m, indexed_address(m, ix, pc + 2));
            } else if (d == 6) {
                const std::uint16_t ea = indexed_address(m, ix, pc + 2);
                m.last_write_address = ea;
                write_byte(m, ea, reg8(m, s));
            } else {
                // Without (IX+d), H and L codes on either side mean the index halves: 0x65 copies
                // the low half into the high half.
                set_half(m, ix, d, get_half(m, ix, s));
            }
        } else {   // 80-BF
            const unsigned s = op & 7;
            // Code 6 takes the byte at (IX+d); codes 4 and 5 take the index halves, so 0x84 adds
            // the high half.
            alu_op(m, op,
                   s == 6 ? read_byte(m, indexed_address(m, ix, pc + 2)) : get_half(m, ix, s));
        }
        break;
    }
    // The table length is added to the PC of the prefix byte, which is where displacements and
    // operands are read from.
    m.reg_pc = static_cast<std::uint16_t>(pc + info.length);
    return true;
}

template <class M>
[[gnu::always_inline]] inline bool execute_dd(M& m)
{
    // The index register is passed by reference so the shared body updates the state's own field.
    return execute_index(m, m.reg_ix);
}
template <class M>
[[gnu::always_inline]] inline bool execute_fd(M& m)
{
    return execute_index(m, m.reg_iy);
}
template <class M>
[[gnu::always_inline]] inline bool execute_ddcb(M& m)
{
    return execute_index_cb(m, m.reg_ix);
}
template <class M>
[[gnu::always_inline]] inline bool execute_fdcb(M& m)
{
    return execute_index_cb(m, m.reg_iy);
}

}   // namespace core::generic
