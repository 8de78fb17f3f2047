#pragma once

#include <sys/types.h>
#include <optional>
#include <vector>

// The processes a process started. The program adopts none: what the outside assembler
// starts runs under a reaper of the program's own (z80corvantis-reaper,
// app/reaper_main.cpp), the subreaper of all of it, which ends it all with the run.
namespace platform {

// The processes whose parent is `pid`: the children of each of its threads, read from
// /proc (none without it).
std::vector<pid_t> child_processes(pid_t pid);

// The reaper's file name, beside the program's own executable.
inline constexpr const char* reaper_file_name = "z80corvantis-reaper";

// The reaper's exit status: what it ran ended by itself (whatever its own status), or it
// was asked to stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT: the time-out, the program's end), or
// it could not start it (reaper_not_started).
inline constexpr int reaper_ended = 0;
inline constexpr int reaper_stopped = 1;

// Why the reaper could not start what it was to run: the call that failed (its own fork,
// or the program's exec) and its errno.
struct ReaperStartFailure {
    enum class Call { fork, exec };
    Call call;
    int error;
};
int reaper_not_started(ReaperStartFailure why);
std::optional<ReaperStartFailure> reaper_start_failure(int status);

}   // namespace platform
