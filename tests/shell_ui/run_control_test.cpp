
#include "shell/run/run_control.h"
#include "core/execute.h"
#include "shell/files/basic_map.h"
#include "shell/run/run_report.h"
#include "shell/run/trace_record.h"
#include "tests/support/closed_folder.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace shell;
using testing::HasSubstr;

struct RunFixture : testing::Test, TestContext<> {
    RunControl rc{ctx};
    int runs_ended = 0;

    RunFixture()
    {
        QObject::connect(&rc, &RunControl::run_ended, [this] { ++runs_ended; });
    }
    void load(std::initializer_list<std::uint8_t> bytes, std::uint16_t at = 0)
    {
        for (std::uint8_t b : bytes) m.memory[at++] = b;
    }
    void set_rate(SimRate r) { rc.select_rate(r); }
    auto at_count(std::int64_t n)
    {
        return [this, n] { return m.instruction_count >= n; };
    }
    auto at_ms(double t)
    {
        return [this, t] { return pacer.ms >= t; };
    }
    QStringList log_lines()
    {
        QFile f(rc.log_path());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    std::uint16_t stack_word(std::uint16_t at) const
    {
        return static_cast<std::uint16_t>(m.memory[at] | m.memory[(at + 1) & 0xFFFF] << 8);
    }
};

TEST_F(RunFixture, PausePerInstructionFollowsTheRate)
{
    struct Case {
        SimRate rate;
        double pause_ms;
    };
    for (const Case c :
         {Case{SimRate::slow, 700}, Case{SimRate::normal, 120}, Case{SimRate::fast, 25}}) {
        SCOPED_TRACE(rate_number(c.rate));
        pacer.ms = 0;
        set_rate(c.rate);
        pacer.then(at_count(3), [this] { rc.stop(); });
        rc.start();
        // Two whole pauses, then the Stop ends the third within its first 5 ms slice.
        EXPECT_DOUBLE_EQ(pacer.ms, 2 * c.pause_ms + 5);
        EXPECT_EQ(m.instruction_count, 3);
        EXPECT_FALSE(rc.state.sim_running);
    }
    EXPECT_EQ(runs_ended, 3);
}

TEST_F(RunFixture, SlowToNormalDuringAPauseAddsANormalPauseInTheSameRound)
{
    set_rate(SimRate::slow);
    pacer.then(at_ms(100), [this] { set_rate(SimRate::normal); });
    pacer.then(at_count(2), [this] { rc.stop(); });
    rc.start();
    EXPECT_DOUBLE_EQ(pacer.ms, 700 + 120 + 5);
    EXPECT_EQ(m.instruction_count, 2);
    EXPECT_EQ(runs_ended, 1);
}

TEST_F(RunFixture, StopAtSlowEndsWithinOneSlice)
{
    set_rate(SimRate::slow);
    pacer.then(at_ms(352), [this] { rc.stop(); });
    rc.start();
    EXPECT_LE(pacer.ms - 352, 5);
    EXPECT_EQ(m.instruction_count, 1);
}

TEST_F(RunFixture, RateOneEndsTheLoopAfterItsPassAndEnablesStep)
{
    set_rate(SimRate::fast);
    pacer.then(at_count(2), [this] { set_rate(SimRate::step_by_step); });
    rc.start();
    EXPECT_TRUE(rc.state.sim_running);
    EXPECT_TRUE(rc.controls.step);
    EXPECT_TRUE(rc.controls.step_item);
    EXPECT_EQ(m.instruction_count, 2);
    rc.step();
    EXPECT_EQ(m.instruction_count, 3);
    rc.stop();
    EXPECT_FALSE(rc.state.sim_running);
    EXPECT_TRUE(rc.controls.start);
    EXPECT_FALSE(rc.controls.step);
}

TEST_F(RunFixture, RateChangeDuringAStepGoesOnInThatStepsLoop)
{
    set_rate(SimRate::step_by_step);
    rc.start();
    bool nested = false;
    pacer.then([] { return true; },
               [&] {
                   // Step is still enabled: a loop started here would run before set_rate returns.
                   const auto before = m.instruction_count;
                   set_rate(SimRate::fast);
                   nested = m.instruction_count != before;
               });
    pacer.then(at_count(3), [this] { rc.stop(); });
    rc.step();
    EXPECT_FALSE(nested);
    EXPECT_EQ(m.instruction_count, 3);
    EXPECT_DOUBLE_EQ(pacer.ms, 2 * 25 + 5);   // one loop's pauses, no second loop's
    EXPECT_EQ(runs_ended, 1);
}

TEST_F(RunFixture, HaltStopsWritesTheStopLinesAndTheReport)
{
    options.opt_logging = true;
    m.opt_halt_stops = true;
    load({0x00, 0x00, 0x76});   // NOP, NOP, HALT: 12 T-states
    QFile old(rc.log_path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous run\r\n");
    old.close();
    set_rate(SimRate::extremely_fast);
    rc.start();
    EXPECT_FALSE(rc.state.sim_running);
    const QStringList lines = log_lines();
    ASSERT_EQ(lines.size(), 9);
    EXPECT_THAT(lines[0].toStdString(), testing::StartsWith("Simulation started at "));
    EXPECT_EQ(lines[1].toStdString(), trace_column_header);
    EXPECT_EQ(lines[2], QString());
    // One record per instruction, the HALT's last.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(lines[i].size(), 105);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1      0000  NOP ")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("3      0002  HALT ")));
    EXPECT_THAT(lines[6].toStdString(), testing::StartsWith("Simulation stopped at "));
    EXPECT_THAT(lines[7].toStdString(), testing::EndsWith(" seconds elapsed."));
    EXPECT_EQ(lines[8], QStringLiteral("Real-time duration of the simulation is 12 clock cycles "
                                       "or 3.00\u00B5s at 4.0MHz."));
    ASSERT_EQ(dialogs.popups().size(), 1);
    EXPECT_THAT(dialogs.popups()[0].toStdString(),
                HasSubstr("Total number of executed instructions is 3.\r\n"));
    EXPECT_EQ(runs_ended, 1);
}

TEST_F(RunFixture, ReportGoesToTheMessageBoxWhenConfirmationsAreOn)
{
    options.opt_confirmations = true;
    set_rate(SimRate::step_by_step);
    rc.start();
    rc.step();
    rc.stop();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.popups().isEmpty());
    EXPECT_EQ(dialogs.shown().back().style, platform::MsgStyle::plain);
}

TEST_F(RunFixture, BreakpointSwitchesToStepByStepAndSavesIt)
{
    rc.state.breakpoints[0] = 0x0003;
    for (SimRate rate : {SimRate::fast, SimRate::extremely_fast, SimRate::ultimate}) {
        SCOPED_TRACE(rate_number(rate));
        set_rate(rate);
        rc.start();
        EXPECT_EQ(m.reg_pc, 0x0003);
        EXPECT_EQ(m.instruction_count, 3);
        EXPECT_EQ(rc.state.sim_rate, SimRate::step_by_step);
        EXPECT_EQ(store.get_setting("Simulation Rate", "4"), "1");
        EXPECT_TRUE(rc.state.sim_running);
        EXPECT_TRUE(rc.controls.step);
        rc.stop();
    }
}

TEST_F(RunFixture, RunToNextBasicStatementFallsBackToStepByStep)
{
    BasicMap map;
    map.basic_map_addrs = {3};
    map.basic_map_lines = {10};
    ctx.services.basic_map = [&map] { return &map; };
    options.next_basic_rate = 1;   // Fast
    // The rate chosen after the statement was reached, and the rate a Stop leaves.
    struct Case {
        SimRate chosen;
        SimRate after_stop;
    };
    for (const Case c :
         {Case{SimRate::slow, SimRate::step_by_step}, Case{SimRate::normal, SimRate::normal},
          Case{SimRate::extremely_fast, SimRate::extremely_fast}}) {
        SCOPED_TRACE(rate_number(c.chosen));
        set_rate(SimRate::step_by_step);
        rc.start();
        rc.run_to_next_basic_statement();
        EXPECT_EQ(m.reg_pc, 3);
        EXPECT_EQ(rc.state.sim_rate, SimRate::step_by_step);
        EXPECT_TRUE(rc.controls.step);
        pacer.then(at_count(m.instruction_count + 1), [this] { rc.stop(); });
        set_rate(c.chosen);
        EXPECT_FALSE(rc.state.sim_running);
        EXPECT_EQ(rc.state.sim_rate, c.after_stop);
    }
    // Stopped before it reaches the statement: back to Step By Step as well.
    set_rate(SimRate::step_by_step);
    rc.start();
    pacer.then(at_count(1), [this] { rc.stop(); });
    rc.run_to_next_basic_statement();
    EXPECT_EQ(rc.state.sim_rate, SimRate::step_by_step);
    EXPECT_EQ(dialogs.messages().size(), 1);   // the notice comes the first time only
}

TEST_F(RunFixture, SecondStopInOnePassEndsTheRunOnce)
{
    options.opt_logging = true;
    set_rate(SimRate::fast);
    pacer.then(at_count(2), [this] {
        rc.stop();
        rc.stop();
    });
    rc.start();
    EXPECT_EQ(runs_ended, 1);
    EXPECT_EQ(dialogs.popups().size(), 1);
    EXPECT_EQ(log_lines().filter(QStringLiteral("Simulation stopped")).size(), 1);
    rc.stop();   // after the end: nothing more
    EXPECT_EQ(runs_ended, 1);
}

// A Stop (or a close) served while Start still redraws ends the run there: no
// instruction runs after it and no log is begun.
TEST_F(RunFixture, StopDuringStartEndsTheRunBeforeItsFirstStep)
{
    options.opt_logging = true;
    set_rate(SimRate::fast);
    pacer.then([] { return true; }, [this] { rc.stop(); });
    pacer.then(at_count(100),
               [this] { set_rate(SimRate::step_by_step); });   // a brake should the run go on
    rc.start();
    EXPECT_FALSE(rc.state.sim_running);
    EXPECT_EQ(m.instruction_count, 0);
    EXPECT_EQ(runs_ended, 1);
    EXPECT_FALSE(QFile::exists(rc.log_path()));
}

TEST_F(RunFixture, NmiAndIntLatchedInOneStepAreServedNmiFirst)
{
    load({0xED, 0x56, 0xFB, 0x00, 0x00, 0x00});   // IM 1, EI, NOPs
    rc.state.breakpoints[0] = 0x0038;
    set_rate(SimRate::fast);
    pacer.then(at_count(4), [this] {
        rc.int_click();
        rc.nmi_click();
    });
    rc.start();
    EXPECT_EQ(m.reg_pc, 0x0038);
    EXPECT_EQ(m.reg_sp, 0xFFFB);
    EXPECT_EQ(stack_word(0xFFFB), 0x0066);   // the INT interrupted the NMI routine
    EXPECT_EQ(stack_word(0xFFFD), 0x0005);
    EXPECT_FALSE(m.iff1);
    EXPECT_EQ(m.instruction_count, 6);   // four instructions, two acceptances
    EXPECT_EQ(m.clock_cycles, 8 + 4 + 4 + 4 + 11 + 13);
}

TEST_F(RunFixture, NmiPressedLateInAStepIsServedBeforeTheNextStep)
{
    load({0x00, 0x00});
    set_rate(SimRate::step_by_step);
    rc.start();
    const long base = pacer.yields;
    // The step's panel redraw yields ten times; the loop's own yields follow.
    pacer.then([&] { return pacer.yields > base + 12; }, [this] { rc.nmi_click(); });
    rc.step();
    EXPECT_EQ(m.reg_pc, 0x0066);
    EXPECT_EQ(m.instruction_count, 2);   // the NOP and the acceptance
    EXPECT_FALSE(m.nmi_pending);
}

TEST_F(RunFixture, IntPressedBeforeDiIsServedAfterIt)
{
    load({0xED, 0x56, 0xFB, 0x00, 0xF3, 0x00});   // IM 1, EI, NOP, DI, NOP
    rc.state.breakpoints[0] = 0x0038;
    set_rate(SimRate::fast);
    // Instruction 3 runs at 50 ms; its pause ends at 75 ms, when DI runs.
    pacer.then(at_ms(55), [this] { rc.int_click(); });
    rc.start();
    EXPECT_EQ(m.reg_pc, 0x0038);
    EXPECT_EQ(stack_word(m.reg_sp), 0x0005);   // returns behind the DI
}

TEST_F(RunFixture, ResetHeldStopsTheLoopAndReleaseResumesFromTheStart)
{
    options.opt_logging = true;
    options.start_address = 0x0100;
    set_rate(SimRate::fast);
    pacer.then(at_count(3), [this] { rc.reset_press(); });
    rc.start();
    EXPECT_TRUE(rc.state.sim_running);
    EXPECT_TRUE(rc.state.reset_held);
    EXPECT_EQ(m.instruction_count, 0);
    EXPECT_EQ(m.reg_pc, 0x0100);
    EXPECT_FALSE(m.nmi_button_enabled);
    const double before = pacer.ms;
    pacer.then(at_count(2), [this] { rc.stop(); });
    rc.reset_release();
    EXPECT_GE(pacer.ms - before, 500);   // the release's pause
    EXPECT_FALSE(rc.state.sim_running);
    EXPECT_EQ(m.instruction_count, 2);
    EXPECT_EQ(m.reg_pc, 0x0102);
    EXPECT_EQ(log_lines().filter(QStringLiteral("RESET")).size(), 1);
    EXPECT_EQ(runs_ended, 1);
}

// Presses and releases RESET from inside the first IN prompt, as a click handled in
// the prompt's own event loop would.
struct ResettingPorts : PortCalls {
    RunControl* rc = nullptr;
    int prompts = 0;
    int in_prompt(const std::string&, const std::string&) override
    {
        if (++prompts == 1) {
            rc->reset_press();
            rc->reset_release();
        }
        return 0x5A;
    }
};

TEST_F(RunFixture, ResetReleasedInsideAnInstructionIsServedAfterIt)
{
    load({0x00, 0xDB, 0x10});   // NOP, IN A,(10H), then NOPs
    options.opt_prompt_in = true;
    ResettingPorts ports;
    ports.rc = &rc;
    ctx.services.ports.devices = &ports;
    set_rate(SimRate::fast);
    pacer.then(at_count(3), [this] { rc.stop(); });
    rc.start();
    // Served after the IN: the run starts again from 0000h and meets the IN a second
    // time. Reset inside it, the IN would have finished on the reset state at 0003h.
    EXPECT_EQ(ports.prompts, 2);
    EXPECT_EQ(m.reg_pc, 0x0004);
    EXPECT_EQ(m.reg_a, 0x5A);
}

TEST_F(RunFixture, StepClickedDuringAnAcceptanceRedrawIsRefused)
{
    load({0x00, 0x00, 0x00});
    set_rate(SimRate::step_by_step);
    rc.start();
    const long base = pacer.yields;
    pacer.then([&] { return pacer.yields > base + 2; }, [this] { rc.step(); });
    rc.nmi_click();   // accepted at once; its panel redraw yields
    EXPECT_EQ(m.reg_pc, 0x0066);
    EXPECT_EQ(m.instruction_count, 1);   // the acceptance alone
}

TEST_F(RunFixture, RepeatedProgrammaticResetsInOnePassResetOnce)
{
    options.opt_logging = true;
    set_rate(SimRate::extremely_fast);
    pacer.then(at_count(3), [this] {
        rc.clickreset();
        rc.clickreset();
    });
    // Counted again from zero after the reset.
    pacer.then([this] { return m.instruction_count == 2; }, [this] { rc.stop(); });
    rc.start();
    EXPECT_FALSE(rc.state.sim_running);
    EXPECT_EQ(m.instruction_count, 2);
    EXPECT_EQ(log_lines().filter(QStringLiteral("RESET")).size(), 1);
    EXPECT_EQ(runs_ended, 1);
}

struct IntPromptFixture : RunFixture {
    // Stepping with IM n and interrupts enabled, PC at 0003h.
    void step_into_mode(std::uint8_t im_opcode)
    {
        load({0xED, im_opcode, 0xFB, 0x00});
        set_rate(SimRate::step_by_step);
        rc.start();
        rc.step();
        rc.step();
        rc.step();
        ASSERT_TRUE(m.int_button_enabled);
        dialogs.clear_shown();
    }
};

TEST_F(IntPromptFixture, ModeTwoReadsTheVectorTableAfterWrongAnswers)
{
    step_into_mode(0x5E);
    m.reg_i = 0x12;
    m.memory[0x120A] = 0x34;
    m.memory[0x120B] = 0x12;
    const auto cycles = m.clock_cycles;
    dialogs.script_inputs({{QStringLiteral("FF")},
                           {QStringLiteral("100")},
                           {QStringLiteral(" 8")},
                           {QString()},
                           {QStringLiteral("a")}});
    rc.int_click();
    EXPECT_EQ(m.reg_pc, 0x1234);
    EXPECT_EQ(m.clock_cycles - cycles, 19);
    EXPECT_EQ(stack_word(m.reg_sp), 0x0004);
    ASSERT_EQ(dialogs.shown().size(), 5u);
    EXPECT_FALSE(dialogs.shown()[0].text.startsWith(QStringLiteral("Wrong entry.")));
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(dialogs.shown()[i].text.startsWith(QStringLiteral("Wrong entry.\r\n")));
    EXPECT_FALSE(m.int_button_enabled);
}

TEST_F(IntPromptFixture, ModeZeroTakesTheChosenRestart)
{
    step_into_mode(0x46);
    const auto cycles = m.clock_cycles;
    dialogs.script_inputs({{QStringLiteral("0")}, {QStringLiteral("9")}, {QStringLiteral("8")}});
    rc.int_click();
    EXPECT_EQ(m.reg_pc, 0x0038);
    EXPECT_EQ(m.clock_cycles - cycles, 13);
    EXPECT_EQ(dialogs.shown().size(), 3u);
}

TEST_F(IntPromptFixture, CancelledOrRefusedPromptEndsTheRequestWithoutAcceptance)
{
    step_into_mode(0x5E);
    const core::Machine before = m;
    dialogs.script_inputs({{QStringLiteral("7")}, {QString(), true}});   // wrong, then Cancel
    rc.int_click();
    EXPECT_EQ(dialogs.shown().size(), 2u);
    // Refused: the box service is busy with another box.
    dialogs.on_message = [this](const QString&) { rc.int_click(); };
    dialogs.message_box(QStringLiteral("another box"), platform::MsgStyle::plain);
    EXPECT_EQ(m.reg_pc, before.reg_pc);
    EXPECT_EQ(m.reg_sp, before.reg_sp);
    EXPECT_EQ(m.clock_cycles, before.clock_cycles);
    EXPECT_TRUE(m.iff1);
    EXPECT_TRUE(m.int_button_enabled);
}

struct PromptingPorts : PortCalls {
    std::string asked;
    int in_prompt(const std::string&, const std::string& label2) override
    {
        asked = label2;
        return 0x5A;
    }
};

TEST_F(RunFixture, InputGoesThroughThePortsOnceTheyHaveJoined)
{
    load({0xDB, 0x10, 0xDB, 0x10});   // IN A,(10H) twice
    m.io_ports[0x10] = 0x33;
    options.opt_prompt_in = true;
    options.opt_log_io = true;
    set_rate(SimRate::step_by_step);
    rc.start();
    rc.step();
    EXPECT_EQ(m.reg_a, 0x33);   // no devices, no prompt: the port array answers
    PromptingPorts ports;
    ctx.services.ports.devices = &ports;
    rc.select_rate(SimRate::step_by_step);   // any command lets the run control see who joined
    rc.step();
    EXPECT_EQ(m.reg_a, 0x5A);
    EXPECT_EQ(ports.asked, "Enter data received on port 10H [00-FF].");
    rc.stop();
    QFile io(dir.filePath(QStringLiteral("io.txt")));
    ASSERT_TRUE(io.open(QIODevice::ReadOnly));
    const QByteArray text = io.readAll();
    EXPECT_TRUE(text.contains("Data 5AH received on port 10H"));
    // Before any device joined, the port array answered and the line was logged all the same.
    EXPECT_TRUE(text.contains("Data 33H received on port 10H"));
    EXPECT_TRUE(text.endsWith("\r\n\r\n\r\n"));   // the run's end: two empty lines
}

// io.txt, another name of the user's held.bas, had every run's port lines appended to
// held.bas, unasked. A file with other names is not added to: a new io.txt takes the
// lines, held.bas keeps its bytes, and the run's end says so once. A link at io.txt gave
// way to a new file without a word, and an io.txt that is a FIFO or a folder dropped
// every port line with the reason made and never shown: each is said once at Stop.
TEST_F(RunFixture, APortLogThatIsNotAFileOfItsOwnIsToldOnceAtStop)
{
    load({0xDB, 0x10, 0xDB, 0x10});   // IN A,(10H) twice
    options.opt_log_io = true;
    enum class Stands { other_names, link, fifo, folder };
    struct Case {
        const char* what;
        Stands stands;
        const char* told;   // after io.txt's path
        int lines;          // port lines in the new io.txt; -1: none made
    };
    const char* const not_regular = " is not a regular file; it was not written.";
    const Case cases[] = {
        {"another name of held.bas", Stands::other_names,
         " had other names (hard links): the port lines of this run went to a new file of that "
         "name, and the other names kept their bytes.",
         2},
        {"the user's link to held.bas", Stands::link,
         " was a link: the port lines of this run went to a new file of that name, and the file "
         "the link led to kept its bytes.",
         2},
        {"a FIFO", Stands::fifo, not_regular, -1},
        {"a folder", Stands::folder, not_regular, -1},
    };
    const QString held = dir.filePath(QStringLiteral("held.bas"));
    const QString io = dir.filePath(QStringLiteral("io.txt"));
    const QString shown = QDir::toNativeSeparators(io);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(io.toStdString());
        {
            QFile f(held);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("10 REM mine\r\n");
        }
        switch (c.stands) {
        case Stands::other_names:
            std::filesystem::create_hard_link(held.toStdString(), io.toStdString());
            break;
        case Stands::link: ASSERT_TRUE(QFile::link(held, io)); break;
        case Stands::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(io).constData(), 0600), 0); break;
        case Stands::folder: ASSERT_TRUE(QDir().mkdir(io)); break;
        }
        dialogs.clear_shown();
        set_rate(SimRate::step_by_step);
        rc.start();
        rc.step();
        rc.step();
        rc.stop();
        const QString told = c.lines < 0 ? QStringLiteral(
                                               "The port lines of this run were not "
                                               "written.\r\n")
                                               + shown + QString::fromLatin1(c.told)
                                         : shown + QString::fromLatin1(c.told);
        EXPECT_EQ(dialogs.messages().filter(shown), QStringList{told})
            << dialogs.messages().join('|').toStdString();
        QFile kept(held);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "10 REM mine\r\n");
        if (c.lines < 0) {
            // Left as it was: no file took its place.
            EXPECT_FALSE(QFileInfo(io).isFile());
            continue;
        }
        QFile log(io);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(log.readAll()).count(QStringLiteral(" received on port 10H")),
                  c.lines);
        EXPECT_FALSE(QFileInfo(io).isSymLink());
    }
}

