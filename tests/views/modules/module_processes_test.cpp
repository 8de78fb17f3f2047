// What an external module starts is the module's: the program adopts none of it, so none
// is left a zombie of the program, and an outside assembler run ends none of it.
#include "module_fixture.h"

#include "asmedit/outside_assembler.h"
#include "platform/child_processes.h"
#include "tests/support/process_runs.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>

namespace {

using asmedit::OutsideRun;
using corvantis_test::runs;
using namespace std::chrono_literals;

bool child_of_ours(pid_t pid)
{
    const std::vector<pid_t> c = platform::child_processes(::getpid());
    return std::find(c.begin(), c.end(), pid) != c.end();
}

// Whether `done` holds within `bound`, looked at every few milliseconds.
template <class Done>
bool within(std::chrono::milliseconds bound, Done done)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct ModuleProcesses : ModuleFixture {
    void (*module_command)(const char*) = nullptr;

    void SetUp() override
    {
        ModuleFixture::SetUp();
        module_command =
            reinterpret_cast<void (*)(const char*)>(library.resolve("test_module_command"));
        ASSERT_NE(module_command, nullptr);
    }
    // The module's start-up runs `command` through the shell, as a module's
    // system("helper &") does.
    void start_module(const QString& command)
    {
        module_command(command.toLocal8Bit().constData());
        configure({{1, "Test.Starter"}});
        modules.objectinit_all();
        EXPECT_EQ(take_log(), "Starter:create\nStarter:objectinit\nStarter:system=0\n");
    }
    // The process ids in the file `path`, one a line.
    static std::vector<pid_t> ids(const QString& path)
    {
        std::vector<pid_t> out;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const long pid = line.trimmed().toLong(); pid > 0)
                out.push_back(static_cast<pid_t>(pid));
        return out;
    }
    OutsideRun run_tasm(const char* mode, int time_out)
    {
        const QString stub = QStringLiteral(OUTSIDE_ASSEMBLER_STUB);
        EXPECT_TRUE(QFile::exists(stub)) << "stub assembler not found at " << stub.toStdString();
        return asmedit::run_outside_assembler(ctx.reaper_program, stub, QString::fromLatin1(mode),
                                              "x", time_out);
    }
};

// A module whose start-up left twenty processes in the program's session (its shell
// gone at once) gave twenty zombies of the program for its whole life once the program
// had made itself their subreaper, as it did at its start and at an outside assembler run.
TEST_F(ModuleProcesses, WhatAModuleLeavesIsNoZombieOfTheProgram)
{
    ASSERT_EQ(run_tasm("clean", 50).state, OutsideRun::State::finished);
    int subreaper = -1;
    ASSERT_EQ(::prctl(PR_GET_CHILD_SUBREAPER, &subreaper, 0, 0, 0), 0);
    EXPECT_EQ(subreaper, 0) << "the program adopts what its children leave";
    const QString list = dir.filePath(QStringLiteral("left.pids"));
    start_module(QStringLiteral("i=0; while [ $i -lt 20 ]; do sleep 0.2 & echo $! >> '%1'; "
                                "i=$((i+1)); done")
                     .arg(list));
    const std::vector<pid_t> left = ids(list);
    ASSERT_EQ(left.size(), 20u) << "the module's start-up did not leave its processes";
    for (const pid_t pid : left) EXPECT_TRUE(within(5s, [pid] { return !runs(pid); }));
    std::this_thread::sleep_for(1s);
    for (const pid_t pid : left) EXPECT_FALSE(child_of_ours(pid)) << pid << " is a zombie";
}

// A module's helper whose starter ended while an outside assembler run was on came to the
// program, and the run's end killed it with what the assembler left.
TEST_F(ModuleProcesses, AProcessAModuleLeavesDuringARunOutlivesTheRun)
{
    // A run before: the program adopts nothing after one either.
    ASSERT_EQ(run_tasm("clean", 50).state, OutsideRun::State::finished);
    const QString pid_file = dir.filePath(QStringLiteral("helper.pid"));
    // Its starter ends a second after it, the run being on by then.
    start_module(QStringLiteral("sh -c 'sleep 10 & echo $! > \"%1.new\"; mv \"%1.new\" \"%1\"; "
                                "sleep 1' &")
                     .arg(pid_file));
    std::vector<pid_t> helper;
    ASSERT_TRUE(within(5s, [&] { return !(helper = ids(pid_file)).empty(); }))
        << "the module's helper left no " << pid_file.toStdString();
    EXPECT_EQ(run_tasm("hang", 30).state, OutsideRun::State::timed_out);
    EXPECT_TRUE(runs(helper[0])) << "the run ended a process of the module";
    EXPECT_FALSE(child_of_ours(helper[0])) << "the program adopted it";
    ::kill(helper[0], SIGKILL);   // whoever adopted it reaps it
}

}   // namespace
