#include "core/executors.h"
#include "core/flags.h"

namespace core {
namespace {

// A prefix that begins no instruction is a step of its own: only the prefix
// counts as executed, and the next byte is fetched by the next step.
inline void prefix_alone(Machine& m, TextKind kind)
{
    m.last.kind = m.opt_unofficial != 0 ? kind : TextKind::unrecognized;
    m.tstates = 4;
    m.reg_pc = static_cast<std::uint16_t>(m.reg_pc + 1);
    decrement_r(m);
}

// An unused ED or CB form consumes both bytes while unofficial instructions are on.
inline void two_byte_nop(Machine& m, TextKind kind)
{
    if (m.opt_unofficial == 0) {
        prefix_alone(m, kind);
        return;
    }
    m.last.kind = kind;
    m.tstates = 8;
    m.reg_pc = static_cast<std::uint16_t>(m.reg_pc + 2);
}

}  // namespace

void execute_prefixed(Machine& m, std::uint8_t prefix)
{
    increment_r(m);   // the second opcode fetch
    switch (prefix) {
    case 0xDD:
        if (!execute_dd(m))
            prefix_alone(m, TextKind::dd_nop);
        break;
    case 0xFD:
        if (!execute_fd(m))
            prefix_alone(m, TextKind::fd_nop);
        break;
    case 0xED:
        if (!execute_ed(m))
            two_byte_nop(m, TextKind::ed_nop);
        break;
    default:
        if (!execute_cb(m))
            two_byte_nop(m, TextKind::cb_nop);
        break;
    }
}

}  // namespace core
