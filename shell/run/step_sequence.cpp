#include "shell/run/step_sequence.h"

#include "core/batch.h"
#include "core/machine.h"
#include "core/step.h"
#include "shell/files/basic_map.h"
#include "shell/options.h"
#include "shell/run/trace_record.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace shell {
namespace {

bool holds(std::span<const int> addresses, std::uint16_t pc)
{
    for (int a : addresses)
        if (a == pc) return true;
    return false;
}

}   // namespace

void StepCalls::logadd_step(const core::Machine& m)
{
    logadd(trace_line(m));
}

const std::uint8_t* StepCalls::drawlines_stops()
{
    return core::no_address.data();
}

const std::uint8_t* StepCalls::watch_write_marks()
{
    return core::no_address.data();
}

void StepSequence::before_instruction()
{
    if (open(Form::assembler_editor)) editor_marks_before(m_m.reg_pc);
}

void StepSequence::editor_marks_before(std::uint16_t pc)
{
    if (m_calls.asm_tracking_valid()) m_calls.marks_set(pc);
    if (!m_calls.asm_break_addrs().empty() && m_calls.hit_line(1) > 0) {
        m_calls.clear_hit_line(1);
        m_calls.clear_hit_line(2);
    }
}

void StepSequence::editor_marks_after()
{
    if (open(Form::assembler_editor) && m_calls.asm_tracking_valid())
        m_calls.marks_set_next(m_m.reg_pc);
    check_source_breakpoints();
}

void StepSequence::tool_steps_after()
{
    views_trace_and_breaks();
    mark_basic_line();
    editor_marks_after();
}

void StepSequence::refresh_main_and_watch()
{
    m_calls.ekran();
    if (open(Form::watch)) m_calls.refreshwatch();
}

void StepSequence::refresh_views()
{
    if (m_options.opt_refresh_breakpoints && open(Form::breakpoints)) m_calls.drawlines();
    if (m_options.opt_refresh_memory) {
        if (open(Form::memory_editor)) m_calls.memorijaprint(Form::memory_editor);
        if (open(Form::memory_editor_2)) m_calls.memorijaprint(Form::memory_editor_2);
        if (open(Form::memory_editor_3)) m_calls.memorijaprint(Form::memory_editor_3);
        if (open(Form::ports_editor)) m_calls.ioprint();
    }
    if (m_run.sim_rate < SimRate::ultimate || m_run.ultimate_refresh) refresh_main_and_watch();
    else if (open(Form::watch)) m_calls.watchvariableswriteaccess();
    m_run.ultimate_refresh = false;
}

void StepSequence::write_trace()
{
    trace();
}

void StepSequence::trace()
{
    const bool viewer = open(Form::log_viewer) && m_calls.logadd_wanted();
    if (!m_options.opt_logging) {
        if (viewer) m_calls.logadd_step(m_m);
        return;   // the text is made only when somebody reads it
    }
    const std::string record = trace_line(m_m);
    m_calls.log_write(record);
    if (viewer) m_calls.logadd(record);
}

void StepSequence::check_breaks()
{
    const int pc = m_m.reg_pc;
    // One switch at the first equal slot: a test of all ten without branches.
    const auto& b = m_run.breakpoints;
#ifdef __SSE2__
    const __m128i want = _mm_set1_epi32(pc);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data()));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + 4));
    const __m128i equal = _mm_or_si128(_mm_cmpeq_epi32(low, want), _mm_cmpeq_epi32(high, want));
    const bool hit = (_mm_movemask_epi8(equal) != 0) | (b[8] == pc) | (b[9] == pc);
#else
    const bool hit = ((b[0] == pc) | (b[1] == pc)) | ((b[2] == pc) | (b[3] == pc))
                     | ((b[4] == pc) | (b[5] == pc)) | ((b[6] == pc) | (b[7] == pc))
                     | ((b[8] == pc) | (b[9] == pc));
