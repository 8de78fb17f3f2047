#pragma once

#include <QObject>

#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// The processes the program starts, and what they leave behind. The program makes
// itself the subreaper of its children's processes: one whose parent ends comes to the
// program rather than to the system's first process, so that what a program the user
// named has started, even in a session of its own, can still be found and ended.
namespace platform {

// Makes the program the subreaper, once for its whole run; false where the system
// refuses it (what its children leave then goes to the system as before).
bool adopt_orphans();

// The processes whose parent is `pid`, read from /proc (none without it).
std::vector<pid_t> children_of(pid_t pid);

// A child a QProcess of the program waits on itself, for as long as this lives: the
// reaping of adopted processes leaves it to its QProcess.
class WaitedChild {
public:
    explicit WaitedChild(pid_t pid);
    ~WaitedChild();
    WaitedChild(const WaitedChild&) = delete;
    WaitedChild& operator=(const WaitedChild&) = delete;

private:
    pid_t m_pid;
};

// Ends every process descended from `root`, a child the caller waits on itself (not
// reaped here; it may have ended already), and every child the program adopted since
// `before` (its children then) was taken, with their descendants: each is stopped
// before its children are looked for, so none can start another unseen, then all are
// killed, and those that come to the program are reaped, waiting at most a second. A
// process of another user cannot be ended.
void end_descendants(pid_t root, const std::vector<pid_t>& before);

// Reaps every ended child of the program in a session other than its own (the
// processes it adopts) but those a WaitedChild names.
void reap_adopted();

// Reaps the adopted children as they end, for as long as it lives (one, in the
// program's main thread).
class AdoptedReaper : public QObject {
public:
    explicit AdoptedReaper(QObject* parent = nullptr);
    ~AdoptedReaper() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};

}   // namespace platform
