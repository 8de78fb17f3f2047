#pragma once

#include "shell/form.h"
#include "shell/run/sim_rate.h"

#include <array>
#include <cstdint>

#include "core/batch.h"
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace core {
struct Machine;
struct BatchLimits;
}   // namespace core

// What one instruction step does around the instruction itself: the assembler
// marks before it, and after it the redraws, the trace record, the latched NMI
// and INT, the breaks, the line marks and the external modules, in a fixed order.
namespace shell {

struct BasicMap;
struct Options;

// Every call the step makes outside itself. Each default does nothing, answers
// "nothing there" or an empty list: the windows, editors and modules fill in
// their part.
class StepCalls {
public:
    virtual ~StepCalls() = default;

    // Assembler window. Pane 1 is the source, pane 2 the listing.
    virtual bool asm_tracking_valid() { return false; }
    virtual int asm_line_of_address(std::uint16_t /*address*/) { return 0; }
    virtual int asm_row_of_address(std::uint16_t /*address*/) { return 0; }
    virtual std::span<const int> asm_break_addrs() { return {}; }
    virtual void marks_set(std::uint16_t /*address*/) {}
    virtual void marks_set_next(std::uint16_t /*address*/) {}
    virtual int hit_line(int /*pane*/) { return 0; }
    virtual void clear_hit_line(int /*pane*/) {}
    virtual void scroll_to_line(int /*pane*/, int /*line*/) {}
    virtual void show_hit_line(int /*pane*/, int /*line*/) {}
    // At Start and Stop: the run-time items of its Edit menu; at Start also its
    // tracking marks and its source breakpoint list.
    virtual void prepare_assembler_edit_menu() {}
    // For runs of steps at Ultimate with the editor open, a table of 65536 bytes:
    // nonzero at each address where a step that ends with PC there needs the
    // editor's calls for more than its marks (a pane to scroll, a source
    // breakpoint), which the run's last step sets. Null while the editor needs
    // every step's calls.
    virtual const std::uint8_t* asm_tracking_stops() { return nullptr; }
    virtual void marks_clear() {}
    virtual void assembler_breakpoints() {}

    // Views that follow the simulation.
    virtual void drawlines() {}                    // breakpoints manager
    virtual void memorijaprint(Form /*form*/) {}   // one of the memory editors
    virtual void ioprint() {}                      // I/O ports editor
    virtual void ekran() {}                        // main window's register panel
    virtual void refreshwatch() {}
    virtual void watchvariableswriteaccess() {}
    // For runs of steps at Ultimate, tables of 65536 bytes: nonzero at each address
    // where a step that ends with PC there needs drawlines for more than the PC
    // marker (which the run's last step sets), and where a write needs
    // watchvariableswriteaccess. The owner of those two calls gives them, and
    // takes a run's writes at its marked addresses, in order, each as
    // watchvariableswriteaccess would have seen it after its step.
    virtual const std::uint8_t* drawlines_stops();
    virtual const std::uint8_t* watch_write_marks();
    virtual void watch_writes(std::span<const std::uint16_t> /*addresses*/) {}

    // The trace record: to log.txt and to the log viewer.
    virtual void log_write(const std::string& /*record*/) {}
    virtual void logadd(const std::string& /*record*/) {}
    // The step's record to the log viewer while log.txt is not written: the viewer
    // may keep the machine's state and make the text later. By default, the text.
    virtual void logadd_step(const core::Machine& m);
    // False while the log viewer takes no records (full, or showing a file): the
    // record is then not made for it.
    virtual bool logadd_wanted() { return true; }

    // Run control: the latched requests (each clears its latch) and the switch to
    // Step By Step that every break makes.
    virtual void accept_nmi() {}
    virtual void accept_int() {}
    virtual void switch_to_step_by_step() {}

    // BASIC editor: its statement map, its breakpoint addresses, its line mark.
    virtual const BasicMap* basic_map() { return nullptr; }
    virtual std::span<const int> basic_break_addrs() { return {}; }
    virtual void markline(int /*line*/) {}
    // At Start and Stop: the run-time items of its Edit menu; at Start also its
    // breakpoint addresses, worked out anew. The marks go when tracking is switched off.
    virtual void prepare_compiler_edit_menu() {}
    virtual void basic_compiler_breakpoints() {}
    virtual void unmarklines() {}