// A log.txt that could not be begun (read-only, or in a data folder closed to the user)
// was neither replaced nor told, and Stop showed the old log as this run's. Start says
// once why the run is not logged, the old file keeps its bytes, and Stop shows no log.
TEST_F(RunFixture, ALogThatCannotBeBegunIsToldOnceAndNoOldLogIsShownAsThisRuns)
{
    load({0x00, 0x00});   // NOP, NOP
    options.opt_logging = true;
    QStringList shown_logs;
    ctx.services.show_text_file = [&](const QString& p) { shown_logs << p; };
    enum class Setup { read_only, closed_folder };
    struct Case {
        const char* what;
        Setup setup;
        const char* reason;   // after the log's path
    };
    const Case cases[] = {
        {"a read-only log.txt", Setup::read_only, " is read-only; it was not written."},
        {"a data folder the user may not write", Setup::closed_folder,
         " is in a folder that may not be written; it was not written."},
    };
    std::vector<std::string> not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString log = rc.log_path();
        QFile::remove(log);
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old log\r\n");
        }
        if (c.setup == Setup::read_only) QFile::setPermissions(log, QFile::ReadOwner);
        std::optional<corvantis_test::ClosedFolder> closed;
        if (c.setup == Setup::closed_folder) {
            closed.emplace(dir.path().toStdString());
            if (!closed->closed()) {
                not_run.push_back(std::string(c.what) + ": the folder cannot be closed here");
                continue;
            }
        }
        dialogs.clear_shown();
        shown_logs.clear();
        set_rate(SimRate::step_by_step);
        rc.start();
        rc.step();
        rc.stop();
        if (closed) closed->open();
        QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner);
        const QString told = QStringLiteral("Can not write the file ")
                             + QDir::toNativeSeparators(log) + QStringLiteral(".\r\n")
                             + QDir::toNativeSeparators(log) + QString::fromLatin1(c.reason)
                             + QStringLiteral("\r\nThis run is not logged.");
        EXPECT_EQ(dialogs.messages().filter(QStringLiteral("log.txt")), QStringList{told});
        EXPECT_EQ(shown_logs, QStringList());
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "old log\r\n");
        EXPECT_EQ(m.instruction_count, 1);   // the run went on, unlogged
        m.instruction_count = 0;
    }
    if (!not_run.empty()) GTEST_SKIP() << "not run: " << not_run.front();
}

