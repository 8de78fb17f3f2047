/*
 * Runs the shell's work around one simulated instruction. before_instruction updates the assembler
 * marks. after_instruction then redraws the open views, writes the trace record, accepts a latched
 * NMI and INT, checks the breaks, marks the BASIC line and refreshes the external modules. The
 * step learns which windows are open from the shared window_open array and reaches windows and
 * modules only through StepCalls. The run-control flags in StepRunState are shared by reference
 * and cleared here once acted on.
 */
#include "shell/step_sequence.h"

#include "core/machine.h"
#include "shell/basic_map.h"
#include "shell/options.h"
#include "shell/trace_record.h"

#include <algorithm>

namespace shell {
namespace {

// A linear search; an empty span gives false.
bool holds(std::span<const int> addresses, std::uint16_t pc)
{
    for (int a : addresses)
        if (a == pc)
            return true;
    return false;
}

}  // namespace

void StepSequence::before_instruction()
{
    if (!open(assembler))
        return;
    if (m_calls.asm_tracking_valid())
        m_calls.marks_set(m_m.reg_pc);
    // A hit mark left by an assembler breakpoint is removed from both panes at the next step; with
    // no assembler breakpoints this check is skipped.
    if (!m_calls.asm_break_addrs().empty() && m_calls.hit_line(1) > 0) {
        m_calls.clear_hit_line(1);
        m_calls.clear_hit_line(2);
    }
}

void StepSequence::refresh_main_and_watch()
{
    m_calls.ekran();
    if (open(watch))
        m_calls.refreshwatch();
}

void StepSequence::refresh_after_step()
{
    if (m_options.opt_refresh_breakpoints && open(breakpoints_manager))
        m_calls.drawlines();
    if (m_options.opt_refresh_memory) {
        for (Form f : {memory_editor1, memory_editor2, memory_editor3})
            if (open(f))
                m_calls.memorijaprint(f);
        if (open(ports_editor))
            m_calls.ioprint();
    }
    // Below rate 6 the register panel and the watch are redrawn every step. At higher rates only
    // the watch's write-access check runs, unless ultimate_refresh asks for a full redraw. That
    // flag is cleared below, so it covers one step only.
    if (m_run.sim_rate < 6 || m_run.ultimate_refresh)
        refresh_main_and_watch();
    else if (open(watch))
        m_calls.watchvariableswriteaccess();
    m_run.ultimate_refresh = false;
}

void StepSequence::write_trace()
{
    const bool viewer = open(log_viewer) && m_calls.logadd_wanted();
    if (!m_options.opt_logging && !viewer)
        return;   // the record is made only when somebody reads it
    // Built once and shared by the log file and the viewer.
    const std::string record = trace_line(m_m);
    if (m_options.opt_logging)
        m_calls.log_write(record);
    if (viewer)
        m_calls.logadd(record);
}

void StepSequence::check_breaks()
{
    const std::uint16_t pc = m_m.reg_pc;
    // Empty slots hold 100000000, which no 16-bit PC can equal, so they never match.
    for (int b : m_run.breakpoints) {
        if (b == pc) {
            m_calls.switch_to_step_by_step();
            break;
        }
    }
    if (m_run.step_after_in) {
        m_run.step_after_in = false;
        m_calls.switch_to_step_by_step();
    }
    if (m_run.run_to_next_basic) {
        const BasicMap* map = m_calls.basic_map();
        // Run-to-next-BASIC stops at the first PC that starts a mapped statement and only then
        // clears its flag; with no map the run goes on.
        if (map != nullptr && holds(map->basic_map_addrs, pc)) {
            m_run.run_to_next_basic = false;
            m_calls.switch_to_step_by_step();
        }
    }
}

void StepSequence::mark_basic_line()
{
    // Tracking needs the BASIC editor open and opt_basic_tracking equal to 1. Otherwise the mark
    // resets to 0, so the same line is marked again once tracking resumes.
    const BasicMap* map = open(basic_editor) && m_options.opt_basic_tracking == 1
                              ? m_calls.basic_map()
                              : nullptr;
    if (map == nullptr || !map->basic_map_valid) {
        basic_marked_line = 0;
        return;
    }
    // The shorter of the two vectors bounds the loop, so a map of unequal lengths is never indexed
    // past its end.
    const std::size_t count = std::min(map->basic_map_addrs.size(), map->basic_map_lines.size());
    for (std::size_t i = 0; i < count; ++i) {
        // An entry whose line is marked already is passed over: nothing is redrawn
        // while PC stays within one statement.
        const int line = map->basic_map_lines[i];
        if (map->basic_map_addrs[i] == m_m.reg_pc && line != basic_marked_line) {
            m_calls.markline(line);
            basic_marked_line = line;
            return;
        }
    }
}

void StepSequence::check_source_breakpoints()
{
    const std::uint16_t pc = m_m.reg_pc;
    if (open(basic_editor) && holds(m_calls.basic_break_addrs(), pc))
        m_calls.switch_to_step_by_step();
    // The source pane (1) scrolls to the source line and the listing pane (2) to the listing row.
    // Each pane shows a hit mark, which before_instruction clears on a later step.
    if (open(assembler) && holds(m_calls.asm_break_addrs(), pc)) {
        m_calls.switch_to_step_by_step();
        const int line = m_calls.asm_line_of_address(pc);
        m_calls.scroll_to_line(1, line);
        m_calls.show_hit_line(1, line);
        const int row = m_calls.asm_row_of_address(pc);
        m_calls.scroll_to_line(2, row);
        m_calls.show_hit_line(2, row);
    }
}

void StepSequence::after_instruction()
{
    // The redraws and the trace record come before interrupt acceptance, so they show the state
    // the instruction left.
    refresh_after_step();
    write_trace();
    // NMI first; a DI of this step does not cancel an INT latched while it was allowed.
    if (m_m.nmi_pending)
        m_calls.accept_nmi();
    if (m_m.int_pending)
        m_calls.accept_int();
    check_breaks();
    mark_basic_line();
    if (open(assembler) && m_calls.asm_tracking_valid())
        m_calls.marks_set_next(m_m.reg_pc);
    check_source_breakpoints();
    // Slots 1 to 5 are visited in order, and an absent slot is skipped.
    for (int slot = 1; slot <= 5; ++slot) {
        if (!m_calls.module_present(slot))
            continue;
        try {   // a module that fails leaves the step as it is
            m_calls.objectrefresh(slot);
        } catch (...) {
        }
    }
}

}  // namespace shell
