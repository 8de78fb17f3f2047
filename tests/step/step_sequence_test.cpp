/*
 * Tests StepSequence, the work done around each executed instruction: marking assembler and BASIC
 * lines, redrawing open windows, writing the trace record, accepting a pending NMI or INT, and
 * switching to step-by-step on breakpoints. Rig connects a StepSequence to a core::Machine through
 * SequenceHooks, so core::execute_instruction calls before_instruction and after_instruction when
 * the machine's obligations ask for them. RecordingCalls logs each StepCalls call as a line of
 * text. Its accept_nmi and accept_int also run the core routines, so the later items of the same
 * step see the routine's address. Each test compares the recorded list, whose order is the order
 * of the items in a step.
 */
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <algorithm>

#include "core/execute.h"
#include "core/interrupts.h"
#include "core/step_hooks.h"
#include "shell/files/basic_map.h"
#include "shell/options.h"
#include "shell/run/step_sequence.h"
#include "shell/run/trace_record.h"

using namespace shell;

namespace {

// Records every call the step makes; the acceptances do the processor's part so
// that the later items see the routine's address.
class RecordingCalls : public StepCalls {
public:
    explicit RecordingCalls(core::Machine& m) : m_m(m) {}

    std::vector<std::string> calls;
    BasicMap map;
    std::vector<int> asm_breaks, basic_breaks;
    bool tracking = true;
    int hit = 0;
    std::array<bool, 6> modules{};

    bool asm_tracking_valid() override { return tracking; }
    // Lines and rows are the address plus 1000 and 2000, so the recorded number shows which
    // address was looked up: 0038h gives 1056 and 2056.
    int asm_line_of_address(std::uint16_t a) override { return a + 1000; }
    int asm_row_of_address(std::uint16_t a) override { return a + 2000; }
    std::span<const int> asm_break_addrs() override { return asm_breaks; }
    void marks_set(std::uint16_t a) override { add("marks_set", a); }
    void marks_set_next(std::uint16_t a) override { add("marks_set_next", a); }
    // Every pane reports hit as its marked line; the nonzero 12 in the first test leads to
    // clear_hit_line for both panes.
    int hit_line(int) override { return hit; }
    void clear_hit_line(int pane) override { add("clear_hit_line", pane); }
    void scroll_to_line(int pane, int line) override { add("scroll_to_line", pane, line); }
    void show_hit_line(int pane, int line) override { add("show_hit_line", pane, line); }
    void drawlines() override { add("drawlines"); }
    void memorijaprint(Form form) override { add("memorijaprint", static_cast<int>(form)); }
    void ioprint() override { add("ioprint"); }
    void ekran() override { add("ekran"); }
    void refreshwatch() override { add("refreshwatch"); }
    void watchvariableswriteaccess() override { add("watchvariableswriteaccess"); }
    void log_write(const std::string& r) override
    {
        // Only the first 29 characters are kept, so expectations need not spell out the whole
        // record.
        calls.push_back("log_write " + r.substr(0, 29));
    }
    void logadd(const std::string& r) override { calls.push_back("logadd " + r.substr(0, 29)); }
    void accept_nmi() override
    {
        add("accept_nmi");
        core::accept_nmi(m_m);
    }
    void accept_int() override
    {
        add("accept_int");
        core::accept_int(m_m, 0);
    }
    void switch_to_step_by_step() override { add("step_by_step"); }
    const BasicMap* basic_map() override { return &map; }
    std::span<const int> basic_break_addrs() override { return basic_breaks; }
    void markline(int line) override { add("markline", line); }
    bool module_present(int slot) override { return modules[static_cast<std::size_t>(slot)]; }
    void objectrefresh(int slot) override { add("objectrefresh", slot); }

private:
    // Arguments of -1 are left out, so an entry shows only the numbers the call really passed.
    void add(const char* name, int a = -1, int b = -1)
    {
        std::string s = name;
        if (a >= 0) s += " " + std::to_string(a);
        if (b >= 0) s += " " + std::to_string(b);
        calls.push_back(s);
    }
    core::Machine& m_m;
};

// The step's two hooks handed to the sequence, as the run control does.
class SequenceHooks : public core::StepHooks {
public:
    explicit SequenceHooks(StepSequence& s) : m_s(s) {}
    void before_instruction(core::Machine&) override { m_s.before_instruction(); }
    void after_instruction(core::Machine&) override { m_s.after_instruction(); }
    std::uint8_t port_read(core::Machine& m, std::uint8_t port) override
    {
        // Ports go straight to the port array, so no port handling takes part in these tests.
        return m.io_ports[port];
    }
    void port_write(core::Machine& m, std::uint8_t port, std::uint8_t v) override
    {
        m.io_ports[port] = v;
    }

private:
    StepSequence& m_s;
};

struct Rig {
    std::unique_ptr<core::Machine> m = std::make_unique<core::Machine>();
    Options options;
    WindowOpen window_open;
    SimRate sim_rate = SimRate::fast;
    bool ultimate_refresh = false, step_after_in = false, run_to_next_basic = false;
    std::array<int, 10> breakpoints{};
    RecordingCalls calls{*m};
    // The run state holds the Rig's flags and breakpoints by reference, so tests set them before a
    // step and read them after, as with step_after_in.
    StepSequence sequence{
        *m, options, window_open,
        StepRunState{sim_rate, ultimate_refresh, step_after_in, run_to_next_basic, breakpoints},
        calls};
    SequenceHooks hooks{sequence};