TEST_F(RunFixture, NmiWhileHaltedReturnsBehindTheHalt)
{
    load({0x76}, 0x1000);
    options.start_address = 0x1000;
    options.opt_logging = true;
    set_rate(SimRate::step_by_step);
    rc.start();
    rc.step();
    ASSERT_TRUE(m.halted);
    m.reg_sp = 0x0000;
    m.iff1 = true;
    rc.nmi_click();
    EXPECT_EQ(m.reg_pc, 0x0066);
    EXPECT_EQ(m.reg_sp, 0xFFFE);   // the push wraps SP
    EXPECT_EQ(stack_word(0xFFFE), 0x1001);
    EXPECT_FALSE(m.iff1);
    EXPECT_FALSE(m.halted);
    EXPECT_FALSE(m.nmi_button_enabled);
    rc.stop();
    // The acceptance has its own record, at the routine's address.
    EXPECT_EQ(log_lines().filter(QStringLiteral("2      0066  NMI ")).size(), 1);
}

TEST(RunReport, CyclesToTime)
{
    struct Case {
        std::int64_t cycles;
        float mhz;
        const char* text;
    };
    const Case cases[] = {{0, 4, "0.00"},
                          {2, 4, "0.50"},
                          {1234, 4, "308.50"},
                          {9'999'999, 4, "2499999.75"},
                          {10'000'000, 4, "2500000.00"},
                          {3, 8, "0.38"},    // 37.5 to even
                          {5, 8, "0.62"}};   // 62.5 to even
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycles);
        EXPECT_EQ(cycles_to_time(c.cycles, c.mhz),
                  QString::fromLatin1(c.text) + QChar(0xB5) + QLatin1Char('s'));
    }
}

TEST(RunReport, ElapsedTextCutsToHundredthsAndCrossesMidnight)
{
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case c :
         {Case{3.0625, "3.06"}, Case{12.5, "12.50"}, Case{0.01, "0.01"}, Case{65.999, "65.99"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(elapsed_text(c.seconds), QString::fromLatin1(c.text));
    }
    EXPECT_DOUBLE_EQ(elapsed_seconds(86399.5, 0.5), 1.0);
}

TEST_F(RunFixture, RunPastMidnightReportsAPositiveTime)
{
    pacer.midnight_offset = 86399.995;
    set_rate(SimRate::slow);
    pacer.then(at_count(1), [this] { rc.stop(); });
    rc.start();
    EXPECT_NEAR(rc.state.elapsed, 0.015, 1e-6);
    ASSERT_EQ(dialogs.popups().size(), 1);
    EXPECT_THAT(dialogs.popups()[0].toStdString(), HasSubstr("\r\n0.01 seconds elapsed.\r\n"));
}

}   // namespace
