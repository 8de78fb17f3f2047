#include "module_fixture.h"

#include "core/machine.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// IN A,(10h); OUT (20h),A; HALT
constexpr std::initializer_list<std::uint8_t> in_out_halt = {0xDB, 0x10, 0xD3, 0x20, 0x76};

TEST_F(ModuleFixture, SlotsAreCalledInSlotOrderAndTheLastReadioAnswerWins)
{
    module_answer("A", 0x10, 0x11);
    module_answer("B", 0x10, 0x22);
    configure({{3, "Test.B"}, {1, "Test.A"}});
    EXPECT_EQ(take_log(), "A:create\nB:create\n");   // creation calls nothing
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    for (int i = 0; i < 3; ++i) run.step();
    // readio sees the value an earlier slot left; writeio comes after the port array.
    EXPECT_EQ(take_log(),
              "A:objectinit\nB:objectinit\n"
              "A:readio(16,-1)\nB:readio(16,17)\nA:objectrefresh\nB:objectrefresh\n"
              "A:writeio(32,34)\nB:writeio(32,34)\nA:objectrefresh\nB:objectrefresh\n"
              "A:objectrefresh\nB:objectrefresh\n");
    EXPECT_EQ(m.reg_a, 0x22);
    EXPECT_EQ(m.io_ports[0x20], 0x22);
    run.stop();
    modules.release_all();   // the program ends
    EXPECT_EQ(take_log(), "A:objectterm\nA:release\nB:objectterm\nB:release\n");
}

TEST_F(ModuleFixture, ALaterSlotLeavingANegativeValueLetsThePortsAnswer)
{
    module_answer("A", 0x10, 0x10);
    module_answer("B", 0x10, -1);
    configure({{1, "Test.A"}, {2, "Test.B"}});
    m.io_ports[0x10] = 0x77;
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();
    EXPECT_EQ(m.reg_a, 0x77);
}

TEST_F(ModuleFixture, WriteioPassesOnePairOfVariablesThroughTheSlots)
{
    configure({{1, "Test.Changer"}, {2, "Test.A"}});
    load({0x3E, 0x42, 0xD3, 0x20});   // LD A,42H; OUT (20h),A
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();
    run.step();
    const std::string log = take_log();
    EXPECT_NE(log.find("Changer:writeio(32,66)\nA:writeio(32,153)\n"), std::string::npos) << log;
    EXPECT_EQ(m.io_ports[0x20], 0x42);   // nothing is read back
}

TEST_F(ModuleFixture, ReleasedModulesGetObjecttermFirst)
{
    EXPECT_FALSE(modules.any_module_present());
    configure({{1, "Test.A"}, {2, "Test.B"}});
    EXPECT_TRUE(modules.any_module_present());
    take_log();
    // Another ProgID in slot 1, slot 2 emptied: both old objects end before release.
    store.save_setting("External Module 1", "Test.C");
    store.save_setting("External Module 2", "OFF");
    modules.kreirajobjekte();
    EXPECT_EQ(take_log(), "C:create\nA:objectterm\nA:release\nB:objectterm\nB:release\n");
    EXPECT_FALSE(modules.module_present(2));
    EXPECT_TRUE(modules.any_module_present());   // slot 1 still holds one
    // A re-creation with the same ProgID replaces the object too.
    modules.kreirajobjekte();
    EXPECT_EQ(take_log(), "C:create\nC:objectterm\nC:release\n");
}

TEST_F(ModuleFixture, ObjectsMadeDuringARunAreInitialisedBeforeTheirFirstCall)
{
    configure({{1, "Test.A"}});
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    take_log();
    store.save_setting("External Module 2", "Test.B");
    modules.kreirajobjekte();
    run.routes_changed();
    run.step();
    // Slot 1 keeps its running module: a second objectinit would restart it mid-run.
    EXPECT_EQ(take_log(),
              "B:create\nB:objectinit\n"
              "A:readio(16,-1)\nB:readio(16,-1)\nA:objectrefresh\nB:objectrefresh\n");
    // Made while stopped: objectinit waits for the next Start.
    run.stop();
    modules.kreirajobjekte();
    EXPECT_EQ(take_log(), "A:create\nA:objectterm\nA:release\nB:create\nB:objectterm\nB:release\n");
}

TEST_F(ModuleFixture, ACloseDuringARunReplacesOnlyTheSlotsWhoseProgIdChanged)
{
    configure({{1, "Test.A"}, {2, "Test.B"}});
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    take_log();
    store.save_setting("External Module 2", "Test.C");
    modules.kreirajobjekte();
    EXPECT_EQ(take_log(), "C:create\nB:objectterm\nB:release\nC:objectinit\n");
    run.step();
    EXPECT_EQ(take_log(), "A:readio(16,-1)\nC:readio(16,-1)\nA:objectrefresh\nC:objectrefresh\n");
}

