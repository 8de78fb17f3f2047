#pragma once

#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace corvantis_test {

// While it lives, this thread has a mount namespace of its own, with "/" made private:
// what is mounted in it is seen by this thread (and the programs it starts) alone, and
// goes when the thread returns to the namespace it had. Only root can have one: entered()
// is false elsewhere, and why() says why, for a test to skip with. Several nest; each
// must end before the one it was entered from.
class ThreadMountNamespace {
public:
    ThreadMountNamespace()
    {
        if (::geteuid() != 0) {
            m_why = "only root can have a mount namespace of its own";
            return;
        }
        m_outside = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_outside < 0 || ::unshare(CLONE_NEWNS) != 0) {
            m_why = "no mount namespace of this thread's own";
            return;
        }
        m_entered = true;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            m_why = "\"/\" could not be made private in this thread's own mount namespace";
    }
    ~ThreadMountNamespace()
    {
        if (m_entered) ::setns(m_outside, CLONE_NEWNS);
        if (m_outside >= 0) ::close(m_outside);
    }
    ThreadMountNamespace(const ThreadMountNamespace&) = delete;
    ThreadMountNamespace& operator=(const ThreadMountNamespace&) = delete;

    bool entered() const { return m_entered && m_why.empty(); }
    const std::string& why() const { return m_why; }

private:
    int m_outside = -1;
    bool m_entered = false;
    std::string m_why;
};

}   // namespace corvantis_test
