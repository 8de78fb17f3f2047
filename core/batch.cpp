#include "core/batch.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/execute_main.h"
#include "core/execute_prefixed.h"
#include "core/step.h"

namespace core {
namespace {

// What a batch tests at each step, fixed for its whole length so that each form
// is compiled without the tests it does not need.
struct BatchForm {
    bool unofficial;   // opt_unofficial on: no X/Y rule after POP AF
    bool each_step;    // every step keeps its bytes and PC and, with the port hooks
                       // on, is tested for a port instruction before it runs
    bool marks;        // the limits' tables: a marked PC ends the run, a marked
                       // write address is noted
};

// last_write_address that notes each marked address it is set to, until the list
// is full.
struct NotingWriteAddress {
    std::uint16_t value = 0;
    const std::uint8_t* marks = no_address.data();
    NotedWrites* noted = nullptr;
    bool full = false;
    operator std::uint16_t() const { return value; }
    NotingWriteAddress& operator=(unsigned v)
    {
        value = static_cast<std::uint16_t>(v);
        if (marks[value] != 0 && !full) [[unlikely]] {
            noted->address[noted->count++] = value;
            full = noted->count == noted->capacity;
        }
        return *this;
    }
};

// What the executors read and write, copied out of the machine for one batch. No
// member refers to another, so the object's address never leaves the batch: a
// write to emulated memory cannot change it, and the compiler may keep its fields
// in registers across such writes. Member names are the machine's, so the same
// executors run on it.
template <BatchForm Form>
struct BatchCpu {
    std::uint8_t* memory;
    std::uint8_t* io_ports;
    std::uint8_t reg_b, reg_d, reg_h, reg_a, reg_c, reg_e, reg_l, f, reg_i;
    std::uint16_t reg_ix, reg_iy;
    unsigned reg_sp, reg_pc;   // below 10000h: each write casts to 16 bits
    std::uint8_t alt_a, alt_b, alt_c, alt_d, alt_e, alt_h, alt_l, alt_f;
    bool iff1, iff2;
    std::uint8_t int_mode;
    bool ei_pending, nmi_button_enabled, int_button_enabled;
    int tstates;
    std::conditional_t<Form.marks, NotingWriteAddress, std::uint16_t> last_write_address{};
    bool opt_halt_stops;
    std::uint32_t obligations;
    bool stop_request;
    struct {
        TextKind kind;
    } last;
    // The steps of the batch's earlier runs, the current run's length, and its
    // steps left, the running one included.
    std::int64_t earlier = 0, run_steps = 0, left = 1;
    // R: bit 7 as last written, and a count whose low 7 bits, plus one opcode
    // fetch for every step begun, are R's. A step's own fetch costs nothing; only
    // the second fetch of a prefix and a lone prefix change the count.
    std::uint8_t r_high = 0, r_count = 0;

    static constexpr int opt_unofficial = Form.unofficial ? 1 : 0;

    std::int64_t begun() const { return earlier + run_steps - left + 1; }
    std::uint8_t r_after(std::int64_t steps) const
    {
        return static_cast<std::uint8_t>((r_high & 0x80) | ((r_count + steps) & 0x7F));
    }

    std::uint16_t bc() const { return static_cast<std::uint16_t>(reg_b << 8 | reg_c); }
    std::uint16_t de() const { return static_cast<std::uint16_t>(reg_d << 8 | reg_e); }
    std::uint16_t hl() const { return static_cast<std::uint16_t>(reg_h << 8 | reg_l); }
    void set_bc(unsigned v)
    {
        reg_b = Machine::hi(v);
        reg_c = Machine::lo(v);
    }
    void set_de(unsigned v)
    {
        reg_d = Machine::hi(v);
        reg_e = Machine::lo(v);
    }
    void set_hl(unsigned v)
    {
        reg_h = Machine::hi(v);
        reg_l = Machine::lo(v);
    }
};

template <BatchForm F>
[[gnu::always_inline]] inline void increment_r(BatchCpu<F>& c)
{
    ++c.r_count;
}

template <BatchForm F>
[[gnu::always_inline]] inline void decrement_r(BatchCpu<F>& c)
{
    --c.r_count;
}

template <BatchForm F>
[[gnu::always_inline]] inline std::uint8_t read_r(const BatchCpu<F>& c)
{
    return c.r_after(c.begun());
}

template <BatchForm F>
[[gnu::always_inline]] inline void write_r(BatchCpu<F>& c, std::uint8_t value)
{
    c.r_high = value;
    c.r_count = static_cast<std::uint8_t>(value - c.begun());
}

// How a step of a batch keeps what follows it: only the T-states spent and, with
// each_step, the executed instruction's address and bytes as they were before it
// ran. R, the counters and the records are made from these once, at the batch's
// end. Kept apart from BatchCpu, in locals whose address is never taken, so that
// they stay in registers.
template <BatchForm F>
struct BatchSteps {
    std::int64_t spent = 0;
    std::uint16_t last_pc = 0;
    std::uint32_t bytes = 0;
    std::uint8_t xy_value = 0;   // what X and Y of F hold while unofficial instructions are off

