#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/random_program.h"
#include "core/batch.h"
#include "core/execute.h"
#include "core/interrupts.h"
#include "core/step_hooks.h"
#include "shell/files/basic_map.h"
#include "shell/options.h"
#include "shell/run/step_sequence.h"
#include "shell/run/trace_record.h"
#include "shell/run/tracking_stops.h"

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
    BasicMap map;
    std::vector<int> basic_breaks;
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
    const BasicMap* basic_map() override { return &map; }
    std::span<const int> basic_break_addrs() override { return basic_breaks; }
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
    StepSequence sequence{
        *m, options, window_open,
        StepRunState{sim_rate, ultimate_refresh, step_after_in, run_to_next_basic, breakpoints},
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

// Steps taken in one segment: single ones on one side, and on the other the tools'
// runs wherever tools_only allows them.
struct Segment {
    std::int64_t stepped = 0, fast = 0, in_runs = 0, runs = 0;
};

template <class Rig>
Segment run_segment(Rig& stepped, Rig& fast, StepSequence& sequence, std::mt19937& rng)
{
    std::uniform_int_distribution<int> run(1, 300);
    constexpr std::int64_t budget = 600;
    Segment s;
    while (s.stepped < budget && !stepped.stops()) {
        core::execute_instruction(*stepped.m);
        ++s.stepped;
    }
    while (s.fast < budget && !fast.stops()) {
        if (sequence.tools_only()) {
            const std::int64_t ran =
                sequence.run_tool_steps(std::min<std::int64_t>(run(rng), budget - s.fast));
            if (ran < 1) {
                ADD_FAILURE() << "a run of no steps";
                return s;
            }
            s.fast += ran;
            s.in_runs += ran;
            ++s.runs;
        } else {
            core::execute_instruction(*fast.m);
            ++s.fast;
        }
    }
    return s;
}

TEST(ToolSteps, LeaveTheMachineAndEveryCallAsSingleStepsOnRandomPrograms)
{
    std::mt19937 rng(21);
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
            const Segment s = run_segment(stepped, fast, fast.sequence, rng);
            fast_steps += s.in_runs;
            ASSERT_EQ(s.stepped, s.fast);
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

// The BASIC editor's breakpoints end a run as the ten do, and its statement mark
// follows in runs too: a run that ends inside a statement goes on to the next one's
// start, so the mark is the single steps' wherever a run ends at a statement.
TEST(ToolSteps, FollowTheBasicEditorAsSingleStepsOnRandomPrograms)
{
    std::mt19937 rng(33);
    std::int64_t stepped_marks = 0, fast_marks = 0, fast_steps = 0;
    int basic_breaks_met = 0;
    auto without_marks = [](std::vector<std::string> calls) {
        std::erase_if(calls, [](const std::string& c) { return c.starts_with("markline"); });
        return calls;
    };
    for (int program = 0; program < 80; ++program) {
        core::Machine start;
        core_test::fill_random_program(start, rng);
        core_test::vary_settings(start, program, rng);
        ToolRig stepped(start), fast(start);
        std::uniform_int_distribution<int> gap(2, 24);
        BasicMap map;
        map.basic_map_valid = true;
        for (int a = gap(rng), line = 1; a < 0x100; a += gap(rng), line += 1 + gap(rng) % 3) {
            map.basic_map_addrs.push_back(a);
            map.basic_map_lines.push_back(line);
        }
        std::vector<int> breaks;
        for (std::size_t i = 0; i < map.basic_map_addrs.size(); i += 5 + program % 7)
            breaks.push_back(map.basic_map_addrs[i]);
        for (ToolRig* r : {&stepped, &fast}) {
            r->window_open[Form::basic_editor] = true;
            r->window_open[Form::watch] = program % 2 == 0;
            r->options.opt_basic_tracking = true;
            r->calls.map = map;
            r->calls.basic_breaks = breaks;
        }
        for (int segment = 0; segment < 6; ++segment) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", segment " << segment);
            const Segment s = run_segment(stepped, fast, fast.sequence, rng);
            fast_steps += s.in_runs;
            ASSERT_EQ(s.stepped, s.fast);
            ASSERT_EQ(core_test::first_difference(*fast.m, *stepped.m), "");
            ASSERT_EQ(without_marks(fast.calls.calls), without_marks(stepped.calls.calls));
            if (map.entry_at(fast.m->reg_pc) >= 0) {
                ASSERT_EQ(fast.sequence.basic_marked_line, stepped.sequence.basic_marked_line);
            }
            if (std::ranges::find(breaks, fast.m->reg_pc) != breaks.end()
                && fast.sim_rate == SimRate::step_by_step)
                ++basic_breaks_met;
            for (ToolRig* r : {&stepped, &fast}) {
                (r == &fast ? fast_marks : stepped_marks) += std::ranges::count_if(
                    r->calls.calls, [](const std::string& c) { return c.starts_with("markline"); });
                r->calls.calls.clear();
                r->resume();
                r->window_open[Form::basic_editor] = true;
            }
        }
    }
    EXPECT_GT(fast_steps, 80 * 600);
    EXPECT_GT(basic_breaks_met, 20);
    EXPECT_LT(fast_marks * 4, stepped_marks);   // the marks in between are not made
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

}   // namespace