#endif
    if (hit) m_calls.switch_to_step_by_step();
    if (m_run.step_after_in) {
        m_run.step_after_in = false;
        m_calls.switch_to_step_by_step();
    }
    if (m_run.run_to_next_basic) {
        const BasicMap* map = m_calls.basic_map();
        if (map != nullptr && holds(map->basic_map_addrs, pc)) {
            m_run.run_to_next_basic = false;
            m_calls.switch_to_step_by_step();
        }
    }
}

const BasicMap* StepSequence::tracked_map()
{
    const BasicMap* map =
        open(Form::basic_editor) && m_options.opt_basic_tracking ? m_calls.basic_map() : nullptr;
    return map != nullptr && map->basic_map_valid ? map : nullptr;
}

void StepSequence::mark_basic_line()
{
    const BasicMap* map = tracked_map();
    if (map == nullptr) {
        basic_marked_line = 0;
        return;
    }
    const auto& addrs = map->basic_map_addrs;
    const std::size_t count = std::min(addrs.size(), map->basic_map_lines.size());
    // The addresses ascend: the first entry at PC by halves.
    std::size_t i = static_cast<std::size_t>(
        std::lower_bound(addrs.begin(), addrs.begin() + static_cast<std::ptrdiff_t>(count),
                         static_cast<int>(m_m.reg_pc))
        - addrs.begin());
    for (; i < count && addrs[i] == m_m.reg_pc; ++i) {
        // An entry whose line is marked already is passed over: nothing is redrawn
        // while PC stays within one statement.
        const int line = map->basic_map_lines[i];
        if (line != basic_marked_line) {
            m_calls.markline(line);
            basic_marked_line = line;
            return;
        }
    }
}

void StepSequence::check_source_breakpoints()
{
    const std::uint16_t pc = m_m.reg_pc;
    if (open(Form::basic_editor) && holds(m_calls.basic_break_addrs(), pc))
        m_calls.switch_to_step_by_step();
    if (open(Form::assembler_editor) && holds(m_calls.asm_break_addrs(), pc)) {
        m_calls.switch_to_step_by_step();
        const int line = m_calls.asm_line_of_address(pc);
        m_calls.scroll_to_line(1, line);
        m_calls.show_hit_line(1, line);
        const int row = m_calls.asm_row_of_address(pc);
        m_calls.scroll_to_line(2, row);
        m_calls.show_hit_line(2, row);
    }
}

void StepSequence::views_trace_and_breaks()
{
    refresh_views();
    trace();
    // NMI first; a DI of this step does not cancel an INT latched while it was allowed.
    if (m_m.nmi_pending) m_calls.accept_nmi();
    if (m_m.int_pending) m_calls.accept_int();
    check_breaks();
}

bool StepSequence::tools_only() const
{
    const bool views = m_options.opt_refresh_memory
                       && (open(Form::memory_editor) || open(Form::memory_editor_2)
                           || open(Form::memory_editor_3) || open(Form::ports_editor));
    // The editor's hook before each step is served by the runs while it gives stops.
    const bool editor = open(Form::assembler_editor) && m_calls.asm_tracking_stops() != nullptr;
    const std::uint32_t served = editor ? core::obligation::before_step : 0;
    return m_run.sim_rate == SimRate::ultimate && !m_run.ultimate_refresh && !m_run.step_after_in
           && !m_run.run_to_next_basic && !m_options.opt_logging && !m_m.nmi_pending
           && !m_m.int_pending && (!open(Form::assembler_editor) || editor) && !views
           && (m_m.obligations & ~served
               & (core::obligation::before_step | core::obligation::in_step))
                  == 0
           && !m_calls.any_module_present();
}

std::int64_t StepSequence::run_tool_steps(std::int64_t most)
{
    if (needs_single_steps()) return step_tools_singly(most);
    if (!open(Form::watch)) return batch_tool_steps(most);
    // The watch window is given a batch's writes, not the address after each step:
    // a first step alone brings it to the address the machine holds.
    const std::int64_t first = step_tools_singly(1);
    if (first >= most || m_run.sim_rate != SimRate::ultimate || m_m.stop_request || !tools_only()
        || needs_single_steps())
        return first;
    return first + batch_tool_steps(most - first);
}

