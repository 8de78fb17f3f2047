#include "platform/child_processes.h"

#include "tests/support/process_runs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using corvantis_test::runs;

bool child_of_ours(pid_t pid)
{
    const std::vector<pid_t> c = platform::children_of(::getpid());
    return std::find(c.begin(), c.end(), pid) != c.end();
}

// Whether `done` holds within five seconds, looked at every few milliseconds while
// `meanwhile` runs.
bool within_bound(const std::function<bool()>& done, const std::function<void()>& meanwhile = {})
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (meanwhile) meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Starts a process as a program started detached does (a session of its own, its
// starter gone at once), which ends after `life`: it comes to this program. Its id.
pid_t start_detached(std::chrono::milliseconds life)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t starter = ::fork();
    if (starter == 0) {
        ::setsid();
        if (::fork() == 0) {
            const pid_t self = ::getpid();
            if (::write(fds[1], &self, sizeof self) != sizeof self) ::_exit(1);
            std::this_thread::sleep_for(life);
            ::_exit(0);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    pid_t pid = -1;
    if (::read(fds[0], &pid, sizeof pid) != sizeof pid) pid = -1;
    ::close(fds[0]);
    ::waitpid(starter, nullptr, 0);
    return pid;
}

// As the program's subreaper, what a detached program leaves would stay a zombie for
// the program's life; a child the program started and waits on itself is not taken from
// its waiter, who still gets its status.
TEST(ChildProcesses, WhatComesToTheProgramIsReapedAndItsOwnChildIsLeftToItsWaiter)
{
    if (!platform::adopt_orphans()) GTEST_SKIP() << "the system refused the subreaper";
    const pid_t own = ::fork();
    if (own == 0) ::_exit(7);
    const pid_t adopted = start_detached(std::chrono::milliseconds(0));
    ASSERT_GT(adopted, 0);
    ASSERT_TRUE(within_bound([&] { return child_of_ours(adopted) && !runs(adopted); }))
        << "the detached process never came to the program, ended";
    ASSERT_TRUE(within_bound([&] { return !runs(own); }));
    platform::reap_adopted();
    EXPECT_FALSE(child_of_ours(adopted)) << "left a zombie";
    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own) << "its own child was taken from its waiter";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

// The program's reaper takes what comes to it as it ends, with nobody calling it.
TEST(ChildProcesses, TheReaperReapsWhatComesToTheProgramAsItEnds)
{
    if (!platform::adopt_orphans()) GTEST_SKIP() << "the system refused the subreaper";
    int argc = 1;
    char name[] = "child_processes_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const platform::AdoptedReaper reaper;
    const pid_t adopted = start_detached(std::chrono::milliseconds(50));
    ASSERT_GT(adopted, 0);
    EXPECT_TRUE(within_bound([&] { return !child_of_ours(adopted); },
                             [] { QCoreApplication::processEvents(); }))
        << "left a zombie";
}

}   // namespace
