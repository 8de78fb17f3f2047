#include "platform/child_processes.h"

#include "tests/support/process_runs.h"
#include "tests/support/reaper_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using corvantis_test::runs;

bool child_of_ours(pid_t pid)
{
    const std::vector<pid_t> c = platform::child_processes(::getpid());
    return std::find(c.begin(), c.end(), pid) != c.end();
}

// Whether `done` holds within five seconds, looked at every few milliseconds.
bool within_bound(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A child started by another thread of the program is the program's child too: every
// thread's list is read.
TEST(ChildProcesses, AreTheChildrenOfEveryThread)
{
    pid_t main_child = ::fork();
    if (main_child == 0) {
        ::pause();
        ::_exit(0);
    }
    pid_t thread_child = -1;
    std::thread([&thread_child] {
        thread_child = ::fork();
        if (thread_child == 0) {
            ::pause();
            ::_exit(0);
        }
    }).join();
    ASSERT_GT(main_child, 0);
    ASSERT_GT(thread_child, 0);
    EXPECT_TRUE(child_of_ours(main_child));
    EXPECT_TRUE(child_of_ours(thread_child)) << "a thread's child was not listed";
    for (const pid_t p : {main_child, thread_child}) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
    }
    EXPECT_FALSE(child_of_ours(main_child));
}

TEST(ReaperStatus, TellsEachStartFailureByItsCallAndError)
{
    using Call = platform::ReaperStartFailure::Call;
    for (const Call call : {Call::exec, Call::fork})
        for (const int error : {EPERM, ENOENT, EACCES, ENOEXEC, EAGAIN, ENOMEM}) {
            const int status = platform::reaper_not_started({call, error});
            EXPECT_NE(status, platform::reaper_ended);
            EXPECT_NE(status, platform::reaper_stopped);
            const auto why = platform::reaper_start_failure(status);
            ASSERT_TRUE(why.has_value()) << status;
            EXPECT_EQ(why->call, call);
            EXPECT_EQ(why->error, error);
        }
    EXPECT_FALSE(platform::reaper_start_failure(platform::reaper_ended));
    EXPECT_FALSE(platform::reaper_start_failure(platform::reaper_stopped));
}

// The reaper started by the test on a program and its arguments, as the program starts
// it; a program's process writes its id to left.pid.
class Reaper : public testing::Test {
protected:
    QTemporaryDir dir;
    std::string pid_file() const { return dir.filePath(QStringLiteral("left.pid")).toStdString(); }
    // Starts the reaper on `argv` (the program and its arguments).
    pid_t start(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{reaper()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        return pid;
    }
    static std::string reaper() { return corvantis_test::reaper_program().toStdString(); }
    // The id the script's process wrote, once it is whole.
    pid_t left_pid() const
    {
        pid_t pid = -1;
        within_bound([&] {
            QFile f(QString::fromStdString(pid_file()));
            if (!f.open(QIODevice::ReadOnly)) return false;
            const QByteArray text = f.readAll();
            if (!text.endsWith('\n')) return false;
            pid = static_cast<pid_t>(text.trimmed().toLong());
            return true;
        });
        return pid;
    }
    static int exit_status(pid_t pid)
    {
        int status = 0;
        if (!within_bound([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// No shell comes between: blanks, quotes, patterns, an empty argument and a variable's
// name reach the program as they were given.
TEST_F(Reaper, PassesTheArgumentsAsTheyAre)
{
    const std::string out = dir.filePath(QStringLiteral("arguments")).toStdString();
    const pid_t reaper_pid = start({"/bin/sh", "-c", "printf '%s|' \"$@\" > '" + out + "'", "sh",
                                    "a b", "\"quoted\"", "*", "", "$HOME", "-x"});
    ASSERT_GT(reaper_pid, 0) << "the reaper did not start from " << reaper();
    EXPECT_EQ(exit_status(reaper_pid), platform::reaper_ended);
    QFile f(QString::fromStdString(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << out;
    EXPECT_EQ(f.readAll().toStdString(), "a b|\"quoted\"|*||$HOME|-x|");
}

// Whatever the program leaves running when it ends, or when the reaper is asked to stop,
// is ended and reaped: in its group, in a session of its own ignoring SIGTERM, or left to
// the reaper by a double fork. The reaper is the caller's one child, and leaves nothing.
TEST_F(Reaper, EndsAllTheProgramLeftAtEitherEnd)
{
    const std::string pid = pid_file();
    // Waits until the process it started has written its id.
    const std::string wait_for_it = "\nwhile [ ! -s " + pid + " ]; do sleep 0.01; done";
    struct Case {
        const char* what;
        std::string script;
        bool stop;   // the reaper is asked to stop, the program still running
        int status;
        bool leaves;   // the script leaves a process that writes left.pid
    };
    const Case cases[] = {
        {"an end by itself", "exit 3", false, platform::reaper_ended, false},
        {"a child left in its group", "sleep 30 & echo $! > " + pid, false, platform::reaper_ended,
         true},
        {"a grandchild in a session of its own that ignores SIGTERM",
         "setsid sh -c 'trap \"\" TERM; echo $$ > " + pid + "; exec sleep 30' &" + wait_for_it,
         false, platform::reaper_ended, true},
        {"a double fork", "(sleep 30 & echo $! > " + pid + ")" + wait_for_it, false,
         platform::reaper_ended, true},
        {"a stop while it runs", "sleep 30 & echo $! > " + pid + "; wait", true,
         platform::reaper_stopped, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(pid));
        const pid_t reaper_pid = start({"/bin/sh", "-c", c.script});
        ASSERT_GT(reaper_pid, 0) << "the reaper did not start from " << reaper();
        pid_t left = -1;
        if (c.leaves) {
            left = left_pid();
            EXPECT_GT(left, 0) << "the script left no id";
        }
        if (c.stop) ::kill(reaper_pid, SIGTERM);
        EXPECT_EQ(exit_status(reaper_pid), c.status);
        if (left > 0) {
            EXPECT_FALSE(runs(left)) << "the process it left runs on";
            // Gone, not left a zombie of the system's either.
            EXPECT_TRUE(within_bound([&] { return ::kill(left, 0) != 0; })) << "left a zombie";
        }
        EXPECT_TRUE(platform::child_processes(::getpid()).empty()) << "a child is left unreaped";
    }
}

// A program that cannot be started is told by its exec's error, the reaper gone.
TEST_F(Reaper, TellsWhyTheProgramCouldNotStart)
{
    const QString plain = dir.filePath(QStringLiteral("not executable"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    const QString folder = dir.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        std::string program;
        int error;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("none")).toStdString(), ENOENT},
        {plain.toStdString(), EACCES},
        {folder.toStdString(), EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const pid_t reaper_pid = start({c.program, "x"});
        ASSERT_GT(reaper_pid, 0);
        const auto why = platform::reaper_start_failure(exit_status(reaper_pid));
        ASSERT_TRUE(why.has_value());
        EXPECT_EQ(why->call, platform::ReaperStartFailure::Call::exec);
        EXPECT_EQ(why->error, c.error);
    }
}

}   // namespace
