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

// A bit of BatchCpu::obligations no step sets: stop_request, so that one word
// tells whether a step has ended the batch.
constexpr std::uint32_t stop_bit = 1u << 31;

// The steps left in the current run of a batch, ended early by a step that sets
// an obligation bit or stop_request: that step sets `left` to 1, so the loop
// needs no test of its own after each step, and keeps what was left in `at_end`.
struct RunCounter {
    std::int64_t left = 0, at_end = 0;
    std::int64_t earlier = 0;   // steps of the batch's earlier runs
    std::int64_t steps = 0;     // steps of the current run
    // A second call in the same step (a marked write, then a marked PC) keeps
    // the first count: at_end is 0 until a step ends the run.
    void end_now()
    {
        if (at_end == 0)
            at_end = left;
        left = 1;
    }
    // Steps of the batch begun so far, the running one included.
    std::int64_t begun() const { return earlier + steps - left; }
};

// R as bit 7 as last written and a count whose low 7 bits, plus one opcode fetch
// for every step begun, are R's: the step's own fetch costs nothing, only the
// second fetch of a prefix and a lone prefix change the count.
struct RefreshRegister {
    const RunCounter& run;
    std::uint8_t high = 0, count = 0;
    operator std::uint8_t() const
    {
        return static_cast<std::uint8_t>((high & 0x80) | ((count + run.begun()) & 0x7F));
    }
    RefreshRegister& operator=(std::uint8_t v)
    {
        high = v;
        count = static_cast<std::uint8_t>(v - run.begun());
        return *this;
    }
};

struct ObligationBits {
    std::uint32_t bits;
    RunCounter& run;
    operator std::uint32_t() const { return bits; }
    ObligationBits& operator=(std::uint32_t v)
    {
        bits = v;
        return *this;
    }
    ObligationBits& operator|=(std::uint32_t v)
    {
        bits |= v;
        run.end_now();
        return *this;
    }
};

// last_write_address that notes each marked address it is set to; a full list
// ends the run.
struct WatchedWriteAddress {
    std::uint16_t value = 0;
    const std::uint8_t* marks = no_address.data();
    NotedWrites* noted = nullptr;
    RunCounter& run;
    operator std::uint16_t() const { return value; }
    WatchedWriteAddress& operator=(unsigned v)
    {
        value = static_cast<std::uint16_t>(v);
        if (marks[value] != 0) [[unlikely]] {
            noted->address[noted->count++] = value;
            if (noted->count == noted->capacity)
                run.end_now();
        }
        return *this;
    }
};

// stop_request as the stop bit of the obligation word.
struct StopRequest {
    ObligationBits& word;
    operator bool() const { return (word.bits & stop_bit) != 0; }
    StopRequest& operator=(bool on)
    {
        if (on)
            word |= stop_bit;
        else
            word.bits &= ~stop_bit;
        return *this;
    }
};

// What the executors read and write, copied out of the machine for one batch. It
// is a local whose address never leaves the batch, so a write to emulated memory
// cannot change it, and the compiler need not load its fields again after every
// such write. Member names are the machine's, so the same executors run on it.
template <BatchForm Form>
struct BatchCpu {
    std::uint8_t* memory;
    std::uint8_t* io_ports;
    std::uint8_t reg_b, reg_d, reg_h, reg_a, reg_c, reg_e, reg_l, f, reg_i;
    RunCounter run;
    RefreshRegister reg_r{run};
    std::uint16_t reg_ix, reg_iy;
    unsigned reg_sp, reg_pc;   // below 10000h: each write casts to 16 bits
    std::uint8_t alt_a, alt_b, alt_c, alt_d, alt_e, alt_h, alt_l, alt_f;
    bool iff1, iff2;
    std::uint8_t int_mode;
    bool ei_pending, nmi_button_enabled, int_button_enabled;
    int tstates;
    std::conditional_t<Form.marks, WatchedWriteAddress, std::uint16_t> last_write_address{
        make_write_address()};
    bool opt_halt_stops;
    ObligationBits obligations{0, run};
    StopRequest stop_request{obligations};
    struct {
        TextKind kind;
    } last;

    static constexpr int opt_unofficial = Form.unofficial ? 1 : 0;

    auto make_write_address()
    {
        if constexpr (Form.marks)
            return WatchedWriteAddress{0, no_address.data(), nullptr, run};
        else
            return std::uint16_t{0};
    }

    std::uint16_t bc() const { return static_cast<std::uint16_t>(reg_b << 8 | reg_c); }
    std::uint16_t de() const { return static_cast<std::uint16_t>(reg_d << 8 | reg_e); }
    std::uint16_t hl() const { return static_cast<std::uint16_t>(reg_h << 8 | reg_l); }
    void set_bc(unsigned v) { reg_b = Machine::hi(v); reg_c = Machine::lo(v); }
    void set_de(unsigned v) { reg_d = Machine::hi(v); reg_e = Machine::lo(v); }
    void set_hl(unsigned v) { reg_h = Machine::hi(v); reg_l = Machine::lo(v); }
};