bool StepSequence::needs_single_steps()
{
    using core::obligation::after_step;
    using core::obligation::before_step;
    using core::obligation::ports;
    // A log viewer taking records needs every step's; a waiting EI needs the step's
    // own path. The batch leaves each port instruction to a single step.
    return (open(Form::log_viewer) && m_calls.logadd_wanted())
           || (m_m.obligations & ~(after_step | before_step | ports)) != 0;
}

const std::uint8_t* StepSequence::breakpoint_marks()
{
    if (!m_breakpoint_marks) {
        m_breakpoint_marks = std::make_unique<std::array<std::uint8_t, 0x10000>>();
        m_breakpoint_marks->fill(0);
        m_marked_breakpoints.fill(-1);
    }
    const std::span<const int> basic_breaks =
        open(Form::basic_editor) ? m_calls.basic_break_addrs() : std::span<const int>{};
    if (m_marked_breakpoints != m_run.breakpoints
        || !std::ranges::equal(m_marked_basic_breaks, basic_breaks)) {
        auto& marks = *m_breakpoint_marks;
        for (int a : m_marked_breakpoints)
            if (a >= 0 && a <= 0xFFFF) marks[static_cast<std::size_t>(a)] = 0;
        for (int a : m_marked_basic_breaks)
            if (a >= 0 && a <= 0xFFFF) marks[static_cast<std::size_t>(a)] = 0;
        for (int a : m_run.breakpoints)
            if (a >= 0 && a <= 0xFFFF) marks[static_cast<std::size_t>(a)] = 1;
        for (int a : basic_breaks)
            if (a >= 0 && a <= 0xFFFF) marks[static_cast<std::size_t>(a)] = 1;
        m_marked_breakpoints = m_run.breakpoints;
        m_marked_basic_breaks.assign(basic_breaks.begin(), basic_breaks.end());
        m_statements_stale = true;
    }
    return m_breakpoint_marks->data();
}

const std::uint8_t* StepSequence::statement_marks(const BasicMap& map)
{
    const std::uint8_t* breaks = breakpoint_marks();
    if (!m_statement_marks)
        m_statement_marks = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    if (m_statements_stale || m_marked_statements != map.basic_map_addrs) {
        auto& marks = *m_statement_marks;
        std::copy_n(breaks, marks.size(), marks.begin());
        for (int a : map.basic_map_addrs)
            if (a >= 0 && a <= 0xFFFF) marks[static_cast<std::size_t>(a)] = 1;
        m_marked_statements = map.basic_map_addrs;
        m_statements_stale = false;
    }
    return m_statement_marks->data();
}

std::int64_t StepSequence::steps_to_statement(const core::BatchLimits& limits, const BasicMap& map)
{
    const std::uint16_t pc = m_m.reg_pc;
    if (m_m.stop_request || (m_m.obligations & ~core::obligation::ports) != 0
        || map.entry_at(pc) >= 0)
        return 0;
    for (const std::uint8_t* table : limits.stop_at_pc)
        if (table != nullptr && table[pc] != 0) return 0;   // that step's calls are due
    core::BatchLimits to_statement = limits;
    to_statement.stop_at_pc[0] = statement_marks(map);
    return core::run_batch(m_m, to_statement);
}

