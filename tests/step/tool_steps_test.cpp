#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/random_program.h"
#include "core/batch.h"
#include "core/execute.h"
#include "core/interrupts.h"
#include "core/step_hooks.h"
#include "shell/options.h"
#include "shell/run/step_sequence.h"
#include "shell/run/trace_record.h"

using namespace shell;

namespace {

// Records every call of the step with what the real owner would read at that
// moment; a break switches to Step By Step as the run control does. Its
// breakpoints manager and watch window act as the real ones: drawlines moves the
// view at the addresses it marks and otherwise only the PC marker; the watch
// moves its colours at a write to a watched address that is not the last one
// coloured, and notes every write address.
class ToolCalls : public StepCalls {
public:
    ToolCalls(core::Machine& m, SimRate& sim_rate) : m_m(m), m_rate(sim_rate)
    {
        moves_view.fill(0);
        watched.fill(0);
    }

    std::vector<std::string> calls;
    int log_room = 0;   // records the log viewer still takes
    core::AddressMarks moves_view, watched;
    int marker = -1, last_written = -1, coloured = -1;

    void drawlines() override
    {
        marker = m_m.reg_pc;
        if (moves_view[m_m.reg_pc] != 0) add("drawlines", m_m.reg_pc);
    }
    const std::uint8_t* drawlines_stops() override { return moves_view.data(); }
    void watchvariableswriteaccess() override { write_access(m_m.last_write_address); }
    const std::uint8_t* watch_write_marks() override { return watched.data(); }
    void watch_writes(std::span<const std::uint16_t> addresses) override
    {
        for (const std::uint16_t a : addresses) write_access(a);
    }
    void refreshwatch() override { add("refreshwatch"); }
    void ekran() override { add("ekran"); }
    void memorijaprint(Form form) override { add("memorijaprint", static_cast<int>(form)); }
    void ioprint() override { add("ioprint"); }
    bool logadd_wanted() override { return log_room > 0; }
    void logadd_step(const core::Machine& m) override
    {
        --log_room;
        calls.push_back("logadd_step " + trace_line(m));
    }
    void logadd(const std::string& r) override { calls.push_back("logadd " + r); }
    void log_write(const std::string& r) override { calls.push_back("log_write " + r); }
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
    void switch_to_step_by_step() override
    {
        add("step_by_step", m_m.reg_pc);
        m_rate = SimRate::step_by_step;
    }
    void markline(int line) override { add("markline", line); }
    void marks_set_next(std::uint16_t a) override { add("marks_set_next", a); }
    bool asm_tracking_valid() override { return true; }

private:
    void write_access(int address)
    {
        if (address == last_written) return;
        last_written = address;
        if (watched[static_cast<std::size_t>(address)] == 0 || address == coloured) return;
        coloured = address;
        add("watch", address);
    }
    void add(const char* name, int a = -1)
    {
        calls.push_back(a < 0 ? std::string(name) : std::string(name) + " " + std::to_string(a));
    }
    core::Machine& m_m;
    SimRate& m_rate;
};

// The run control's hooks. Some ports, when read, do what a prompt's commands can
// do during the instruction: ask for Step After IN, bring the Ultimate tick, press NMI,
// open the assembler.
class ToolHooks : public core::StepHooks {
public:
    ToolHooks(StepSequence& s, bool& step_after_in, bool& ultimate_refresh, WindowOpen& window_open)
        : m_s(s), m_after_in(step_after_in), m_tick(ultimate_refresh), m_open(window_open)
    {
    }
    void before_instruction(core::Machine&) override { m_s.before_instruction(); }
    void after_instruction(core::Machine&) override { m_s.after_instruction(); }
    std::uint8_t port_read(core::Machine& m, std::uint8_t port) override
    {
        if (port % 16 == 3) m_after_in = true;
        if (port % 16 == 5) m_tick = true;
        if (port % 16 == 3 || port % 16 == 5) m.obligations |= core::obligation::after_step;
        if (port % 16 == 7) m.nmi_pending = true;
        if (port % 16 == 9) m_open[Form::assembler_editor] = true;
        return m.io_ports[port];
    }
    void port_write(core::Machine& m, std::uint8_t port, std::uint8_t v) override
    {
        m.io_ports[port] = v;
    }

private:
    StepSequence& m_s;
    bool& m_after_in;
    bool& m_tick;
    WindowOpen& m_open;
};

struct ToolRig {
    std::unique_ptr<core::Machine> m;
    Options options;
    WindowOpen window_open;
    SimRate sim_rate = SimRate::ultimate;
    bool ultimate_refresh = false, step_after_in = false, run_to_next_basic = false;
    std::array<int, 10> breakpoints{};
    ToolCalls calls{*m, sim_rate};
    StepSequence sequence{*m, options, window_open,
                          StepRunState{sim_rate, ultimate_refresh, step_after_in,
                                       run_to_next_basic, breakpoints},
                          calls};
    ToolHooks hooks{sequence, step_after_in, ultimate_refresh, window_open};

