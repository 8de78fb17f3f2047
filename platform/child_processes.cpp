#include "platform/child_processes.h"

#include "platform/file_read.h"

#include <algorithm>
#include <string>

#include <dirent.h>

namespace platform {
namespace {

// The exit statuses of a start that failed: 64 + the errno of the exec, 192 + the errno of
// the reaper's own fork (or of the pipe before it), each within its range.
constexpr int exec_base = 64, exec_last = 191;
constexpr int fork_base = 192, fork_last = 255;

}   // namespace

std::vector<pid_t> child_processes(pid_t pid)
{
    // A thread's children file lists the processes that thread started itself.
    std::vector<pid_t> out;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const FileRead r = read_regular_file(tasks + e->d_name + "/children", 1 << 20);
        if (!r) continue;
        std::size_t at = 0;
        while (at < r.bytes.size()) {
            std::size_t end = at;
            pid_t child = 0;
            while (end < r.bytes.size() && r.bytes[end] >= '0' && r.bytes[end] <= '9')
                child = child * 10 + (r.bytes[end++] - '0');
            if (end > at && child > 0) out.push_back(child);
            at = end + 1;
        }
    }
    ::closedir(dir);
    return out;
}

int reaper_not_started(ReaperStartFailure why)
{
    const bool exec = why.call == ReaperStartFailure::Call::exec;
    const int base = exec ? exec_base : fork_base, last = exec ? exec_last : fork_last;
    return std::clamp(base + why.error, base + 1, last);
}

std::optional<ReaperStartFailure> reaper_start_failure(int status)
{
    if (status > exec_base && status <= exec_last)
        return ReaperStartFailure{ReaperStartFailure::Call::exec, status - exec_base};
    if (status > fork_base && status <= fork_last)
        return ReaperStartFailure{ReaperStartFailure::Call::fork, status - fork_base};
    return std::nullopt;
}

}   // namespace platform
