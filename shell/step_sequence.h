#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace core { struct Machine; }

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
    virtual void marks_clear() {}
    virtual void assembler_breakpoints() {}

    // Views that follow the simulation.
    virtual void drawlines() {}                   // breakpoints manager
    virtual void memorijaprint(int /*form*/) {}   // memory editor 2, 3 or 4
    virtual void ioprint() {}                     // I/O ports editor
    virtual void ekran() {}                       // main window's register panel
    virtual void refreshwatch() {}
    virtual void watchvariableswriteaccess() {}

    // The trace record: to log.txt and to the log viewer.
    virtual void log_write(const std::string& /*record*/) {}
    virtual void logadd(const std::string& /*record*/) {}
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

    // External module slots 1 to 5: present when the ProgID is not "OFF".
    virtual bool module_present(int /*slot*/) { return false; }
    virtual void objectrefresh(int /*slot*/) {}
};

// The run-control values the step reads and clears; the run control owns them.
struct StepRunState {
    int& sim_rate;
    bool& ultimate_refresh;
    bool& step_after_in;
    bool& run_to_next_basic;
    const std::array<int, 10>& breakpoints;   // 100000000 in an empty slot
};

class StepSequence {
public:
    // Forms whose window_open entries the step reads.
    enum Form : int {
        memory_editor1 = 2, memory_editor2 = 3, memory_editor3 = 4, assembler = 6,
        breakpoints_manager = 8, basic_editor = 12, log_viewer = 16, ports_editor = 20,
        watch = 39,
    };

    StepSequence(core::Machine& m, const Options& options,
                 const std::array<bool, 101>& window_open, StepRunState run, StepCalls& calls)
        : m_m(m), m_options(options), m_window_open(window_open), m_run(run), m_calls(calls)
    {
    }

    // Before the instruction, after a pending EI: the current-instruction mark
    // and the removal of an earlier breakpoint-reached mark.
    void before_instruction();
    // After the instruction, its counters and next_instruction.
    void after_instruction();

    void refresh_after_step();
    void refresh_main_and_watch();
    // The trace record of a step or an acceptance, made only when somebody reads it.
    void write_trace();

    // The BASIC line marked last, 0 for none; Start sets it to 0.
    int basic_marked_line = 0;

private:
    bool open(Form form) const { return m_window_open[form]; }
    void check_breaks();
    void mark_basic_line();
    void check_source_breakpoints();

    core::Machine& m_m;
    const Options& m_options;
    const std::array<bool, 101>& m_window_open;
    StepRunState m_run;
    StepCalls& m_calls;
};

}  // namespace shell