TEST_F(ModuleFixture, AModuleWithOnlyReadioAnswersAndTheOtherCallsAreSkipped)
{
    module_answer("ReadOnly", 0x10, 0x33);
    configure({{2, "Test.ReadOnly"}});
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    for (int i = 0; i < 3; ++i) run.step();
    run.stop();
    modules.release_all();
    EXPECT_EQ(m.reg_a, 0x33);
    EXPECT_EQ(take_log(), "ReadOnly:create\nReadOnly:readio(16,-1)\nReadOnly:release\n");
}

TEST_F(ModuleFixture, AThrowingModuleIsIgnoredAndTheNextSlotIsCalled)
{
    module_answer("A", 0x10, 0x44);
    configure({{1, "Test.Thrower"}, {2, "Test.A"}});
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();
    EXPECT_EQ(m.reg_a, 0x44);
    EXPECT_EQ(m.reg_pc, 2);
    EXPECT_NE(take_log().find("Thrower:objectrefresh\nA:objectrefresh\n"), std::string::npos);
}

TEST_F(ModuleFixture, AProgIdWithoutAManifestShowsTheBoxAndKeepsTheSlotCalledSilently)
{
    // A manifest one folder up, where a ProgID made into a path would lead.
    write_manifest(dir.filePath(QStringLiteral("x.y.module")), QStringLiteral("Test.A"));
    write_manifest(folder + QStringLiteral("/bad.module"), QStringLiteral("Test.Elsewhere"));
    struct Case {
        const char* progid;
        int slot;
        const char* reason;
    };
    const char* no_manifest = "No *.module manifest declares this ProgID.";
    for (const Case c : {Case{"Unknown.Thing", 2, no_manifest}, Case{"../x.y", 4, no_manifest},
                         Case{"Test.None", 5, "The module made no object for this ProgID."},
                         Case{"modules/test-A", 1, no_manifest}}) {
        SCOPED_TRACE(c.progid);
        dialogs.clear_shown();
        configure({{c.slot, c.progid}});
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Could not establish connection with External "
                                             "Module %1.\r\n%2")
                                  .arg(c.slot)
                                  .arg(c.reason)});
        EXPECT_EQ(dialogs.shown().at(0).style, platform::MsgStyle::error);
        EXPECT_TRUE(modules.module_present(c.slot));
        EXPECT_FALSE(modules.has_object(c.slot));
    }
    EXPECT_EQ(take_log(), "");   // nothing was loaded for any of them
    load(in_out_halt);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();
    EXPECT_EQ(m.reg_pc, 2);
}

