#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/execute_main.h"
#include "core/executors.h"
#include "core/memory_access.h"
#include "core/machine.h"
#include "core/step_hooks.h"

// The instruction step. It is defined here, inline, so that a run loop holds it
// without a call: the call and the saving of registers around it cost as much as
// a simple instruction.
namespace core {
namespace step_detail {

// The four bytes from address on, wrapped at the top of memory, low byte first.
[[gnu::always_inline]] inline std::uint32_t bytes_at(const Machine& m, std::uint16_t address)
{
    std::uint32_t bytes;
    if (address <= 0xFFFC) [[likely]] {
        std::memcpy(&bytes, &m.memory[address], 4);
        return bytes;
    }
    bytes = 0;
    for (unsigned i = 0; i < 4; ++i)
        bytes |= std::uint32_t{m.memory[static_cast<std::uint16_t>(address + i)]} << (8 * i);
    return bytes;
}

// A record is its first four bytes (address, kind, setting) and the four
// instruction bytes: two plain stores, as the step keeps two for every instruction.
[[gnu::always_inline]] inline void keep_bytes(InstructionRecord& record, std::uint32_t head,
                                              std::uint32_t bytes)
{
    static_assert(
        offsetof(InstructionRecord, address) == 0 && offsetof(InstructionRecord, kind) == 2
        && offsetof(InstructionRecord, unofficial) == 3 && offsetof(InstructionRecord, bytes) == 4);
    std::memcpy(static_cast<void*>(&record), &head, 4);
    std::memcpy(record.bytes.data(), &bytes, 4);
}

// The first four bytes of a decoded record, without the address.
[[gnu::always_inline]] inline std::uint32_t record_head(bool unofficial)
{
    return std::uint32_t{static_cast<std::uint8_t>(TextKind::decoded)} << 16
           | std::uint32_t{unofficial} << 24;
}

[[gnu::always_inline]] inline std::uint32_t record_head(const Machine& m)
{
    return record_head(m.opt_unofficial != 0);
}

// A hook call made by the step: the step is marked active around it.
template <typename Call>
[[gnu::always_inline]] inline void call_out(Machine& m, Call&& call)
{
    const std::uint32_t was_active = m.obligations & obligation::in_step;
    m.obligations |= obligation::in_step;
    call();
    m.obligations = (m.obligations & ~obligation::in_step) | was_active;
}

// The instruction of a step, by an opcode read at run time (a switch over all 256)
// or by one fixed at compile time (`opcode<n>`, for a handler of its own).
template <std::uint8_t n>
inline constexpr std::integral_constant<std::uint8_t, n> opcode{};

template <class M>
[[gnu::always_inline]] inline void execute_opcode(M& m, std::uint8_t op, unsigned pc)
{
    execute_main(m, op, pc);   // hands the four prefixes to execute_prefixed
}

template <class M, std::uint8_t n>
[[gnu::always_inline]] inline void execute_opcode(M& m, std::integral_constant<std::uint8_t, n>,
                                                  unsigned pc)
{
    execute_op<n>(m, pc);
}

// The one definition of a step: what is kept before the instruction at pc
// (whose bytes are `bytes`), the instruction, and what is kept after it. The
// single step, the batch and the batch with calls after each step all make their
// steps here; `steps` says how that step keeps its records and counters.
template <class M, class Steps, class Op>
[[gnu::always_inline]] inline void step_at(M& m, Steps& steps, Op op, unsigned pc,
                                           std::uint32_t bytes)
{
    steps.before(m, pc, bytes);
    execute_opcode(m, op, pc);
    steps.after(m, op);
}

// How a step on the machine keeps what follows it, at every step: the record of
// the executed instruction, R, the X/Y rule, the counters, the HALT state and the
// record of the next instruction. A batch keeps the same in its own way, once at
// its end (core/batch.cpp).
// `unofficial` is opt_unofficial when the caller knows it is 0 or 1 and no hook
// can change it during the instruction, else -1 and the step reads it.
template <int unofficial>
struct MachineSteps {
    std::uint32_t head;   // the records' first bytes, without the address

    [[gnu::always_inline]] void before(Machine& m, unsigned pc, std::uint32_t bytes) const
    {
        keep_bytes(m.last, head | pc, bytes);
        increment_r(m);
    }

    [[gnu::always_inline]] void after(Machine& m, std::uint8_t op) const
    {
        if (unofficial < 0 ? m.opt_unofficial == 0 : unofficial == 0) {
            // X and Y hold one constant while these are off (xy)
            constexpr std::uint8_t xy = flag::x | flag::y;
            const std::uint8_t value = m.opt_ff_defaults ? xy : 0;
            m.f = static_cast<std::uint8_t>((m.f & ~xy) | value);
            m.alt_f = static_cast<std::uint8_t>((m.alt_f & ~xy) | value);
        }
        ++m.instruction_count;
        m.clock_cycles += m.tstates;
        m.halted = op == 0x76;
        const std::uint16_t next_pc = m.reg_pc;
        keep_bytes(m.next, head | next_pc, bytes_at(m, next_pc));
    }
};

// The step at PC. PC stays in range by its type.
template <int unofficial>
[[gnu::always_inline]] inline void step_body(Machine& m)
{
    // The opcode comes from the fetched value, not back from the record, so that
    // the dispatch does not wait for the record's store.
    const std::uint16_t pc = m.reg_pc;
    const std::uint32_t bytes = bytes_at(m, pc);
    const auto op = static_cast<std::uint8_t>(bytes);
    MachineSteps<unofficial> steps{unofficial < 0 ? record_head(m) : record_head(unofficial != 0)};
    step_at(m, steps, op, pc, bytes);
}

// A step with an obligation bit set. Out of line, so that the step with nothing
// to serve holds no call that its registers would have to survive.
[[gnu::noinline]] inline void step_with_obligations(Machine& m)
{
    if ((m.obligations & obligation::in_step) != 0)
        return;   // a hook of a running step asked for another one
    if ((m.obligations & obligation::ei_waiting) != 0) {
        m.obligations &= ~obligation::ei_waiting;
        if (m.ei_pending) {
            m.ei_pending = false;
            apply_ei(m);
        }
    }
    if ((m.obligations & obligation::before_step) != 0 && m.hooks != nullptr)
        call_out(m, [&] { m.hooks->before_instruction(m); });
    step_body<-1>(m);
    if ((m.obligations & obligation::after_step) != 0 && m.hooks != nullptr)
        call_out(m, [&] { m.hooks->after_instruction(m); });
}

}   // namespace step_detail

// One step: a pending EI, the instruction at PC, the counters, the HALT state,
// the instruction records, and the hooks whose bits are set. With no bit set
// (no EI waiting, no hook, no step running) none of those tests is made.
[[gnu::always_inline]] inline void execute_instruction(Machine& m)
{
    using namespace step_detail;
    // The obligation bits and opt_unofficial in one load: with no bit set and the
    // setting at 1 or 0 the step knows what its record and the X/Y rule need.
    // Nothing in the instruction can set a hook's bit or change the setting then:
    // the hooks that could are only called while a bit is set already.
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(Machine, opt_unofficial) == offsetof(Machine, obligations) + 4);
    std::uint64_t state;
    std::memcpy(&state, &m.obligations, sizeof state);
    if (state == std::uint64_t{1} << 32) [[likely]] {
        step_body<1>(m);
        return;
    }
    if (state == 0) {
        step_body<0>(m);
        return;
    }
    step_with_obligations(m);
}

}   // namespace core
