#pragma once

// The CB group, generic over the state it runs on: the step's Machine or a
// batch's local copy of the registers.
#include "core/alu.h"
#include "core/executors.h"
#include "core/op_tables.h"
#include "core/registers.h"

namespace core::generic {

template <class M>
[[gnu::always_inline]] inline bool execute_cb(M& m)
{
    const unsigned pc = m.reg_pc, op = read_byte(m, pc + 1);
    const OpInfo& info = cb_ops[op];
    if ((info.kind & op::unofficial) != 0 && m.opt_unofficial == 0) return false;   // SLL
    m.tstates = info.t;
    if ((op & 7) == 6) {
        const unsigned a = m.hl();
        const std::uint8_t r = bit_group(m, op, read_byte(m, a));
        if ((op & 0xC0) != 0x40) {
            m.last_write_address = static_cast<std::uint16_t>(a);
            write_byte(m, a, r);
        }
    } else {
        std::uint8_t& reg = reg8(m, op);
        reg = bit_group(m, op, reg);
    }
    m.reg_pc = static_cast<std::uint16_t>(pc + info.length);
    return true;
}

}   // namespace core::generic