TEST_F(ModuleFixture, AFailedCreationSaysWhyOnASecondLine)
{
    // A real shared library without the entry point: the one holding qVersion.
    Dl_info qt_core{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &qt_core), 0);
    const QString not_library = dir.filePath(QStringLiteral("notes.so"));
    {
        QFile f(not_library);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a shared library\n");
    }
    const QString absent = dir.filePath(QStringLiteral("absent.so"));
    write_manifest(folder + QStringLiteral("/x-absent.module"), QStringLiteral("X.Absent"), absent);
    write_manifest(folder + QStringLiteral("/x-text.module"), QStringLiteral("X.Text"),
                   not_library);
    write_manifest(folder + QStringLiteral("/x-qt.module"), QStringLiteral("X.NoEntry"),
                   QString::fromLocal8Bit(qt_core.dli_fname));
    struct Case {
        const char* progid;
        QString reason;
    };
    const Case cases[] = {
        {"Unknown.Thing", QStringLiteral("No *.module manifest declares this ProgID.")},
        {"X.Absent", QStringLiteral("The library %1 was not found.").arg(absent)},
        {"X.Text", not_library},   // the loader's own words, which name the file
        {"X.NoEntry", QStringLiteral("corvantis_module_create")},
        {"Test.None", QStringLiteral("The module made no object for this ProgID.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progid);
        dialogs.clear_shown();
        configure({{3, c.progid}});
        ASSERT_EQ(dialogs.messages().size(), 1);
        const QStringList lines = dialogs.messages().at(0).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << dialogs.messages().at(0).toStdString();
        EXPECT_EQ(lines[0],
                  QStringLiteral("Could not establish connection with External Module 3."));
        EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
    }
}

TEST_F(ModuleFixture, AProgIdMatchesItsManifestIgnoringAsciiCaseOnly)
{
    // The module is given the manifest's spelling, whatever case was typed.
    configure({{1, "test.a"}});
    EXPECT_EQ(take_log(), "A:create\n");
    configure({});
    take_log();
    // Kelvin sign and long s: Unicode case folding would take them for "k" and "s".
    write_manifest(folder + QStringLiteral("/kelvin.module"), QStringLiteral("Test.\u212A"));
    write_manifest(folder + QStringLiteral("/long-s.module"), QStringLiteral("Test.\u017F"));
    for (const char* typed : {"Test.k", "Test.K", "Test.s", "TEST.S"}) {
        SCOPED_TRACE(typed);
        dialogs.clear_shown();
        configure({{2, typed}});
        EXPECT_FALSE(modules.has_object(2));
        EXPECT_EQ(dialogs.messages().size(), 1);
    }
    EXPECT_EQ(take_log(), "");
}

bool ended_by_signal(int status)
{
    return WIFSIGNALED(status);
}

// The program start in a child process of the test, which the module ends.
void start_in_child(views::ModuleSlots& modules)
{
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    modules.kreirajobjekte();
}

TEST_F(ModuleFixture, AModuleThatEndsTheProgramWhileLoadingIsSkippedFromTheNextStartOn)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CORVANTIS_CRASH_MODULE)))
        << "crash module not found at " << CORVANTIS_CRASH_MODULE;
    write_manifest(folder + QStringLiteral("/crash.module"), QStringLiteral("Test.Crash"),
                   QStringLiteral(CORVANTIS_CRASH_MODULE));
    store.save_setting("External Module 1", "Test.A");
    store.save_setting("External Module 2", "Test.Crash");
    store.save_setting("External Module 3", "Test.B");
    EXPECT_EXIT(start_in_child(modules), ended_by_signal, "");
    // Two later starts: the other slots load, the crashing one is skipped and named.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        dialogs.clear_shown();
        views::ModuleSlots next{store, dialogs, views::library_module_factory({folder}, &table),
                                [] { return false; }};
        next.kreirajobjekte();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral(
                      "Could not establish connection with External Module 2.\r\n"
                      "The program ended while loading Test.Crash last time, so it is skipped. "
                      "To try it again, enter it anew with DEL and SET in Tools > External "
                      "Modules.")});
        EXPECT_TRUE(next.has_object(1));
        EXPECT_FALSE(next.has_object(2));
        EXPECT_TRUE(next.has_object(3));
        EXPECT_TRUE(next.module_present(2));   // still configured, only not loaded
    }
    // Entered anew with SET, the user's own choice, it is loaded again.
    modules.set_progid(2, QStringLiteral("Test.Crash"));
    EXPECT_EXIT(start_in_child(modules), ended_by_signal, "");
}

TEST_F(ModuleFixture, AFailedCreationKeepsTheSlotsPreviousObject)
{
    configure({{1, "Test.A"}});
    store.save_setting("External Module 1", "Test.None");
    modules.kreirajobjekte();
    EXPECT_TRUE(modules.has_object(1));
    EXPECT_EQ(take_log(), "A:create\n");
}

TEST_F(ModuleFixture, ObjectrefreshDrivesTheMachineAndTheNmiWaitsForTheStepsEnd)
{
    configure({{1, "Test.Driver"}});
    load({0x00, 0x00});   // NOP; NOP
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    take_log();
    run.step();
    EXPECT_EQ(m.memory[0x8000], 0x5A);
    // Inside the step PC is still past the NOP; the NMI is served after it.
    EXPECT_EQ(take_log(), "Driver:objectrefresh\nDriver:pc=1\n");
    EXPECT_EQ(m.reg_pc, 0x0066);
    EXPECT_EQ(m.last.kind, core::TextKind::nmi);
    EXPECT_EQ(m.memory[m.reg_sp], 0x01);   // return address: the next instruction
}

TEST_F(ModuleFixture, TwoResetsInOnePassAreOneReset)
{
    configure({{1, "Test.Resetter"}});
    load({0x00, 0x00, 0x00});
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    const double before = pacer.ms;
    const long sleeps = pacer.sleeps;
    run.step();
    EXPECT_EQ(m.reg_pc, 0);
    EXPECT_EQ(m.last.kind, core::TextKind::reset);
    EXPECT_EQ(pacer.sleeps - sleeps, 1);   // one reset completion and its pause
    EXPECT_EQ(pacer.ms - before, 500);
}