std::int64_t StepSequence::batch_tool_steps(std::int64_t most)
{
    using core::obligation::after_step;
    using core::obligation::before_step;
    using core::obligation::in_step;
    const bool editor = open(Form::assembler_editor);
    // While the BASIC editor tracks, part of the steps is kept for the way on to a
    // statement's start.
    const BasicMap* tracked = tracked_map();
    const std::int64_t to_statement = tracked ? std::min<std::int64_t>(most / 4, 4096) : 0;
    core::BatchLimits limits{most - to_statement};
    limits.stop_at_pc = {breakpoint_marks(),
                         m_options.opt_refresh_breakpoints && open(Form::breakpoints)
                             ? m_calls.drawlines_stops()
                             : nullptr,
                         editor ? m_calls.asm_tracking_stops() : nullptr};
    core::NotedWrites noted{m_noted_writes.data(), static_cast<int>(m_noted_writes.size())};
    if (open(Form::watch)) {
        limits.note_write_at = m_calls.watch_write_marks();
        limits.noted_writes = &noted;
    }
    // The hooks' bits off, so that the batch can run; the editor's calls before the
    // first step are made here, as its hook would make them.
    const std::uint32_t hooks = m_m.obligations & (after_step | before_step);
    m_m.obligations &= ~hooks;
    if (editor) {
        m_m.obligations |= in_step;
        editor_marks_before(m_m.reg_pc);
        m_m.obligations &= ~in_step;
    }
    std::int64_t steps = core::run_batch(m_m, limits);
    if (steps == 0) {   // a port instruction, or X and Y of F not yet as the step keeps them
        m_m.obligations |= hooks;
        return step_tools_singly(1, false);
    }
    if (tracked != nullptr && to_statement > 0) {
        if (noted.count > 0) {   // the next batch notes its own
            m_m.obligations |= in_step;
            m_calls.watch_writes({m_noted_writes.data(), static_cast<std::size_t>(noted.count)});
            m_m.obligations &= ~in_step;
            noted.count = 0;
        }
        limits.instructions = to_statement;
        steps += steps_to_statement(limits, *tracked);
    }
    m_m.obligations |= hooks;
    // The earlier steps' calls would have changed nothing but the watch window's
    // colours, given here, and the marks, which the last step's calls set: no
    // breakpoint, no marked PC and no scroll among them.
    m_m.obligations |= in_step;
    if (editor && steps > 1) editor_marks_before(m_m.last.address);
    if (noted.count > 0)
        m_calls.watch_writes({m_noted_writes.data(), static_cast<std::size_t>(noted.count)});
    tool_steps_after();
    m_m.obligations &= ~in_step;
    return steps;
}

std::int64_t StepSequence::step_tools_singly(std::int64_t most, bool editor_before)
{
    using core::obligation::after_step;
    using core::obligation::before_step;
    using core::obligation::in_step;
    using core::obligation::ports;
    const std::uint32_t had_after_step = m_m.obligations & after_step;
    // Without editor_before the editor's calls before the first step are made.
    const std::uint32_t had_before_step = editor_before ? 0 : m_m.obligations & before_step;
    m_m.obligations &= ~had_before_step;
    std::int64_t steps = 0;
    while (steps < most) {
        // The hook's bit off, so that the step takes its plain path.
        m_m.obligations &= ~after_step;
        core::execute_instruction(m_m);
        m_m.obligations |= had_before_step;
        ++steps;
        // A port call that set the hook's bit again has had the step call the hook.
        if ((m_m.obligations & after_step) != 0) return steps;
        // Only the port calls can change what tools_only reads during a step.
        const bool changed = (m_m.obligations & ports) != 0 && !tools_only();
        m_m.obligations |= in_step;
        if (changed) {
            m_m.obligations |= after_step;
            after_instruction();
            m_m.obligations &= ~in_step;
            return steps;
        }
        tool_steps_after();
        m_m.obligations &= ~in_step;
        if (m_run.sim_rate != SimRate::ultimate || m_m.stop_request) break;
    }
    m_m.obligations |= had_after_step;
    return steps;
}

void StepSequence::after_instruction()
{
    views_trace_and_breaks();
    mark_basic_line();
    editor_marks_after();
    if (!m_calls.any_module_present()) return;
    for (int slot = 1; slot <= 5; ++slot) {
        if (!m_calls.module_present(slot)) continue;
        try {   // a module that fails leaves the step as it is
            m_calls.objectrefresh(slot);
        } catch (...) {
        }
    }
}

}   // namespace shell
