#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a piece of work in a forked child and measures what it costs in memory: the
// growth of the child's peak resident size (getrusage) over its size when it began. The child's address space is capped, so a reader that multiplies a file
// fails by running out rather than by taking the machine's memory, and an alarm
// ends a child that does not end.
namespace corvantis_test {

struct ChildOutcome {
    bool ended = false;   // the work returned true, within the alarm
    std::int64_t peak_growth = -1;
    std::string why;   // when it did not end
};

inline std::int64_t virtual_size()
{
    std::ifstream in("/proc/self/statm");
    std::int64_t pages = 0;
    in >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

inline std::int64_t peak_resident()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<std::int64_t>(u.ru_maxrss) * 1024;
}

inline ChildOutcome run_in_child(const std::function<bool()>& work, std::int64_t address_room,
                                 unsigned seconds = 120)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {false, -1, "no pipe"};
    const pid_t pid = ::fork();
    if (pid < 0) return {false, -1, "no fork"};
    if (pid == 0) {
        ::close(pipe_ends[0]);
        // What the parent freed but kept goes back, and the peak starts from here
        // (5 resets it to the present size): neither hides what the work costs.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::int64_t before = peak_resident();
        const rlimit cap{static_cast<rlim_t>(virtual_size() + address_room),
                         static_cast<rlim_t>(virtual_size() + address_room)};
        ::setrlimit(RLIMIT_AS, &cap);
        ::alarm(seconds);
        bool done = false;
        try {
            done = work();
        } catch (...) {
            done = false;
        }
        const std::int64_t growth = peak_resident() - before;
        [[maybe_unused]] const auto written = ::write(pipe_ends[1], &growth, sizeof growth);
        ::_exit(done ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    ChildOutcome out;
    std::int64_t growth = -1;
    if (::read(pipe_ends[0], &growth, sizeof growth) == sizeof growth) out.peak_growth = growth;
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status))
        out.why = WTERMSIG(status) == SIGALRM ? "did not end" : "killed by a signal";
    else if (!out.ended) out.why = "the work failed (out of its room, or a wrong outcome)";
    return out;
}

}   // namespace corvantis_test
