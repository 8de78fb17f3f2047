#pragma once

// The four prefixes, generic over the state they run on.
#include "core/execute_cb.h"
#include "core/execute_ed.h"
#include "core/execute_index.h"
#include "core/memory_access.h"

namespace core::generic {

// A prefix that begins no instruction is a step of its own: only the prefix
// counts as executed, and the next byte is fetched by the next step.
template <class M>
[[gnu::always_inline]] inline void prefix_alone(M& m, TextKind kind)
{
    m.last.kind = m.opt_unofficial != 0 ? kind : TextKind::unrecognized;
    m.tstates = 4;
    m.reg_pc = static_cast<std::uint16_t>(m.reg_pc + 1);
    decrement_r(m);
}

// An unused ED or CB form consumes both bytes while unofficial instructions are on.
template <class M>
[[gnu::always_inline]] inline void two_byte_nop(M& m, TextKind kind)
{
    if (m.opt_unofficial == 0) {
        prefix_alone(m, kind);
        return;
    }
    m.last.kind = kind;
    m.tstates = 8;
    m.reg_pc = static_cast<std::uint16_t>(m.reg_pc + 2);
}

// The group of one prefix, known at compile time.
template <std::uint8_t prefix, class M>
[[gnu::always_inline]] inline void prefix_group(M& m)
{
    increment_r(m);   // the second opcode fetch
    if constexpr (prefix == 0xDD) {
        if (!generic::execute_dd(m)) prefix_alone(m, TextKind::dd_nop);
    } else if constexpr (prefix == 0xFD) {
        if (!generic::execute_fd(m)) prefix_alone(m, TextKind::fd_nop);
    } else if constexpr (prefix == 0xED) {
        if (!generic::execute_ed(m)) two_byte_nop(m, TextKind::ed_nop);
    } else {
        if (!generic::execute_cb(m)) two_byte_nop(m, TextKind::cb_nop);
    }
}

template <class M>
[[gnu::always_inline]] inline void execute_prefixed(M& m, std::uint8_t prefix)
{
    switch (prefix) {
    case 0xDD: prefix_group<0xDD>(m); break;
    case 0xFD: prefix_group<0xFD>(m); break;
    case 0xED: prefix_group<0xED>(m); break;
    default: prefix_group<0xCB>(m); break;
    }
}

}   // namespace core::generic