    Rig()
    {
        breakpoints.fill(100000000);   // empty slots
        options.opt_logging = false;
        m->hooks = &hooks;
        // Both obligations are set so that execute_instruction calls both hooks.
        m->obligations = core::obligation::before_step | core::obligation::after_step;
        // Memory starts zeroed, so 1000h holds a NOP; SP at 8000h puts a pushed return address at
        // 7FFEh and 7FFFh.
        m->reg_pc = 0x1000;
        m->reg_sp = 0x8000;
    }
    void step() { core::execute_instruction(*m); }
};

}   // namespace

// Every window open and every feature on, so one step shows all the items in their order.
TEST(StepSequence, EveryItemInItsOrder)
{
    Rig r;
    r.m->int_mode = 1;
    r.m->nmi_pending = r.m->int_pending = true;
    for (Form form :
         {Form::memory_editor, Form::memory_editor_2, Form::memory_editor_3, Form::assembler_editor,
          Form::breakpoints, Form::basic_editor, Form::log_viewer, Form::ports_editor, Form::watch})
        r.window_open[form] = true;
    r.options.opt_logging = true;
    r.options.opt_basic_tracking = true;
    r.breakpoints[3] = 0x0038;   // INT in mode 1 ends at 0038h
    r.calls.asm_breaks = {0x0500, 0x0038};
    r.calls.basic_breaks = {0x0038};
    r.calls.map = BasicMap{{0x0010, 0x0038}, {3, 7}, true, "", ""};
    r.calls.hit = 12;   // a mark left by an earlier break
    r.calls.modules[2] = true;
    r.step_after_in = true;
    r.run_to_next_basic = true;
    r.step();
    const std::vector<std::string> expected = {
        "marks_set 4096",
        "clear_hit_line 1",
        "clear_hit_line 2",
        "drawlines",
        "memorijaprint 2",
        "memorijaprint 3",
        "memorijaprint 4",
        "ioprint",
        "ekran",
        "refreshwatch",
        "log_write 1      1000  NOP             ",
        "logadd 1      1000  NOP             ",
        "accept_nmi",
        "accept_int",
        "step_by_step",   // breakpoint
        "step_by_step",   // after the IN prompt
        "step_by_step",   // next BASIC statement
        "markline 7",
        "marks_set_next 56",
        "step_by_step",   // BASIC source breakpoint
        "step_by_step",
        "scroll_to_line 1 1056",
        "show_hit_line 1 1056",
        "scroll_to_line 2 2056",
        "show_hit_line 2 2056",
        "objectrefresh 2",
    };
    EXPECT_EQ(r.calls.calls, expected);
    EXPECT_FALSE(r.step_after_in);
    EXPECT_FALSE(r.run_to_next_basic);
    EXPECT_EQ(r.sequence.basic_marked_line, 7);
    EXPECT_EQ(r.m->instruction_count, 3);   // NOP, NMI, INT
}

// With no window open and the defaults, ekran is the only call a step makes.
TEST(StepSequence, NothingOpenCallsOnlyThePanel)
{
    Rig r;
    r.step();
    EXPECT_EQ(r.calls.calls, std::vector<std::string>{"ekran"});
}

// The record goes to log_write only with logging on, and to logadd only with the log viewer open.
TEST(StepSequence, TraceRecordGoesOnlyWhereItIsRead)
{
    struct Case {
        bool logging, viewer;
        const char* call;
    };
    const Case cases[] = {
        {false, true, "logadd 1      1000  NOP             "},   // log.txt not written
        {true, false, "log_write 1      1000  NOP             "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.call);
        Rig r;
        r.options.opt_logging = k.logging;
        r.window_open[Form::log_viewer] = k.viewer;
        r.step();
        EXPECT_EQ(r.calls.calls, (std::vector<std::string>{"ekran", k.call}));
    }
}

