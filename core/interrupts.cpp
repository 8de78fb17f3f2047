#include "core/interrupts.h"

#include "core/memory_access.h"
#include "core/step.h"

namespace core {
namespace {

void push_return_address(Machine& m)
{
    // A halted CPU continues after its HALT when the routine returns.
    const std::uint16_t ret = m.halted ? static_cast<std::uint16_t>(m.reg_pc + 1) : m.reg_pc;
    m.halted = false;
    push_word(m, ret);
}

void keep_acceptance(Machine& m, TextKind kind)
{
    m.instruction_count += 1;
    m.last = {};
    m.last.kind = kind;
    m.last.address = m.reg_pc;   // the trace record shows the routine's address
    keep_next(m);
}

}   // namespace

void keep_next(Machine& m)
{
    using namespace step_detail;
    keep_bytes(m.next, record_head(m) | m.reg_pc, bytes_at(m, m.reg_pc));
}

void take_pending_ei(Machine& m)
{
    m.obligations &= ~obligation::ei_waiting;
    if (!m.ei_pending) return;
    m.ei_pending = false;
    apply_ei(m);
}

void accept_nmi(Machine& m)
{
    take_pending_ei(m);
    m.nmi_pending = false;
    increment_r(m);
    push_return_address(m);
    m.reg_pc = 0x0066;
    m.iff1 = false;
    m.nmi_button_enabled = m.int_button_enabled = false;
    m.clock_cycles += 11;
    keep_acceptance(m, TextKind::nmi);
}

void accept_int(Machine& m, int choice)
{
    take_pending_ei(m);
    m.int_pending = false;
    increment_r(m);
    push_return_address(m);
    m.iff1 = m.iff2 = false;
    m.int_button_enabled = false;
    if (m.int_mode == 2) {
        m.clock_cycles += 19;
        const unsigned table = m.reg_i * 256u + static_cast<unsigned>(choice & 0xFF);
        m.reg_pc = static_cast<std::uint16_t>(m.memory[(table + 1) & 0xFFFF] * 256
                                              + m.memory[table & 0xFFFF]);
    } else if (m.int_mode == 0) {
        m.clock_cycles += 13;
        m.reg_pc = static_cast<std::uint16_t>(8 * ((choice - 1) & 7));
    } else {
        m.clock_cycles += 13;
        m.reg_pc = 0x0038;
    }
    keep_acceptance(m, TextKind::int_ack);
}

void reset_cpu(Machine& m, std::uint16_t start_address)
{
    m.last = {};
    m.next = {};
    m.instruction_count = 0;
    m.clock_cycles = 0;
    m.halted = false;
    const std::uint8_t b = m.opt_ff_defaults ? 0xFF : 0x00;
    const std::uint16_t w = m.opt_ff_defaults ? 0xFFFF : 0x0000;
    m.reg_a = m.reg_b = m.reg_c = m.reg_d = m.reg_e = m.reg_h = m.reg_l = b;
    m.alt_a = m.alt_b = m.alt_c = m.alt_d = m.alt_e = m.alt_h = m.alt_l = b;
    m.f = m.alt_f = b;
    m.reg_ix = m.reg_iy = m.reg_sp = w;
    m.reg_pc = start_address;
    m.reg_i = m.reg_r = 0;
    m.iff1 = m.iff2 = false;
    m.int_mode = 0;
    // Nothing asked of the CPU before the reset reaches the CPU after it: not an EI,
    // and not an NMI or INT latched for the end of an instruction before the reset.
    m.ei_pending = m.nmi_pending = m.int_pending = false;
    m.obligations &= ~obligation::ei_waiting;
}

}   // namespace core