template <BatchForm F>
[[gnu::always_inline]] inline void increment_r(BatchCpu<F>& c)
{
    ++c.reg_r.count;
}

template <BatchForm F>
[[gnu::always_inline]] inline void decrement_r(BatchCpu<F>& c)
{
    --c.reg_r.count;
}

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
template <BatchForm F>
[[gnu::always_inline]] inline void execute_prefixed(BatchCpu<F>& c, std::uint8_t prefix)
{
    c.last.kind = TextKind::decoded;
    generic::execute_prefixed(c, prefix);
}

// The fields a batch works on, copied one way at its start and back at its end.
template <class To, class From>
void copy_state(To& to, const From& from)
{
    to.reg_b = from.reg_b, to.reg_d = from.reg_d, to.reg_h = from.reg_h, to.reg_a = from.reg_a;
    to.reg_c = from.reg_c, to.reg_e = from.reg_e, to.reg_l = from.reg_l, to.f = from.f;
    to.reg_i = from.reg_i, to.reg_r = from.reg_r;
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
    to.last_write_address = from.last_write_address;
    to.obligations = static_cast<std::uint32_t>(from.obligations) & ~stop_bit;
    to.stop_request = static_cast<bool>(from.stop_request);
}

template <BatchForm F>
void load(BatchCpu<F>& c, Machine& m)
{
    c.memory = m.memory.data();
    c.io_ports = m.io_ports.data();
    copy_state(c, m);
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
        for (const OpInfo& info : *table)
            most = std::max({most, int{info.t}, int{info.t_taken}});
    return most;
}

// The machine after the batch: its state, counters, HALT state and records.
// `bytes` are the last executed instruction's as they were before it ran.
template <BatchForm F>
void finish(Machine& m, BatchCpu<F>& c, std::int64_t count, std::int64_t tstates,
            std::uint16_t last_pc, std::uint32_t bytes)
{
    c.run.earlier = count;   // R now counts exactly the steps executed
    c.run.steps = c.run.left = 0;
    copy_state(m, c);
    m.instruction_count += count;
    m.clock_cycles += tstates;
    m.halted = static_cast<std::uint8_t>(bytes) == 0x76;
    using namespace step_detail;
    const std::uint32_t head = record_head(m);
    keep_bytes(m.last, head | last_pc, bytes);
    if (is_prefix(static_cast<std::uint8_t>(bytes)))
        m.last.kind = c.last.kind;
    keep_bytes(m.next, head | m.reg_pc, fetch4(m.memory.data(), m.reg_pc));
}