// At the ultimate rate the panel and watch are redrawn only in a step with ultimate_refresh set,
// and the step clears that flag. Otherwise only the watched variables' write-access check runs;
// extremely_fast redraws in every step.
TEST(StepSequence, RedrawsFollowTheRateAndTheUltimateTick)
{
    struct Case {
        SimRate rate;
        bool tick;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {SimRate::extremely_fast, false, {"ekran", "refreshwatch"}},
        {SimRate::ultimate, false, {"watchvariableswriteaccess"}},
        {SimRate::ultimate, true, {"ekran", "refreshwatch"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << rate_number(k.rate) << " " << k.tick);
        Rig r;
        r.window_open[Form::watch] = true;
        r.sim_rate = k.rate;
        r.ultimate_refresh = k.tick;
        r.step();
        EXPECT_EQ(r.calls.calls, k.calls);
        EXPECT_FALSE(r.ultimate_refresh);   // one tick, one redraw
    }
}

TEST(StepSequence, BreakpointAtTheNmiRoutineStopsTheStepThatServedIt)
{
    Rig r;
    r.breakpoints[0] = 0x0066;
    r.m->nmi_pending = true;
    r.step();
    // The NMI is accepted after the NOP within the same step, so the breakpoint at 0066h stops
    // that step.
    EXPECT_EQ(r.calls.calls, (std::vector<std::string>{"ekran", "accept_nmi", "step_by_step"}));
    EXPECT_EQ(r.m->reg_pc, 0x0066);
    // The pushed return address is 1001h, stored low byte first at 7FFEh.
    EXPECT_EQ(r.m->memory[0x7FFE], 0x01);   // returns to the instruction after the NOP
    EXPECT_EQ(r.m->memory[0x7FFF], 0x10);
}

// Any of the ten slots breaks, once per step however many slots hold PC; a slot
// holding PC plus 10000h or an address next to it does not.
TEST(StepSequence, EachSlotBreaksOnceAndOnlyOnPc)
{
    // 11001h and -EFFFh each differ from 1001h by exactly 10000h, so neither breaks; a slot would
    // match them only if its address were reduced modulo 10000h.
    struct Case {
        std::vector<std::pair<int, int>> filled;
        int switches;
    };
    const Case cases[] = {
        {{{0, 0x1001}}, 1},
        {{{3, 0x1001}}, 1},
        {{{4, 0x1001}}, 1},
        {{{7, 0x1001}}, 1},
        {{{8, 0x1001}}, 1},
        {{{9, 0x1001}}, 1},
        {{{2, 0x1001}, {9, 0x1001}}, 1},
        {{{0, 0x11001}, {5, 0x1000}, {8, 0x1002}, {9, -0xEFFF}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        for (auto [slot, address] : c.filled)
            r.breakpoints[static_cast<std::size_t>(slot)] = address;
        r.step();   // the NOP at 1000h: PC is 1001h after it
        EXPECT_EQ(std::count(r.calls.calls.begin(), r.calls.calls.end(), "step_by_step"),
                  c.switches)
            << "first slot " << (c.filled.empty() ? -1 : c.filled[0].first);
    }
}

TEST(StepSequence, BasicMarkMovesBetweenStatementsOnOneAddress)
{
    Rig r;
    r.window_open[Form::basic_editor] = true;
    r.options.opt_basic_tracking = true;
    r.calls.map = BasicMap{{0x1001, 0x1001, 0x1002}, {4, 5, 6}, true, "", ""};
    r.step();   // PC 1001h: line 4
    r.m->reg_pc = 0x1000;
    r.step();   // line 4 is marked: the second entry's line 5 is
    r.m->reg_pc = 0x1000;
    r.step();   // and back to 4
    r.m->reg_pc = 0x1003;
    r.step();   // no entry: the mark stays
    EXPECT_EQ(r.calls.calls, (std::vector<std::string>{"ekran", "markline 4", "ekran", "markline 5",
                                                       "ekran", "markline 4", "ekran"}));
    EXPECT_EQ(r.sequence.basic_marked_line, 4);
    r.options.opt_basic_tracking = false;
    r.step();
    EXPECT_EQ(r.sequence.basic_marked_line, 0);
}
