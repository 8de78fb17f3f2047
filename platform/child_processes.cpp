#include "platform/child_processes.h"

#include "platform/file_read.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex waited_lock;
std::vector<pid_t>& waited()
{
    static std::vector<pid_t> pids;
    return pids;
}

bool is_waited(pid_t pid)
{
    const std::lock_guard<std::mutex> lock(waited_lock);
    const std::vector<pid_t>& w = waited();
    return std::find(w.begin(), w.end(), pid) != w.end();
}

// The children of every thread of `pid` (a thread's children file lists those it
// started itself).
std::vector<pid_t> read_children(pid_t pid)
{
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

// The session of `pid`, from /proc (0 where it cannot be read).
pid_t session_of(pid_t pid)
{
    const FileRead r = read_regular_file("/proc/" + std::to_string(pid) + "/stat", 4096);
    const std::size_t end = r ? r.bytes.rfind(')') : std::string::npos;
    if (end == std::string::npos) return 0;
    // After the name: the state, the parent, the process group, the session.
    std::size_t at = end + 1;
    for (int field = 0; field < 4; ++field) {
        at = r.bytes.find_first_not_of(' ', at);
        if (at == std::string::npos) return 0;
        if (field < 3) at = r.bytes.find(' ', at);
    }
    return static_cast<pid_t>(std::atol(r.bytes.c_str() + at));
}

// The write end of the pipe that SIGCHLD wakes the reaper through, and the handler it
// replaced, which still runs (Qt's own, where it has one).
std::atomic<int> wake_fd{-1};
struct sigaction chained {};

void on_child_signal(int sig, siginfo_t* info, void* context)
{
    const int saved = errno;
    const char c = 0;
    if (const int fd = wake_fd.load(); fd >= 0) {
        const ssize_t n = ::write(fd, &c, 1);
        static_cast<void>(n);   // a full pipe has its wake-up already
    }
    errno = saved;
    if (chained.sa_flags & SA_SIGINFO) {
        if (chained.sa_sigaction) chained.sa_sigaction(sig, info, context);
    } else if (chained.sa_handler != SIG_DFL && chained.sa_handler != SIG_IGN) {
        chained.sa_handler(sig);
    }
}

}   // namespace

bool adopt_orphans()
{
    static const bool set = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    return set;
}

std::vector<pid_t> children_of(pid_t pid)
{
    return read_children(pid);
}

WaitedChild::WaitedChild(pid_t pid) : m_pid(pid)
{
    const std::lock_guard<std::mutex> lock(waited_lock);
    waited().push_back(pid);
}

WaitedChild::~WaitedChild()
{
    const std::lock_guard<std::mutex> lock(waited_lock);
    std::vector<pid_t>& w = waited();
    if (const auto at = std::find(w.begin(), w.end(), m_pid); at != w.end()) w.erase(at);
}

void end_descendants(pid_t root, const std::vector<pid_t>& before)
{
    const pid_t self = ::getpid();
    std::set<pid_t> seen;
    // Stopped, a process starts nothing more: looked at again until no new one comes.
    for (;;) {
        std::vector<pid_t> todo;
        if (root > 0) {
            ::kill(root, SIGSTOP);
            todo = read_children(root);
        }
        for (const pid_t c : read_children(self))
            if (c != root && !is_waited(c)
                && std::find(before.begin(), before.end(), c) == before.end())
                todo.push_back(c);
        for (const pid_t s : seen)
            for (const pid_t c : read_children(s)) todo.push_back(c);
        bool more = false;
        for (const pid_t p : todo) {
            if (p == root || !seen.insert(p).second) continue;
            ::kill(p, SIGSTOP);
            more = true;
        }
        if (!more) break;
    }
    for (const pid_t p : seen) ::kill(p, SIGKILL);
    if (root > 0) ::kill(root, SIGKILL);
    // Each comes to the program as its parent ends; one in an uninterruptible wait may
    // take longer, and is reaped as it ends by AdoptedReaper.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!seen.empty() && std::chrono::steady_clock::now() < until) {
        for (auto it = seen.begin(); it != seen.end();) {
            const pid_t r = ::waitpid(*it, nullptr, WNOHANG);
            const bool gone = r == *it || (r < 0 && errno == ECHILD && ::kill(*it, 0) != 0);
            it = gone ? seen.erase(it) : std::next(it);
        }
        if (!seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void reap_adopted()
{
    // A child in the program's own session is one it started, whose starter waits on it
    // (a library's helper, say); what it adopts made a session of its own, as the outside
    // assembler and a program started detached do, or descends from one.
    const pid_t own_session = ::getsid(0);
    for (const pid_t c : read_children(::getpid()))
        if (!is_waited(c) && session_of(c) != own_session) ::waitpid(c, nullptr, WNOHANG);
}

AdoptedReaper::AdoptedReaper(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wake_fd = fds[1];
    m_notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [fd = fds[0]] {
        char buffer[64];
        while (::read(fd, buffer, sizeof buffer) > 0) {}
        reap_adopted();
    });
    struct sigaction sa {};
    sa.sa_sigaction = on_child_signal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(SIGCHLD, &sa, &chained);
}

// The handler stays: a handler installed after it (Qt's) runs it in turn, and it then
// only hands the signal on.
AdoptedReaper::~AdoptedReaper()
{
    if (!m_notifier) return;
    const int read_fd = static_cast<int>(m_notifier->socket());
    delete m_notifier;
    ::close(wake_fd.exchange(-1));
    ::close(read_fd);
}

}   // namespace platform