// The batch as runs of steps. A run is as long as the instructions left allow and
// short enough that the T-states left cannot run out before its last step, so
// inside a run the loop only counts down `c.run.left`. A step that must end the
// batch (an obligation bit or stop_request set, a marked PC, a full list of
// writes) sets `left` to 1 through RunCounter::end_now, keeping what was left in
// `at_end`, so the loop ends after it without a test of its own. Between runs the
// limits are tested; the last step of a run keeps its bytes for the records.
template <BatchForm F>
std::int64_t run(Machine& m, const BatchLimits& limits)
{
    const std::int64_t most = limits.instructions, most_tstates = limits.tstates;
    if (most <= 0 || most_tstates <= 0)
        return 0;
    // The port hooks are called by single steps: a batch ends before a port
    // instruction. Its bit is kept out of the batch's obligation word.
    const std::uint32_t port_bit = m.obligations & obligation::ports;
    const bool ports_hooked = port_bit != 0;
    BatchCpu<F> c;
    load(c, m);
    c.obligations = c.obligations & ~port_bit;
    const std::uint8_t* at_pc = nullptr;
    const std::uint8_t* at_pc_too = nullptr;
    if constexpr (F.marks) {
        const auto table = [](const std::uint8_t* t) { return t ? t : no_address.data(); };
        at_pc = table(limits.stop_at_pc);
        at_pc_too = table(limits.stop_at_pc_too);
        if (limits.note_write_at && limits.noted_writes && limits.noted_writes->capacity > 0) {
            c.last_write_address.marks = limits.note_write_at;
            c.last_write_address.noted = limits.noted_writes;
        }
    }
    constexpr std::uint8_t xy = flag::x | flag::y;
    constexpr std::int64_t step_tstates = most_step_tstates();
    const std::uint8_t xy_value = m.opt_ff_defaults ? xy : 0;
    if constexpr (!F.unofficial) {
        if (((c.f ^ xy_value) | (c.alt_f ^ xy_value)) & xy)
            return 0;   // the step's X/Y rule has not yet been applied to these values
    }
    std::int64_t count = 0, tstates = 0;
    // One step; only the last step of a run keeps the bytes the executed
    // instruction's record needs as they were before it ran.
    std::uint32_t bytes = 0;
    const auto execute = [&](std::uint8_t op, unsigned pc) __attribute__((always_inline)) {
        execute_main(c, op, pc);   // its opcode fetch is in R as a step begun
        // X and Y of F and F' hold one constant while these are off. Every step
        // keeps them but POP AF: EX AF,AF' swaps two values that both hold it.
        if constexpr (!F.unofficial) {
            if (op == 0xF1)
                c.f = static_cast<std::uint8_t>((c.f & ~xy) | xy_value);
        }
        tstates += c.tstates;
    };
    const auto step = [&](auto keep) __attribute__((always_inline)) {
        const unsigned pc = c.reg_pc;
        if constexpr (keep) {
            bytes = fetch4(c.memory, static_cast<std::uint16_t>(pc));
            execute(static_cast<std::uint8_t>(bytes), pc);
        } else {
            execute(c.memory[pc], pc);
        }
    };
    std::uint16_t last_pc = 0;
    for (;;) {
        // The steps of one run are tested for the instruction limit and for an
        // ending step only: the T-state limit cannot be reached before the last.
        // A stop requested before the batch ends it after one step.
        std::int64_t run_steps = 1;
        if (c.obligations == 0)
            run_steps = std::min(most - count,
                                 std::max<std::int64_t>(1, (most_tstates - tstates) / step_tstates));
        c.run.earlier = count;
        c.run.at_end = 0;
        if constexpr (F.each_step) {
            // One more counted than run, so that every step runs in the loop.
            c.run.steps = c.run.left = run_steps + 1;
            bool at_port = false;
            while (--c.run.left != 0) {
                const unsigned pc = c.reg_pc;
                const std::uint32_t next = fetch4(c.memory, static_cast<std::uint16_t>(pc));
                if (ports_hooked && port_instruction(next)) [[unlikely]] {
                    at_port = true;   // left to a step that calls the port hooks
                    break;
                }
                last_pc = static_cast<std::uint16_t>(pc);
                bytes = next;
                execute(static_cast<std::uint8_t>(next), pc);
                if constexpr (F.marks) {
                    if ((at_pc[c.reg_pc] | at_pc_too[c.reg_pc]) != 0)
                        c.run.end_now();
                }
            }
            if (at_port) {
                count += run_steps - c.run.left;
                break;
            }
            if (c.run.at_end != 0) {
                count += run_steps + 1 - c.run.at_end;
                break;
            }
            count += run_steps;
            if (count >= most || tstates >= most_tstates || c.obligations != 0)
                break;
            continue;
        }
        c.run.steps = c.run.left = run_steps;
        count += run_steps;
        while (--c.run.left != 0)
            step(std::false_type{});
        if (run_steps > 1 && c.obligations != 0) {
            // Ended by an EI or a HALT that stops the run: neither writes memory,
            // so its bytes are still there; EI is one byte long, HALT keeps PC.
            count -= c.run.at_end;
            last_pc = static_cast<std::uint16_t>(
                (c.obligations & obligation::ei_waiting) != 0 ? c.reg_pc - 1 : c.reg_pc);
            bytes = fetch4(c.memory, last_pc);
            break;
        }
        last_pc = static_cast<std::uint16_t>(c.reg_pc);
        step(std::true_type{});
        if (count >= most || tstates >= most_tstates || c.obligations != 0)
            break;
    }
    if (count == 0)
        return 0;   // a port instruction first: the machine is as it was
    finish(m, c, count, tstates, last_pc, bytes);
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

}  // namespace

const AddressMarks no_address{};
const AddressMarks every_address = [] {
    AddressMarks marks;
    marks.fill(1);
    return marks;
}();

std::int64_t run_batch(Machine& m, const BatchLimits& limits)
{
    if (limits.noted_writes)
        limits.noted_writes->count = 0;
    if ((m.obligations & ~obligation::ports) != 0)
        return 0;
    if ((m.obligations & obligation::ports) != 0 && port_instruction(fetch4(m.memory.data(), m.reg_pc)))
        return 0;   // the usual case after a batch that ended before it
    if (limits.stop_at_pc || limits.stop_at_pc_too || limits.note_write_at)
        return run_for_setting<marked_steps>(m, limits);
    if ((m.obligations & obligation::ports) != 0)
        return run_for_setting<port_tested_steps>(m, limits);
    return run_for_setting<plain_steps>(m, limits);
}

}  // namespace core
