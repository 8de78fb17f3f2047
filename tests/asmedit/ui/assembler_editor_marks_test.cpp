// Source breakpoints and code tracking in a real run: the editor joined to a main
// window and its run control.
#include "tests/support/main_fixture.h"
#include "asmedit/asmedit_command_ids.h"

#include "asmedit/assembler_editor_join.h"
#include "asmedit/assembler_editor_window.h"
#include "platform/source_editor_widget.h"
#include "shell/command_ids.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <functional>

namespace {

using platform::SourceEditor;
using testing::ElementsAre;

struct MarksFixture : MainFixture {
    asmedit::AssemblerEditorWindow* w = nullptr;
    QString folder = dir.path() + QStringLiteral("/src/");

    MarksFixture()
    {
        QDir().mkpath(folder);
        options.last_path = folder;
        store.save_setting_long("Auto Start Asm", 0);
        asmedit::install(ctx, run, windows, *window);
        window->action(shell::cmd::menuassembler)->trigger();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* e = dynamic_cast<asmedit::AssemblerEditorWindow*>(t)) w = e;
    }
    ~MarksFixture() override
    {
        if (run.state.sim_running) run.stop();
    }
    SourceEditor& source() { return *w->source_pane(); }
    // Saves the text as prog.asm and assembles and loads it.
    void assemble_and_load(const char* text)
    {
        dialogs.script_files({{folder + QStringLiteral("prog.asm"), 1}});
        source().set_editor_bytes(QByteArray(text));
        w->assemble_and_load();
    }
    std::vector<int> marked(SourceEditor::Marker m) { return source().marker_lines(m); }
};

// Line 3 is a comment between two instructions: its breakpoint stops the run on
// the instruction after it, which is then the marked next line.
constexpr const char* program =
    "\tORG 0\r\n"           // 1
    "\tNOP\r\n"             // 2  address 0
    ";comment\r\n"          // 3
    "\tLD A,5\r\n"          // 4  address 1
    "\tINC A\r\n"           // 5  address 3
    "LOOP:\tJR LOOP\r\n";   // 6  address 4

TEST_F(MarksFixture, BreakpointOnCommentStopsAtNextInstructionWithTrackingMarks)
{
    ASSERT_NE(w, nullptr);
    assemble_and_load(program);
    ASSERT_TRUE(w->last_tables().asm_tracking_valid);
    source().toggle_breakpoint(3);
    EXPECT_TRUE(w->asm_break_addrs().empty());   // armed only while a run goes on
    run.select_rate(shell::SimRate::extremely_fast);
    run.start();   // runs until the breakpoint switches to Step By Step
    EXPECT_EQ(run.state.sim_rate, shell::SimRate::step_by_step);
    EXPECT_EQ(m.reg_pc, 1);
    EXPECT_THAT(std::vector<int>(w->asm_break_addrs().begin(), w->asm_break_addrs().end()),
                ElementsAre(1));
    EXPECT_EQ(source().hit_line(), 4);
    EXPECT_THAT(marked(SourceEditor::current_instruction), ElementsAre(2));
    EXPECT_THAT(marked(SourceEditor::next_instruction), ElementsAre(4));

    // Each step moves both marks on; the breakpoint mark goes at the next step.
    run.step();
    EXPECT_EQ(m.reg_pc, 3);
    EXPECT_THAT(marked(SourceEditor::current_instruction), ElementsAre(4));
    EXPECT_THAT(marked(SourceEditor::next_instruction), ElementsAre(5));
    EXPECT_EQ(source().hit_line(), 0);
    run.step();
    EXPECT_THAT(marked(SourceEditor::current_instruction), ElementsAre(5));
    EXPECT_THAT(marked(SourceEditor::next_instruction), ElementsAre(6));

    // Mark Next off: only the executed line is marked from then on.
    w->action(asmedit::cmd::menuassmarknext)->trigger();
    source().clear_tracking_marks();
    run.step();
    EXPECT_THAT(marked(SourceEditor::current_instruction), ElementsAre(6));
    EXPECT_TRUE(marked(SourceEditor::next_instruction).empty());
}

TEST_F(MarksFixture, TogglingDuringRunArmsAndDisablingBreakpointsEmptiesList)
{
    ASSERT_NE(w, nullptr);
    assemble_and_load(program);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    source().setCursorPosition(4, 0);   // line 5
    w->action(asmedit::cmd::menutogglebreakpoint)->trigger();
    EXPECT_THAT(std::vector<int>(w->asm_break_addrs().begin(), w->asm_break_addrs().end()),
                ElementsAre(3));
    w->action(asmedit::cmd::menuenablebreakpoints)->trigger();
    EXPECT_TRUE(w->asm_break_addrs().empty());
    EXPECT_TRUE(source().breakpoint_list().isEmpty());
    EXPECT_FALSE(w->menu(asmedit::cmd::menubreakpoints)->isEnabled());
}

