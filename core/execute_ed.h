#pragma once

// The ED group, generic over the state it runs on: the step's Machine or a
// batch's local copy of the registers.
#include "core/alu.h"
#include "core/executors.h"
#include "core/op_tables.h"
#include "core/registers.h"

namespace core::generic {

constexpr std::uint8_t xy = flag::x | flag::y;

template <class M>
[[gnu::always_inline]] inline unsigned get_pair(const M& m, unsigned rr)
{
    switch (rr & 3) {
    case 0: return m.bc();
    case 1: return m.de();
    case 2: return m.hl();
    default: return m.reg_sp;
    }
}

template <class M>
[[gnu::always_inline]] inline void set_pair(M& m, unsigned rr, unsigned v)
{
    switch (rr & 3) {
    case 0: m.set_bc(v); break;
    case 1: m.set_de(v); break;
    case 2: m.set_hl(v); break;
    default: m.reg_sp = static_cast<std::uint16_t>(v); break;
    }
}

// One iteration of a block instruction; returns true when a repeating form
// goes round again. Bit 3 of the opcode selects the down direction.
template <class M>
[[gnu::always_inline]] inline bool block_step(M& m, unsigned op)
{
    const unsigned delta = (op & 0x08) != 0 ? 0xFFFFu : 1u;
    const bool repeating = (op & 0x10) != 0;
    switch (op & 3) {
    case 0: {   // LDI, LDD, LDIR, LDDR (ld)
        const unsigned de = m.de(), hl = m.hl(), bc = (m.bc() - 1) & 0xFFFF;
        m.last_write_address = static_cast<std::uint16_t>(de);
        write_byte(m, de, read_byte(m, hl));
        m.set_de(de + delta);
        m.set_hl(hl + delta);
        m.set_bc(bc);
        m.f = static_cast<std::uint8_t>((m.f & (flag::s | flag::z | flag::c | xy))
                                        | (bc != 0 ? flag::pv : 0));
        return repeating && bc != 0;
    }
    case 1: {   // CPI, CPD, CPIR, CPDR (cp)
        const unsigned a = m.reg_a, v = read_byte(m, m.hl()), d = (a - v) & 0xFF;
        const unsigned bc = (m.bc() - 1) & 0xFFFF;
        m.set_hl(m.hl() + delta);
        m.set_bc(bc);
        m.f = static_cast<std::uint8_t>((m.f & (flag::c | xy)) | (sz53[d] & (flag::s | flag::z))
                                        | ((a & 0x0F) < (v & 0x0F) ? flag::h : 0)
                                        | (bc != 0 ? flag::pv : 0) | flag::n);
        return repeating && bc != 0 && d != 0;
    }
    case 2: {   // INI, IND, INIR, INDR (io)
        const std::uint8_t v = io_read(m, m.reg_c);
        const unsigned hl = m.hl();
        m.last_write_address = static_cast<std::uint16_t>(hl);
        write_byte(m, hl, v);
        m.set_hl(hl + delta);
        --m.reg_b;
        store_flags(m, (m.f & (flag::h | flag::pv | flag::c)) | sz53[m.reg_b]
                           | ((v & 0x80) != 0 ? flag::n : 0));
        return repeating && m.reg_b != 0;
    }
    default: {   // OUTI, OUTD, OTIR, OTDR (io)
        io_write(m, m.reg_c, read_byte(m, m.hl()));
        m.set_hl(m.hl() + delta);
        --m.reg_b;
        // N from the byte the new HL points at, not the one sent.
        store_flags(m, (m.f & (flag::h | flag::pv | flag::c)) | sz53[m.reg_b]
                           | ((read_byte(m, m.hl()) & 0x80) != 0 ? flag::n : 0));
        return repeating && m.reg_b != 0;
    }
    }
}

template <class M>
[[gnu::always_inline]] inline bool execute_ed(M& m)
{
    const unsigned pc = m.reg_pc, op = read_byte(m, pc + 1);
    const OpInfo& info = ed_ops[op];
    if ((info.kind & op::valid) == 0
        || ((info.kind & op::unofficial) != 0 && m.opt_unofficial == 0))
        return false;
    m.tstates = info.t;
    if (op >= 0xA0) {
        if (block_step(m, op)) {
            m.tstates = info.t_taken;   // PC stays, so the next step repeats it
            return true;
        }
        m.reg_pc = static_cast<std::uint16_t>(pc + info.length);
        return true;
    }
    const unsigned row = (op >> 3) & 7;
    switch (op & 7) {
    case 0: {   // IN r,(C); IN (C) keeps the value nowhere
        const std::uint8_t v = io_read(m, m.reg_c);
        if (row != 6) reg8(m, row) = v;
        store_flags(m, szxyp[v] | (m.f & flag::c));
        break;
    }
    case 1:   // OUT (C),r; OUT (C),0 sends 0
        io_write(m, m.reg_c, row == 6 ? 0 : reg8(m, row));
        break;
    case 2:
        if ((row & 1) != 0) alu_adc_hl(m, get_pair(m, row >> 1));
        else alu_sbc_hl(m, get_pair(m, row >> 1));
        break;
    case 3: {
        const unsigned nn = read_word(m, pc + 2);
        if ((row & 1) != 0) {
            set_pair(m, row >> 1, read_word(m, nn));
        } else {
            m.last_write_address = static_cast<std::uint16_t>(nn);
            write_word(m, nn, get_pair(m, row >> 1));
        }
        break;
    }
    case 4: {   // NEG; X and Y keep their values (ng)
        const unsigned a = m.reg_a;
        m.reg_a = static_cast<std::uint8_t>(0 - a);
        m.f = static_cast<std::uint8_t>(
            (m.f & xy) | (sz53[m.reg_a] & (flag::s | flag::z)) | ((a & 0x0F) != 0 ? flag::h : 0)
            | (a == 0x80 ? flag::pv : 0) | (a != 0 ? flag::c : 0) | flag::n);
        break;
    }
    case 5:   // RETN, RETI
        m.reg_pc = pop_word(m);
        m.iff1 = m.iff2;
        if (op != 0x4D) {
            m.nmi_button_enabled = true;
            if (m.iff1) m.int_button_enabled = true;
        }
        return true;
    case 6: {
        static constexpr std::uint8_t mode[4] = {0, 0, 1, 2};
        m.int_mode = mode[row & 3];
        break;
    }
    default:
        switch (row) {
        case 0: m.reg_i = m.reg_a; break;
        case 1: write_r(m, m.reg_a); break;
        case 2:
        case 3:   // LD A,I and LD A,R: P/V reports IFF2
            m.reg_a = row == 2 ? m.reg_i : read_r(m);
            store_flags(m, sz53[m.reg_a] | (m.iff2 ? flag::pv : 0) | (m.f & flag::c));
            break;
        default: {   // RRD (row 4), RLD (row 5)
            const unsigned a = m.hl(), v = read_byte(m, a), low_a = m.reg_a & 0x0F;
            unsigned stored;
            if (row == 4) {
                m.reg_a = static_cast<std::uint8_t>((m.reg_a & 0xF0) | (v & 0x0F));
                stored = low_a << 4 | v >> 4;
            } else {
                m.reg_a = static_cast<std::uint8_t>((m.reg_a & 0xF0) | v >> 4);
                stored = (v & 0x0F) << 4 | low_a;
            }
            m.last_write_address = static_cast<std::uint16_t>(a);
            write_byte(m, a, stored);
            store_flags(m, szxyp[m.reg_a] | (m.f & flag::c));
            break;
        }
        }
        break;
    }
    m.reg_pc = static_cast<std::uint16_t>(pc + info.length);
    return true;
}

}   // namespace core::generic
