// z80corvantis-reaper: what the outside assembler runs under. Its arguments are the
// program to run and that program's own arguments, passed on as they are, no shell
// (execvp: a name without a folder is looked for on the search path, as it was when the
// program started the assembler itself). It starts the program in a session of its own, in
// the working folder it was given, as the subreaper of everything that program starts, so
// that whatever it leaves, one in a session of its own too, comes here. At the program's
// own end, or when asked to stop (SIGTERM at the time-out, and when the caller ends), it
// stops and kills every process below it and reaps them all. Its exit status tells the
// caller which end it was (platform/child_processes.h).
#include "platform/child_processes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the reaping of what was killed may take: one in an uninterruptible wait may
// end later, and then goes to the system.
constexpr std::chrono::seconds reap_bound{1};

// Whether the child `pid` has ended, left unreaped: its number, its group's too, stays
// its own until the end is done.
bool has_ended(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
           && info.si_pid == pid;
}

// Reaps what came here and ended while the program runs, but the program.
void reap_all_but(pid_t program)
{
    for (const pid_t c : platform::child_processes(::getpid()))
        if (c != program) ::waitpid(c, nullptr, WNOHANG);
}

// Ends every process below this one and the process group `group` (all that is found
// without /proc): each is stopped before its children are looked for, so that none
// starts another unseen, then all are killed, and reaped as they come here.
void end_all(pid_t group)
{
    const pid_t self = ::getpid();
    std::set<pid_t> seen;
    for (bool more = true; more;) {
        more = false;
        std::vector<pid_t> found = platform::child_processes(self);
        for (const pid_t s : seen)
            for (const pid_t c : platform::child_processes(s)) found.push_back(c);
        for (const pid_t p : found) {
            if (!seen.insert(p).second) continue;
            ::kill(p, SIGSTOP);
            more = true;
        }
    }
    ::kill(-group, SIGKILL);
    for (const pid_t p : seen) ::kill(p, SIGKILL);
    sigset_t child;
    ::sigemptyset(&child);
    ::sigaddset(&child, SIGCHLD);
    const auto until = std::chrono::steady_clock::now() + reap_bound;
    for (;;) {
        pid_t r;
        while ((r = ::waitpid(-1, nullptr, WNOHANG)) > 0) {}
        if (r < 0) return;   // none left
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(ns / 1000000000),
                            static_cast<long>(ns % 1000000000)};
        ::sigtimedwait(&child, nullptr, &wait);
    }
}

}   // namespace

int main(int argc, char** argv)
{
    using platform::ReaperStartFailure;
    // The signals it waits for are held from the start: none ends it before it has ended
    // what it started.
    sigset_t waited, before;
    ::sigemptyset(&waited);
    for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaddset(&waited, s);
    ::sigprocmask(SIG_BLOCK, &waited, &before);
    if (argc < 2) return platform::reaper_not_started({ReaperStartFailure::Call::exec, EINVAL});
    // Refused, what the program leaves goes to the system, and only its group is ended.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    // Why the program could not be started comes back through this pipe; a start closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return platform::reaper_not_started({ReaperStartFailure::Call::fork, errno});
    const pid_t program = ::fork();
    if (program < 0) return platform::reaper_not_started({ReaperStartFailure::Call::fork, errno});
    if (program == 0) {
        ::setsid();
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::execvp(argv[1], argv + 1);
        const int error = errno;
        const ssize_t n = ::write(report[1], &error, sizeof error);
        static_cast<void>(n);   // unread, the caller is told the program ended
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == sizeof error) {
        ::waitpid(program, nullptr, 0);
        return platform::reaper_not_started({ReaperStartFailure::Call::exec, error});
    }
    int status = platform::reaper_ended;
    for (;;) {
        const int sig = ::sigwaitinfo(&waited, nullptr);
        if (sig == SIGCHLD) {
            if (has_ended(program)) break;
            reap_all_but(program);
        } else if (sig > 0) {
            status = platform::reaper_stopped;
            break;
        }
    }
    end_all(program);
    return status;
}
