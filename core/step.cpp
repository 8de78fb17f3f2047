#include <cstring>

#include "core/execute.h"
#include "core/execute_main.h"
#include "core/flags.h"
#include "core/step_hooks.h"

namespace core {
namespace {

// One 8-byte store per record: the step runs this twice for every instruction.
inline void keep_bytes(const Machine& m, InstructionRecord& record, std::uint16_t address)
{
    std::uint32_t bytes;
    if (address <= 0xFFFC) {
        std::memcpy(&bytes, &m.memory[address], 4);
    } else {
        bytes = 0;
        for (unsigned i = 0; i < 4; ++i)
            bytes |= std::uint32_t{m.memory[static_cast<std::uint16_t>(address + i)]} << (8 * i);
    }
    InstructionRecord r;
    r.address = address;
    r.kind = TextKind::decoded;
    r.unofficial = m.opt_unofficial != 0 ? 1 : 0;
    std::memcpy(r.bytes.data(), &bytes, 4);
    record = r;
}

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

void execute_instruction(Machine& m)
{
    if (m.ei_pending) {
        m.ei_pending = false;
        apply_ei(m);
    }
    if ((m.obligations & obligation::before_step) != 0 && m.hooks != nullptr) [[unlikely]]
        m.hooks->before_instruction(m);

    keep_bytes(m, m.last, m.reg_pc);
    increment_r(m);
    const std::uint8_t op = m.last.bytes[0];
    bool halt = false;
    switch (op) {
    case 0xDD:
        increment_r(m);
        if (!execute_dd(m))
            prefix_alone(m, TextKind::dd_nop);
        break;
    case 0xFD:
        increment_r(m);
        if (!execute_fd(m))
            prefix_alone(m, TextKind::fd_nop);
        break;
    case 0xED:
        increment_r(m);
        if (!execute_ed(m))
            two_byte_nop(m, TextKind::ed_nop);
        break;
    case 0xCB:
        increment_r(m);
        if (!execute_cb(m))
            two_byte_nop(m, TextKind::cb_nop);
        break;
    default:
        execute_main(m, op);
        halt = op == 0x76;
        break;
    }
    if (m.opt_unofficial == 0) {   // X and Y are not computed: they hold one constant
        constexpr std::uint8_t xy = flag::x | flag::y;
        const std::uint8_t value = m.opt_ff_defaults ? xy : 0;
        m.f = static_cast<std::uint8_t>((m.f & ~xy) | value);
        m.alt_f = static_cast<std::uint8_t>((m.alt_f & ~xy) | value);
    }
    ++m.instruction_count;
    m.clock_cycles += m.tstates;
    m.halted = halt;
    keep_bytes(m, m.next, m.reg_pc);

    if ((m.obligations & obligation::after_step) != 0 && m.hooks != nullptr) [[unlikely]]
        m.hooks->after_instruction(m);
}

}  // namespace core