    // External module slots 1 to 5: present when the ProgID is not "OFF".
    virtual bool module_present(int /*slot*/) { return false; }
    virtual void objectrefresh(int /*slot*/) {}
    // A batch of steps within `limits`, each followed by objectrefresh of every slot
    // holding a module, in slot order, as core::run_batch runs it; 0 when a single
    // step is due. A slot changed by a call ends the batch after that step.
    virtual std::int64_t objectrefresh_batch(core::Machine& /*m*/, core::BatchLimits /*limits*/)
    {
        return 0;
    }
    // Whether any slot holds a module: the step asks this once, not five times.
    virtual bool any_module_present()
    {
        for (int slot = 1; slot <= 5; ++slot)
            if (module_present(slot)) return true;
        return false;
    }
};

// The run-control values the step reads and clears; the run control owns them.
struct StepRunState {
    SimRate& sim_rate;
    bool& ultimate_refresh;
    bool& step_after_in;
    bool& run_to_next_basic;
    const std::array<int, 10>& breakpoints;   // 100000000 in an empty slot
};

class StepSequence {
public:
    StepSequence(core::Machine& m, const Options& options, const WindowOpen& window_open,
                 StepRunState run, StepCalls& calls)
        : m_m(m), m_options(options), m_window_open(window_open), m_run(run), m_calls(calls)
    {
    }

    // Before the instruction, after a pending EI: the current-instruction mark
    // and the removal of an earlier breakpoint-reached mark.
    void before_instruction();
    // After the instruction, its counters and next_instruction.
    void after_instruction();

    // Whether after each instruction the step can have nothing to do but what the
    // breakpoints manager, the watch window, the log viewer, the editors' code
    // tracking and breakpoints and the ten breakpoints ask at Ultimate: no latched
    // NMI or INT, no log.txt, an assembler editor only with its table of stops,
    // no break request, no module, no memory or port editor refreshed, no tick due.
    bool tools_only() const;
    // Up to `most` steps with what after_instruction does for each while
    // tools_only holds, without the hook's call. While nothing but the tools'
    // tables asks for a step's calls, the steps run as one batch that ends at a
    // breakpoint or a marked address, and only its last step gets them. Ends after
    // a step that leaves Ultimate or stop_request set, and after a step whose port
    // calls made tools_only false: that step gets the whole after_instruction.
    // Returns the number of steps. Call only while tools_only holds and no step runs.
    std::int64_t run_tool_steps(std::int64_t most);

    void refresh_main_and_watch();
    // The trace record of a step or an acceptance, made only when somebody reads it.
    void write_trace();

    // The BASIC line marked last, 0 for none; Start sets it to 0.
    int basic_marked_line = 0;

private:
    bool open(Form form) const { return m_window_open[form]; }
    // The parts of the step, inlined into it: it runs after every instruction.
    [[gnu::always_inline]] inline void refresh_views();
    [[gnu::always_inline]] inline void trace();
    [[gnu::always_inline]] inline void check_breaks();
    [[gnu::always_inline]] inline void mark_basic_line();
    [[gnu::always_inline]] inline void check_source_breakpoints();
    // The first parts of after_instruction, all that the debug tools' steps need.
    [[gnu::always_inline]] inline void views_trace_and_breaks();
    // The assembler editor's calls before a step at pc, and after it.
    void editor_marks_before(std::uint16_t pc);
    void editor_marks_after();
    // What after_instruction does while tools_only holds.
    void tool_steps_after();
    // Single steps with the tools' calls; with editor_before false the editor's
    // calls before the first have been made.
    std::int64_t step_tools_singly(std::int64_t most, bool editor_before = true);
    bool needs_single_steps();
    std::int64_t batch_tool_steps(std::int64_t most);
    // The ten breakpoints and, while the BASIC editor is open, its breakpoint
    // addresses as an address table, made again when they change.
    const std::uint8_t* breakpoint_marks();
    // The statement map when the BASIC editor marks the executed statement, else null.
    const BasicMap* tracked_map();
    // The same breaks with the start of every statement of `map`.
    const std::uint8_t* statement_marks(const BasicMap& map);
    // After a batch that ended inside a statement, the steps go on to the next
    // statement's start, so that the mark a paint shows is the one the single
    // steps would have left. The number of steps.
    std::int64_t steps_to_statement(const core::BatchLimits& limits, const BasicMap& map);

    core::Machine& m_m;
    const Options& m_options;
    const WindowOpen& m_window_open;
    StepRunState m_run;
    StepCalls& m_calls;
    std::array<int, 10> m_marked_breakpoints{};
    std::array<std::uint16_t, 1024> m_noted_writes{};
    std::unique_ptr<std::array<std::uint8_t, 0x10000>> m_breakpoint_marks;
    std::vector<int> m_marked_basic_breaks;
    std::unique_ptr<std::array<std::uint8_t, 0x10000>> m_statement_marks;
    std::vector<int> m_marked_statements;
    bool m_statements_stale = true;
};

}   // namespace shell
