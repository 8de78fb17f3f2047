#include "shell/files/basic_map.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>

namespace {

using namespace shell;
using testing::ElementsAre;

// Records the calls Start, the steps, Stop and the tracking switch make into the
// BASIC editor, in order.
struct RecordingBasicEditor : StepCalls {
    std::vector<std::string> calls;
    std::vector<int> breaks;
    void prepare_compiler_edit_menu() override { calls.push_back("prepare_compiler_edit_menu"); }
    void basic_compiler_breakpoints() override { calls.push_back("basic_compiler_breakpoints"); }
    void markline(int line) override { calls.push_back("markline " + std::to_string(line)); }
    void unmarklines() override { calls.push_back("unmarklines"); }
    // Tests fill breaks to place source breakpoints at given addresses.
    std::span<const int> basic_break_addrs() override { return breaks; }
};

struct BasicCallsFixture : testing::Test, TestContext<> {
    RecordingBasicEditor editor;
    BasicMap map;
    RunControl rc{ctx};

    BasicCallsFixture()
    {
        ctx.services.steps.basic_editor = &editor;
        // The map is handed out through a lambda, so changes a test makes to its fields after
        // construction are what RunControl sees.
        ctx.services.basic_map = [this] { return &map; };
        // NOP, NOP, NOP, HALT from 0100h: statements of lines 3 and 5 at 0101h and 0102h.
        m.memory[0x0103] = 0x76;
        map.basic_map_addrs = {0x0101, 0x0102};
        map.basic_map_lines = {3, 5};
        map.basic_map_valid = true;
        options.start_address = 0x0100;
        rc.select_rate(SimRate::step_by_step);
        ctx.window_open[Form::basic_editor] = true;
        rc.routes_changed();
    }
};

TEST_F(BasicCallsFixture, StartMarksLineZeroAndRebuildsTheBreakpointsThenStepsMarkStatements)
{
    rc.start();
    EXPECT_THAT(editor.calls, ElementsAre("prepare_compiler_edit_menu", "markline 0",
                                          "basic_compiler_breakpoints"));
    editor.calls.clear();
    rc.step();   // PC 0101h: line 3
    rc.step();   // PC 0102h: line 5
    rc.step();   // PC 0103h: no statement, the mark stays
    EXPECT_THAT(editor.calls, ElementsAre("markline 3", "markline 5"));
    editor.calls.clear();
    rc.stop();
    EXPECT_THAT(editor.calls, ElementsAre("prepare_compiler_edit_menu"));
}

TEST_F(BasicCallsFixture, WithoutAValidMapStartMarksNothingAndAClosedWindowGetsNothing)
{
    // Without a valid map, neither Start nor the step marks any line, but the menu and the
    // breakpoints are still set up.
    map.basic_map_valid = false;
    rc.start();
    rc.step();
    EXPECT_THAT(editor.calls,
                ElementsAre("prepare_compiler_edit_menu", "basic_compiler_breakpoints"));
    rc.stop();
    editor.calls.clear();
    // With the window closed, not even the tracking switch reaches the editor, although the map is
    // valid again.
    ctx.window_open[Form::basic_editor] = false;
    map.basic_map_valid = true;
    rc.start();
    rc.step();
    rc.basic_tracking_switched();
    rc.stop();
    EXPECT_TRUE(editor.calls.empty());
}

TEST_F(BasicCallsFixture, ASourceBreakpointSwitchesToStepByStepAtItsAddress)
{
    editor.breaks = {0x0102};
    rc.select_rate(SimRate::ultimate);
    rc.start();   // runs until the break, then waits in Step By Step
    EXPECT_EQ(rc.state.sim_rate, SimRate::step_by_step);
    EXPECT_EQ(m.reg_pc, 0x0102);
    EXPECT_EQ(editor.calls.back(), "markline 5");
    // The run is still going after the switch to step_by_step, so stop is still needed.
    EXPECT_TRUE(rc.state.sim_running);
    rc.stop();
}

TEST_F(BasicCallsFixture, TheTrackingSwitchMarksTheLastLineAgainOrTakesTheMarksAway)
{
    rc.start();
    rc.step();   // line 3 marked
    editor.calls.clear();
    options.opt_basic_tracking = false;
    rc.basic_tracking_switched();
    options.opt_basic_tracking = true;
    rc.basic_tracking_switched();
    EXPECT_THAT(editor.calls, ElementsAre("prepare_compiler_edit_menu", "unmarklines",
                                          "prepare_compiler_edit_menu", "markline 3"));
    rc.stop();
    editor.calls.clear();
    rc.basic_tracking_switched();   // no run: the marks go
    EXPECT_THAT(editor.calls, ElementsAre("prepare_compiler_edit_menu", "unmarklines"));
}

}   // namespace