    explicit ToolRig(const core::Machine& from) : m(std::make_unique<core::Machine>(from))
    {
        breakpoints.fill(100000000);
        options.opt_logging = false;
        m->hooks = &hooks;
        m->obligations |= core::obligation::after_step;
        sequence.basic_marked_line = 7;   // a mark left from an earlier run
    }
    bool stops() const { return sim_rate != SimRate::ultimate || m->stop_request; }
    // A new run at Ultimate after a stop, as Start or a rate change makes it.
    void resume()
    {
        sim_rate = SimRate::ultimate;
        m->stop_request = false;
        step_after_in = ultimate_refresh = false;
        m->nmi_pending = m->int_pending = false;
        window_open[Form::assembler_editor] = false;
        m->obligations |= core::obligation::after_step;
    }
};

// Random settings of the three windows, the breakpoints and the step's options.
void set_up(ToolRig& r, std::mt19937& rng, int program)
{
    std::uniform_int_distribution<int> coin(0, 1), count(0, 10), address(0, 0xFF), room(0, 400);
    for (Form form : {Form::breakpoints, Form::log_viewer, Form::watch})
        r.window_open[form] = coin(rng) != 0;
    // A memory editor left unrefreshed needs nothing after a step.
    r.window_open[Form::memory_editor] = coin(rng) != 0;
    r.options.opt_refresh_memory = false;
    r.options.opt_refresh_breakpoints = coin(rng) != 0;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) r.breakpoints[static_cast<std::size_t>(i)] = address(rng);
    r.calls.log_room = room(rng);
    for (auto* table : {&r.calls.moves_view, &r.calls.watched})
        for (int i = count(rng); i > 0; --i) (*table)[static_cast<std::size_t>(address(rng))] = 1;
    if (program % 3 == 0) r.m->obligations |= core::obligation::ports;
}