namespace {

// The assembler editor as the real one acts: its two panes scroll a line into view
// only when it is out of view (centred, as the editor control does), the marks
// move, a source breakpoint shows its hit line and switches to Step By Step. It
// gives its table of stops as the real editor does.
class EditorModel : public ToolCalls {
public:
    struct Pane {
        std::vector<std::int32_t> line_of;   // by address
        int lines = 0, top = 0, view = 0;    // top: the first line in view less one
        int hit = 0;
        int scrolls = 0;
        bool operator==(const Pane&) const = default;
    };
    std::array<Pane, 2> panes;   // source, listing
    std::vector<int> breaks;
    bool keep_in_focus = true, mark_next = true;
    int current_line = 0, current_row = 0, next_line = 0, mark_address = -1;

    using ToolCalls::ToolCalls;

    void marks_set(std::uint16_t a) override
    {
        mark_address = a;
        current_line = line(0, a);
        current_row = line(1, a);
        if (keep_in_focus) {
            scroll_to_line(1, current_line);
            scroll_to_line(2, current_row);
        }
    }
    void marks_set_next(std::uint16_t a) override
    {
        if (!mark_next) return;
        if (keep_in_focus) scroll_to_line(1, line(0, a));
        mark_address = a;
        next_line = line(0, a);
    }
    int asm_line_of_address(std::uint16_t a) override { return line(0, a); }
    int asm_row_of_address(std::uint16_t a) override { return line(1, a); }
    std::span<const int> asm_break_addrs() override { return breaks; }
    int hit_line(int pane) override { return panes[static_cast<std::size_t>(pane - 1)].hit; }
    void clear_hit_line(int pane) override { show_hit_line(pane, 0); }
    void show_hit_line(int pane, int l) override
    {
        Pane& p = panes[static_cast<std::size_t>(pane - 1)];
        p.hit = l >= 1 && l <= p.lines ? l : 0;
    }
    void scroll_to_line(int pane, int l) override
    {
        Pane& p = panes[static_cast<std::size_t>(pane - 1)];
        if (l < 1 || l > p.lines || (l > p.top && l <= p.top + p.view)) return;
        p.top = std::clamp(l - 1 - p.view / 2, 0, std::max(p.lines - p.view, 0));
        ++p.scrolls;
    }
    const std::uint8_t* asm_tracking_stops() override
    {
        std::array<TrackingStops::Pane, 2> view;
        for (std::size_t i = 0; i < 2; ++i)
            view[i] = {panes[i].line_of, panes[i].lines, panes[i].top + 1, panes[i].view};
        return m_stops.table(view, breaks, keep_in_focus);
    }

private:
    int line(std::size_t pane, std::uint16_t a) const
    {
        return a < panes[pane].line_of.size() ? panes[pane].line_of[a] : 0;
    }
    TrackingStops m_stops;
};

struct EditorRig : ToolRig {
    EditorModel editor{*m, sim_rate};
    explicit EditorRig(const core::Machine& from) : ToolRig(from)
    {
        window_open[Form::assembler_editor] = true;
        m->obligations |= core::obligation::before_step;   // as the run control sets it
    }
    StepSequence tracked{
        *m, options, window_open,
        StepRunState{sim_rate, ultimate_refresh, step_after_in, run_to_next_basic, breakpoints},
        editor};
    ToolHooks tracked_hooks{tracked, step_after_in, ultimate_refresh, window_open};
};

// Random line tables (several addresses on a line, addresses with none), views,
// source breakpoints and focus settings.
void set_up_editor(EditorModel& e, std::mt19937& rng)
{
    std::uniform_int_distribution<int> coin(0, 3), view(0, 24), pick(0, 0x1FF);
    for (EditorModel::Pane& p : e.panes) {
        p.line_of.assign(0x200, 0);
        int line = 1 + coin(rng);
        for (auto& l : p.line_of) {
            if (coin(rng) == 0) continue;   // no code of its own here
            line += coin(rng) == 0 ? 1 + coin(rng) : 0;
            l = line;
        }
        p.lines = line + coin(rng);
        p.view = coin(rng) == 0 ? 0 : view(rng);
        p.top = std::uniform_int_distribution<int>(0, std::max(p.lines - 1, 0))(rng);
    }
    for (int n = coin(rng); n > 0; --n) e.breaks.push_back(pick(rng) & 0xFF);
    e.keep_in_focus = coin(rng) != 0;
    e.mark_next = coin(rng) != 0;
}

TEST(ToolSteps, TrackTheAssemblerCodeAsSingleStepsOnRandomPrograms)
{
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> scroll(0, 9);
    std::int64_t fast_steps = 0, runs = 0, stops = 0, scrolls = 0;
    for (int program = 0; program < 150; ++program) {
        core::Machine start;
        core_test::fill_random_program(start, rng);
        core_test::vary_settings(start, program, rng);
        EditorRig stepped(start), fast(start);
        for (EditorRig* r : {&stepped, &fast}) {
            std::mt19937 settings(static_cast<unsigned>(program));
            set_up(*r, settings, program);
            r->editor.log_room = r->calls.log_room;
            r->editor.moves_view = r->calls.moves_view;
            r->editor.watched = r->calls.watched;
            set_up_editor(r->editor, settings);
            r->m->hooks = &r->tracked_hooks;
        }
        for (int segment = 0; segment < 6; ++segment) {
            SCOPED_TRACE(testing::Message() << "program " << program << ", segment " << segment);
            const Segment s = run_segment(stepped, fast, fast.tracked, rng);
            fast_steps += s.in_runs;
            runs += s.runs;
            ASSERT_EQ(s.stepped, s.fast);
            ASSERT_EQ(core_test::first_difference(*fast.m, *stepped.m), "");
            ASSERT_EQ(fast.editor.calls, stepped.editor.calls);   // breaks and tools' calls
            ASSERT_EQ(fast.editor.panes, stepped.editor.panes);   // scrolls, hit lines
            ASSERT_EQ(fast.editor.current_line, stepped.editor.current_line);
            ASSERT_EQ(fast.editor.current_row, stepped.editor.current_row);
            ASSERT_EQ(fast.editor.next_line, stepped.editor.next_line);
            ASSERT_EQ(fast.editor.mark_address, stepped.editor.mark_address);
            ASSERT_EQ(fast.editor.marker, stepped.editor.marker);
            ASSERT_EQ(fast.sim_rate, stepped.sim_rate);
            stops += stepped.sim_rate == SimRate::step_by_step ? 1 : 0;
            // A new run, and at times a pane scrolled by the user in between.
            for (EditorRig* r : {&stepped, &fast}) {
                r->resume();
                r->window_open[Form::assembler_editor] = true;
            }
            if (scroll(rng) == 0) {
                const int top = scroll(rng) * 7;
                stepped.editor.panes[0].top = fast.editor.panes[0].top = top;
            }
        }
        scrolls += stepped.editor.panes[0].scrolls + stepped.editor.panes[1].scrolls;
    }
    EXPECT_GT(fast_steps, 150 * 600);   // most steps took the runs
    EXPECT_GT(fast_steps, 3 * runs);    // of several steps each: lines in view need none
    EXPECT_GT(stops, 50);
    EXPECT_GT(scrolls, 1000);
}

}   // namespace