    [[gnu::always_inline]] void before(BatchCpu<F>&, unsigned pc, std::uint32_t step_bytes)
    {
        if constexpr (F.each_step) {
            last_pc = static_cast<std::uint16_t>(pc);
            bytes = step_bytes;
        }
    }

    // Every step keeps X and Y but POP AF: EX AF,AF' swaps two values that both
    // hold the constant.
    [[gnu::always_inline]] void after(BatchCpu<F>& c, std::uint8_t op)
    {
        if constexpr (!F.unofficial) {
            constexpr std::uint8_t xy = flag::x | flag::y;
            if (op == 0xF1) c.f = static_cast<std::uint8_t>((c.f & ~xy) | xy_value);
        }
        spent += c.tstates;
    }
};

// The batch runs only while no obligation bit is set, so ports go straight to the
// port array: the hooks that would take them are off.
template <BatchForm F>
[[gnu::always_inline]] inline std::uint8_t io_read(BatchCpu<F>& c, std::uint8_t port)
{
    return c.io_ports[port];
}

template <BatchForm F>
[[gnu::always_inline]] inline void io_write(BatchCpu<F>& c, std::uint8_t port, std::uint8_t value)
{
    c.io_ports[port] = value;
}

// Only a prefix executed alone gives its record a kind other than decoded.
template <BatchForm F, std::uint8_t prefix>
[[gnu::always_inline]] inline void execute_prefixed(BatchCpu<F>& c,
                                                    std::integral_constant<std::uint8_t, prefix>)
{
    c.last.kind = TextKind::decoded;
    generic::prefix_group<prefix>(c);
}

// The fields a batch works on, copied one way at its start and back at its end.
template <class To, class From>
void copy_state(To& to, const From& from)
{
    to.reg_b = from.reg_b, to.reg_d = from.reg_d, to.reg_h = from.reg_h, to.reg_a = from.reg_a;
    to.reg_c = from.reg_c, to.reg_e = from.reg_e, to.reg_l = from.reg_l, to.f = from.f;
    to.reg_i = from.reg_i;
    to.reg_ix = from.reg_ix, to.reg_iy = from.reg_iy;
    to.reg_sp = static_cast<std::uint16_t>(from.reg_sp);
    to.reg_pc = static_cast<std::uint16_t>(from.reg_pc);
    to.alt_a = from.alt_a, to.alt_b = from.alt_b, to.alt_c = from.alt_c, to.alt_d = from.alt_d;
    to.alt_e = from.alt_e, to.alt_h = from.alt_h, to.alt_l = from.alt_l, to.alt_f = from.alt_f;
    to.iff1 = from.iff1, to.iff2 = from.iff2, to.int_mode = from.int_mode;
    to.ei_pending = from.ei_pending;
    to.nmi_button_enabled = from.nmi_button_enabled;
    to.int_button_enabled = from.int_button_enabled;
    to.tstates = from.tstates;
    to.last_write_address = static_cast<std::uint16_t>(from.last_write_address);
    to.stop_request = from.stop_request;
}

template <BatchForm F>
void load(BatchCpu<F>& c, Machine& m)
{
    c.memory = m.memory.data();
    c.io_ports = m.io_ports.data();
    copy_state(c, m);
    c.obligations = m.obligations;
    c.r_high = c.r_count = m.reg_r;
    c.opt_halt_stops = m.opt_halt_stops;
    c.last.kind = TextKind::decoded;
}

// The four bytes from address on, wrapped at the top of memory, low byte first.
[[gnu::always_inline]] inline std::uint32_t fetch4(const std::uint8_t* memory,
                                                   std::uint16_t address)
{
    std::uint32_t bytes;
    if (address <= 0xFFFC) [[likely]] {
        std::memcpy(&bytes, memory + address, 4);
        return bytes;
    }
    bytes = 0;
    for (unsigned i = 0; i < 4; ++i)
        bytes |= std::uint32_t{memory[static_cast<std::uint16_t>(address + i)]} << (8 * i);
    return bytes;
}

// IN and OUT in all their forms, from an instruction's first bytes (low byte
// first); a prefix before them is a step of its own.
constexpr bool port_instruction(std::uint32_t bytes)
{
    const auto op = static_cast<std::uint8_t>(bytes);
    const auto second = static_cast<std::uint8_t>(bytes >> 8);
    return op == 0xDB || op == 0xD3
           || (op == 0xED && ((second & 0xC6) == 0x40 || (second & 0xE6) == 0xA2));
}

constexpr bool is_prefix(std::uint8_t op)
{
    return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD;
}

// The most T-states one step can take, so that a run of steps shorter than the
// T-states left cannot reach the limit before its last step.
constexpr int most_step_tstates()
{
    int most = 0;
    for (const OpTable* table : {&main_ops, &cb_ops, &ed_ops, &index_ops, &index_cb_ops})
        for (const OpInfo& info : *table) most = std::max({most, int{info.t}, int{info.t_taken}});
    return most;
}

// The machine after the batch: its state, counters, HALT state and records.
// Inline, so that the batch's locals never have their address taken.
template <BatchForm F>
[[gnu::always_inline]] inline void finish(Machine& m, const BatchCpu<F>& c, std::int64_t count,
                                          const BatchSteps<F>& steps)
{
    const std::uint16_t last_pc = steps.last_pc;
    const std::uint32_t bytes = steps.bytes;
    copy_state(m, c);
    m.reg_r = c.r_after(count);
    m.obligations = c.obligations;
    m.instruction_count += count;
    m.clock_cycles += steps.spent;
    m.halted = static_cast<std::uint8_t>(bytes) == 0x76;
    using namespace step_detail;
    const std::uint32_t head = record_head(m);
    keep_bytes(m.last, head | last_pc, bytes);
    if (is_prefix(static_cast<std::uint8_t>(bytes))) m.last.kind = c.last.kind;
    keep_bytes(m.next, head | m.reg_pc, fetch4(m.memory.data(), m.reg_pc));
}

// The batch as runs of steps. A run is as long as the instructions left allow and
// short enough that the T-states left cannot run out before its last step, so
// inside a run a step only counts down `c.left`. Each opcode has its own handler,
// compiled for that opcode, that ends with the fetch and jump to the next one. A
// step that must end the batch (an EI or a HALT that set an obligation bit or
// stop_request, a marked PC, a full list of writes) leaves at once; the others
// are tested between runs. Without each_step a run's last step is made apart, as
// it keeps the bytes its record needs as they were before it ran.
template <BatchForm F>
std::int64_t run(Machine& m, const BatchLimits& limits)
{
    using step_detail::opcode;
    using step_detail::step_at;
    BatchSteps<F> steps;
    const std::int64_t most = limits.instructions, most_tstates = limits.tstates;
    if (most <= 0 || most_tstates <= 0) return 0;
    // The port hooks are called by single steps: a batch ends before a port
    // instruction. Its bit is kept out of the batch's obligation word.
    const std::uint32_t port_bit = m.obligations & obligation::ports;
    const bool ports_hooked = port_bit != 0;
    BatchCpu<F> c;
    load(c, m);
    c.obligations &= ~port_bit;
    std::array<const std::uint8_t*, 3> at_pc{};
    if constexpr (F.marks) {
        for (std::size_t i = 0; i < at_pc.size(); ++i)
            at_pc[i] = limits.stop_at_pc[i] ? limits.stop_at_pc[i] : no_address.data();
        if (limits.note_write_at && limits.noted_writes && limits.noted_writes->capacity > 0) {
            c.last_write_address.marks = limits.note_write_at;
            c.last_write_address.noted = limits.noted_writes;
        }
    }
    constexpr std::uint8_t xy = flag::x | flag::y;
    constexpr std::int64_t step_tstates = most_step_tstates();
    steps.xy_value = m.opt_ff_defaults ? xy : 0;
    if constexpr (!F.unofficial) {
        if (((c.f ^ steps.xy_value) | (c.alt_f ^ steps.xy_value)) & xy)
            return 0;   // the step's X/Y rule has not yet been applied to these values
    }
#define CORVANTIS_LABEL(n) &&op_##n,
    static const void* const handlers[256] = {CORVANTIS_EACH_OPCODE(CORVANTIS_LABEL)};
#undef CORVANTIS_LABEL
    // A step is left at the end of a run when it is the last (each_step) or when
    // only the run's last step, which is made apart, remains.
    constexpr std::int64_t run_end = F.each_step ? 0 : 1;
    std::int64_t count = 0;
    std::uint32_t next = 0;   // the next instruction's bytes
    unsigned pc = 0;
    for (;;) {
        c.run_steps = 1;
        if (c.obligations == 0 && !c.stop_request) {
            c.run_steps =
                std::min(most - count,
                         std::max<std::int64_t>(1, (most_tstates - steps.spent) / step_tstates));
        }
        c.earlier = count;
        c.left = c.run_steps;
        if (c.left == run_end) goto last_step;
    dispatch:
        pc = c.reg_pc;
        if constexpr (F.each_step) {
            next = fetch4(c.memory, static_cast<std::uint16_t>(pc));
            if (ports_hooked && port_instruction(next)) [[unlikely]] {
                count += c.run_steps - c.left;   // left to a step that calls the port hooks
                break;
            }
            goto* handlers[static_cast<std::uint8_t>(next)];
        } else {
            goto* handlers[c.memory[pc]];
        }
        // The step, and what ends the batch after it.
#define CORVANTIS_HANDLER(n)                                                    \
    op_##n : step_at(c, steps, opcode<n>, pc, next);                            \
    if constexpr (n == 0xFB || n == 0x76) {                                     \
        if (c.obligations != 0 || c.stop_request) goto ended_by_step;           \
    }                                                                           \
    if constexpr (F.marks) {                                                    \
        if ((at_pc[0][c.reg_pc] | at_pc[1][c.reg_pc] | at_pc[2][c.reg_pc]) != 0 \
            || c.last_write_address.full)                                       \
            goto ended_by_step;                                                 \
    }                                                                           \
    if (--c.left != run_end) goto dispatch;                                     \
    goto run_done;
        CORVANTIS_EACH_OPCODE(CORVANTIS_HANDLER)
#undef CORVANTIS_HANDLER
    ended_by_step:
        count += c.run_steps - c.left + 1;
        if constexpr (!F.each_step) {
            // An EI or a HALT: neither writes memory, so its bytes are still there.
            steps.last_pc = static_cast<std::uint16_t>(pc);
            steps.bytes = fetch4(c.memory, steps.last_pc);
        }
        break;
    run_done:
        if constexpr (F.each_step) {
            count += c.run_steps;
            if (count >= most || steps.spent >= most_tstates || c.obligations != 0
                || c.stop_request)
                break;
            continue;
        }
    last_step:
        if constexpr (!F.each_step) {
            // The record needs the bytes as they were before the step ran.
            steps.last_pc = static_cast<std::uint16_t>(c.reg_pc);
            steps.bytes = fetch4(c.memory, steps.last_pc);
            const auto op = static_cast<std::uint8_t>(steps.bytes);
            step_at(c, steps, op, steps.last_pc, steps.bytes);
            count += c.run_steps;
            if (count >= most || steps.spent >= most_tstates || c.obligations != 0
                || c.stop_request)
                break;
        }
    }
    if (count == 0) return 0;   // a port instruction first: the machine is as it was
    finish(m, c, count, steps);
    m.obligations |= port_bit;
    return count;
}

constexpr BatchForm plain_steps{.unofficial = true, .each_step = false, .marks = false};
constexpr BatchForm port_tested_steps{.unofficial = true, .each_step = true, .marks = false};
constexpr BatchForm marked_steps{.unofficial = true, .each_step = true, .marks = true};

// The form F with the machine's setting of unofficial instructions.
template <BatchForm F>
std::int64_t run_for_setting(Machine& m, const BatchLimits& limits)
{
    constexpr BatchForm official{.unofficial = false, .each_step = F.each_step, .marks = F.marks};
    return m.opt_unofficial != 0 ? run<F>(m, limits) : run<official>(m, limits);
}

// A call after a step, straight to its object's entry. An object may raise
// anything: a hook call of a single step swallows it too.
[[gnu::always_inline]] inline void make_call(const ObjectCall& c)
{
    try {
        c.entry(c.object, c.id, nullptr, 0);
    } catch (...) {
    }
}

// Steps on the machine itself, each followed by the limits' calls, made as hook
// calls of the step: the step is marked active during them. Nothing else runs
// between the calls, so the mark is set once for the whole batch. Each opcode has
// its own handler, which makes the step's bookkeeping and the calls and then goes
// on to the next step's handler.
// The usual case of one call is made without the loop over the list.
template <int Unofficial, bool OneCall>
std::int64_t run_with_calls(Machine& m, const BatchLimits& limits)
{
    using namespace step_detail;
    const std::span<const ObjectCall> calls = limits.after_each.calls;
    const ObjectCall first = calls.front();
    const std::uint64_t* const changes = limits.after_each.changes;
    const std::uint64_t at = limits.after_each.at;
    const bool ports_hooked = (m.obligations & obligation::ports) != 0;
    const MachineSteps<Unofficial> steps{record_head(Unofficial != 0)};
    const std::int64_t most = limits.instructions;
    const std::int64_t end_tstates =
        limits.tstates > INT64_MAX - m.clock_cycles ? INT64_MAX : m.clock_cycles + limits.tstates;
    std::int64_t count = 0;
    unsigned pc = 0;
    std::uint32_t bytes = 0;
#define CORVANTIS_LABEL(n) &&call_op_##n,
    static const void* const handlers[256] = {CORVANTIS_EACH_OPCODE(CORVANTIS_LABEL)};
#undef CORVANTIS_LABEL
    m.obligations |= obligation::in_step;
    // The next step up to its handler.
#define CORVANTIS_NEXT_STEP                                        \
    if (count >= most || m.clock_cycles >= end_tstates) goto done; \
    pc = m.reg_pc;                                                 \
    bytes = bytes_at(m, static_cast<std::uint16_t>(pc));           \
    goto* handlers[static_cast<std::uint8_t>(bytes)];
    CORVANTIS_NEXT_STEP
    // The step, and the calls. Only the handlers of the opcodes that begin an IN or
    // OUT test for one.
#define CORVANTIS_HANDLER(n)                                                                \
    call_op_##n : if constexpr (n == 0xDB || n == 0xD3 || n == 0xED)                        \
    {                                                                                       \
        if (ports_hooked && port_instruction(bytes))                                        \
            goto done; /* left to a step that calls the port hooks */                       \
    }                                                                                       \
    step_at(m, steps, opcode<n>, pc, bytes);                                                \
    ++count;                                                                                \
    if constexpr (OneCall) {                                                                \
        make_call(first);                                                                   \
    } else {                                                                                \
        for (const ObjectCall& c : calls) make_call(c);                                     \
    }                                                                                       \
    if ((m.obligations & ~(obligation::ports | obligation::in_step)) != 0 || m.stop_request \
        || (changes && *changes != at))                                                     \
        goto done;                                                                          \
    CORVANTIS_NEXT_STEP
    CORVANTIS_EACH_OPCODE(CORVANTIS_HANDLER)
#undef CORVANTIS_HANDLER
#undef CORVANTIS_NEXT_STEP
done:
    m.obligations &= ~obligation::in_step;
    return count;
}

}   // namespace

const AddressMarks no_address{};
const AddressMarks every_address = [] {
    AddressMarks marks;
    marks.fill(1);
    return marks;
}();

std::int64_t run_batch(Machine& m, const BatchLimits& limits)
{
    if (limits.noted_writes) limits.noted_writes->count = 0;
    if ((m.obligations & ~obligation::ports) != 0) return 0;
    if ((m.obligations & obligation::ports) != 0
        && port_instruction(fetch4(m.memory.data(), m.reg_pc)))
        return 0;   // the usual case after a batch that ended before it
    if (!limits.after_each.calls.empty()) {
        const bool one = limits.after_each.calls.size() == 1;
        if (m.opt_unofficial != 0)
            return one ? run_with_calls<1, true>(m, limits) : run_with_calls<1, false>(m, limits);
        return one ? run_with_calls<0, true>(m, limits) : run_with_calls<0, false>(m, limits);
    }
    const auto& pc_tables = limits.stop_at_pc;
    if (pc_tables[0] || pc_tables[1] || pc_tables[2] || limits.note_write_at)
        return run_for_setting<marked_steps>(m, limits);
    if ((m.obligations & obligation::ports) != 0)
        return run_for_setting<port_tested_steps>(m, limits);
    return run_for_setting<plain_steps>(m, limits);
}

}   // namespace core