TEST_F(ModuleFixture, AResetAskedForAtStartWaitsForTheRunLoopAndHappensOnce)
{
    configure({{1, "Test.InitResetter"}});
    run.select_rate(shell::SimRate::ultimate);
    std::int64_t before_reset = 0;
    // The real pacer processes events in its yields; this one does when told.
    pacer.then([this] { return m.instruction_count >= 100; },
               [&] {
                   before_reset = m.instruction_count;
                   QCoreApplication::processEvents();
               });
    pacer.then(
        [&] {
            return m.last.kind != core::TextKind::reset && m.instruction_count >= 10
                   && m.instruction_count < before_reset;
        },
        [this] { run.stop(); });
    pacer.then([this] { return !run.state.sim_running; },
               [this] {
                   ADD_FAILURE() << "a run loop goes on after the run ended";
                   run.state.reset_held = true;   // ends it
               });
    run.start();   // one run loop, ended by the Stop
    EXPECT_GE(before_reset, 100);
    EXPECT_FALSE(run.state.sim_running);
    EXPECT_EQ(pacer.sleeps, 1);   // one reset and its pause
}

TEST(ModuleManifest, OnlyWellFormedManifestsWithAbsoluteLibrariesAreRead)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"progid=A.B\nlibrary=/opt/m/libm.so\n", true},
        {"# note\n\n  progid = A.B \r\nlibrary=/opt/m/libm.so\r\nversion=2\n", true},
        {"progid=A.B\rlibrary=/opt/m/libm.so\r", true},   // lone CRs end lines too
        {"progid=A.B\nlibrary=libm.so\n", false},         // searched for: refused
        {"progid=A.B\nlibrary=./libm.so\n", false},
        {"progid=A.B\n", false},
        {"library=/opt/m/libm.so\n", false},
        {"progid=A.B\nprogid=C.D\nlibrary=/opt/m/libm.so\n", false},
        {"progid=A.B\nlibrary=/opt/m/libm.so\njunk\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::parse_module_manifest(QByteArray(c.text)).has_value(), c.ok);
    }
}

}   // namespace

namespace {

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(ModuleFixture, AtUltimateEveryInstructionIsFollowedByObjectrefresh)
{
    configure({{2, "Test.A"}, {5, "Test.B"}});
    run.select_rate(shell::SimRate::ultimate);
    pacer.then([this] { return m.instruction_count >= 5000; }, [this] { run.stop(); });
    run.start();
    const std::string log = take_log();
    EXPECT_EQ(count_of(log, "A:objectrefresh"), static_cast<std::size_t>(m.instruction_count));
    EXPECT_EQ(count_of(log, "B:objectrefresh"), static_cast<std::size_t>(m.instruction_count));
    EXPECT_NE(log.find("A:objectrefresh\nB:objectrefresh\n"), std::string::npos);
}

TEST_F(ModuleFixture, AtUltimateAnNmiFromObjectrefreshIsLatchedForAfterTheNextInstruction)
{
    configure({{1, "Test.Driver"}});
    run.select_rate(shell::SimRate::ultimate);
    pacer.then([this] { return m.instruction_count >= 200; }, [this] { run.stop(); });
    run.start();   // NOPs throughout
    EXPECT_EQ(m.memory[0x8000], 0x5A);
    EXPECT_FALSE(m.nmi_button_enabled);   // one NMI served, the later requests refused
    // Asked for after the first NOP, it is served once the step in progress is over,
    // as a press of the button during that step would be.
    EXPECT_EQ(m.memory[m.reg_sp], 0x02);
    EXPECT_EQ(m.memory[(m.reg_sp + 1) & 0xFFFF], 0x00);
}

}   // namespace

namespace {

// A memory editor's redraw in which the user closes the External Modules window with
// another module set: the module whose call is on the stack must outlive that call.
struct ClosesModulesWindow : shell::StepCalls {
    ModuleFixture& f;
    bool acted = false;
    explicit ClosesModulesWindow(ModuleFixture& fixture) : f(fixture) {}
    void memorijaprint(shell::Form) override
    {
        if (acted || f.m.memory[0x8000] != 0x5A) return;
        acted = true;
        f.store.save_setting("External Module 1", "Test.A");
        f.modules.kreirajobjekte();
    }
};

TEST_F(ModuleFixture, AModuleReplacedDuringItsOwnCallEndsAfterTheCall)
{
    configure({{1, "Test.Driver"}});
    ClosesModulesWindow editor(*this);
    ctx.services.steps.views = &editor;
    ctx.window_open[shell::Form::memory_editor] = true;
    load({0x00, 0x00});
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    take_log();
    run.step();
    EXPECT_EQ(take_log(),
              "Driver:objectrefresh\nA:create\nA:objectinit\nDriver:pc=1\n"
              "Driver:objectterm\nDriver:release\n");
}

}   // namespace