// Code tracking marks and shows the executed line; the caret and the selection stay
// where the user put them, so typed text lands there.
TEST_F(MarksFixture, TypingDuringTrackingLandsAtTheUsersCaret)
{
    ASSERT_NE(w, nullptr);
    assemble_and_load(program);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    source().setCursorPosition(2, 8);   // the end of ";comment", which makes no code
    for (int i = 0; i < 4; ++i) run.step();
    QCoreApplication::processEvents();
    const std::vector<int> tracked = marked(SourceEditor::current_instruction);
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_NE(tracked[0], 3);
    QTest::keyClicks(&source(), "ABC");
    EXPECT_EQ(source().line_text(3).trimmed(), QStringLiteral(";commentABC"));
    source().setSelection(3, 1, 3, 3);   // "LD" of line 4
    run.step();
    QCoreApplication::processEvents();
    EXPECT_EQ(source().selected_text(), QStringLiteral("LD"));
}

TEST_F(MarksFixture, AssemblingAnotherProgramDuringRunMarksNoLines)
{
    ASSERT_NE(w, nullptr);
    assemble_and_load(program);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    EXPECT_TRUE(w->asm_tracking_valid());
    // The source now puts other code at the same addresses; memory still runs the old.
    source().set_editor_bytes("\tORG 0\r\n\tLD B,1\r\n\tLD C,2\r\n");
    w->assemble();
    EXPECT_FALSE(w->asm_tracking_valid());
    run.step();
    EXPECT_TRUE(marked(SourceEditor::current_instruction).empty());
    run.stop();
    EXPECT_TRUE(w->asm_tracking_valid());   // tables stand for the next run, as before
}

TEST_F(MarksFixture, AssemblingTheSameProgramDuringRunKeepsMarking)
{
    ASSERT_NE(w, nullptr);
    assemble_and_load(program);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    source().set_editor_bytes(QByteArray(";new first line\r\n") + program);
    w->assemble();
    ASSERT_TRUE(w->asm_tracking_valid());
    run.step();
    EXPECT_THAT(marked(SourceEditor::current_instruction), ElementsAre(3));   // moved by one
}

// The reached breakpoint's line and the tracking marks stayed from an earlier run: on
// a new Start without breakpoints or valid tables, and after another program was loaded.
TEST_F(MarksFixture, MarksOfARunGoAtTheNextStartAndWhenAProgramIsLoaded)
{
    ASSERT_NE(w, nullptr);
    auto hit_and_stop = [&] {
        assemble_and_load(program);
        source().remove_all_breakpoints();
        source().toggle_breakpoint(4);
        run.select_rate(shell::SimRate::extremely_fast);
        run.start();
        ASSERT_EQ(source().hit_line(), 4);
        run.stop();
        EXPECT_EQ(source().hit_line(), 4);   // a stopped run keeps its marks
        EXPECT_THAT(marked(SourceEditor::next_instruction), ElementsAre(4));
    };
    struct Case {
        const char* what;
        std::function<void()> then;
    };
    const Case cases[] = {
        {"Start without breakpoints",
         [&] {
             source().remove_all_breakpoints();
             run.select_rate(shell::SimRate::step_by_step);
             run.start();
         }},
        {"Start without valid tables",
         [&] {
             source().set_caret_position(SourceEditor::caret_end);
             source().insert_text(QStringLiteral("\tFOO\r\n"));
             w->assemble();   // an error: the tables are invalid, the marks stay
             ASSERT_FALSE(w->asm_tracking_valid());
             ASSERT_EQ(source().hit_line(), 4);
             run.select_rate(shell::SimRate::step_by_step);
             run.start();
         }},
        {"Load Program", [&] { window->load_program_file(folder + QStringLiteral("prog.obj")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hit_and_stop();
        c.then();
        EXPECT_EQ(source().hit_line(), 0);
        EXPECT_EQ(w->listing_pane()->hit_line(), 0);
        EXPECT_TRUE(marked(SourceEditor::current_instruction).empty());
        if (run.state.sim_running) run.stop();
    }
}

// The wheel over the help panel moved it by two entries whatever its length.
TEST_F(MarksFixture, HelpPanelWheelStepGrowsWithTheList)
{
    ASSERT_NE(w, nullptr);
    QByteArray text;
    for (int i = 0; i < 60; ++i) text.append("\tNOP\r\n");
    struct Case {
        int marks, step;
    };
    for (const Case& c : {Case{9, 1}, Case{25, 3}, Case{50, 5}, Case{60, 5}}) {
        SCOPED_TRACE(c.marks);
        source().set_editor_bytes(text);
        source().remove_all_bookmarks();
        for (int line = 1; line <= c.marks; ++line) source().toggle_bookmark(line);
        w->navigate(1);
        QWidget* panel = w->hpanel_line(0);
        QWheelEvent turn(QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel, &turn);
        EXPECT_EQ(w->hpanel().first, std::min(1 + c.step, w->hpanel().first_max));
    }
}

}   // namespace