TEST(ToolSteps, LeaveTheMachineAndEveryCallAsSingleStepsOnRandomPrograms)
{
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> run(1, 300);
    std::int64_t fast_steps = 0;
    for (int program = 0; program < 150; ++program) {
        core::Machine start;
        core_test::fill_random_program(start, rng);
        core_test::vary_settings(start, program, rng);
        ToolRig stepped(start), fast(start);
        std::mt19937 settings(static_cast<unsigned>(program));
        set_up(stepped, settings, program);
        settings.seed(static_cast<unsigned>(program));
        set_up(fast, settings, program);
        for (int segment = 0; segment < 6; ++segment) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", segment " << segment);
            constexpr std::int64_t budget = 600;
            std::int64_t a = 0, b = 0;
            while (a < budget && !stepped.stops()) {
                core::execute_instruction(*stepped.m);
                ++a;
            }
            while (b < budget && !fast.stops()) {
                if (fast.sequence.tools_only()) {
                    const std::int64_t ran =
                        fast.sequence.run_tool_steps(std::min<std::int64_t>(run(rng), budget - b));
                    ASSERT_GE(ran, 1);
                    b += ran;
                    fast_steps += ran;
                } else {
                    core::execute_instruction(*fast.m);
                    ++b;
                }
            }
            ASSERT_EQ(a, b);
            ASSERT_EQ(core_test::first_difference(*fast.m, *stepped.m), "");
            ASSERT_EQ(fast.calls.calls, stepped.calls.calls);
            ASSERT_EQ(fast.calls.marker, stepped.calls.marker);
            ASSERT_EQ(fast.calls.last_written, stepped.calls.last_written);
            ASSERT_EQ(fast.sequence.basic_marked_line, stepped.sequence.basic_marked_line);
            ASSERT_EQ(fast.sim_rate, stepped.sim_rate);
            ASSERT_EQ(fast.step_after_in, stepped.step_after_in);
            ASSERT_EQ(fast.ultimate_refresh, stepped.ultimate_refresh);
            stepped.resume();
            fast.resume();
        }
    }
    EXPECT_GT(fast_steps, 150 * 600);   // most steps took the runs
}

TEST(ToolSteps, AreRefusedWhileAnythingElseFollowsTheStep)
{
    core::Machine start;
    struct Case {
        const char* what;
        void (*change)(ToolRig&);
    };
    const Case cases[] = {
        {"nothing else", [](ToolRig&) {}},
        {"a rate below Ultimate", [](ToolRig& r) { r.sim_rate = SimRate::extremely_fast; }},
        {"the Ultimate tick", [](ToolRig& r) { r.ultimate_refresh = true; }},
        {"Step After IN", [](ToolRig& r) { r.step_after_in = true; }},
        {"Run To Next BASIC Statement", [](ToolRig& r) { r.run_to_next_basic = true; }},
        {"log.txt", [](ToolRig& r) { r.options.opt_logging = true; }},
        {"a latched NMI", [](ToolRig& r) { r.m->nmi_pending = true; }},
        {"a latched INT", [](ToolRig& r) { r.m->int_pending = true; }},
        {"the assembler", [](ToolRig& r) { r.window_open[Form::assembler_editor] = true; }},
        {"the BASIC editor", [](ToolRig& r) { r.window_open[Form::basic_editor] = true; }},
        {"a refreshed memory editor",
         [](ToolRig& r) {
             r.options.opt_refresh_memory = true;
             r.window_open[Form::memory_editor_3] = true;
         }},
        {"a refreshed ports editor",
         [](ToolRig& r) {
             r.options.opt_refresh_memory = true;
             r.window_open[Form::ports_editor] = true;
         }},
        {"a step running", [](ToolRig& r) { r.m->obligations |= core::obligation::in_step; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ToolRig r(start);
        r.options.opt_logging = false;
        k.change(r);
        EXPECT_EQ(r.sequence.tools_only(), std::string(k.what) == "nothing else");
    }
}

TEST(ToolSteps, EndAtABreakpointAndAtAHaltThatStops)
{
    core::Machine start;   // NOPs from 0, HALT at 8
    start.memory[8] = 0x76;
    start.opt_halt_stops = true;
    ToolRig r(start);
    r.breakpoints[3] = 5;
    r.window_open[Form::breakpoints] = true;
    r.options.opt_refresh_breakpoints = true;
    EXPECT_EQ(r.sequence.run_tool_steps(100), 5);
    EXPECT_EQ(r.calls.calls, std::vector<std::string>{"step_by_step 5"});
    EXPECT_EQ(r.calls.marker, 5);   // the view stays, its marker on the last step
    EXPECT_NE(r.m->obligations & core::obligation::after_step, 0u);
    r.resume();
    EXPECT_EQ(r.sequence.run_tool_steps(100), 4);   // 5 to 8, the HALT included
    EXPECT_TRUE(r.m->stop_request);
    EXPECT_EQ(r.m->instruction_count, 9);
}

}  // namespace
