#pragma once

#include <string>
#include <vector>

#include <grp.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvantis_test {

// While it lives, the calling thread acts as `user` of the group `group` (no other
// groups): the kernel checks each thread's own ids, so what this thread makes is the
// user's and what it may open is what the user may, and geteuid() gives `user` here
// while the process's other threads stay root. A window's code run on this thread is
// the user's program. The real and saved ids stay root's, so the thread is root again
// when it goes. Made by the system calls themselves: the C library's setresuid would
// change every thread. Only root can make it: acting() is false elsewhere, and why()
// says why, for a test to skip with.
class ThreadActsAs {
public:
    ThreadActsAs(uid_t user, gid_t group)
    {
        if (::geteuid() != 0) {
            m_why = "only root may act as another user";
            return;
        }
        m_root = true;
        m_group = ::getegid();
        m_groups.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
        if (!m_groups.empty()
            && ::getgroups(static_cast<int>(m_groups.size()), m_groups.data()) < 0)
            m_groups.clear();
        m_acting = ::syscall(SYS_setgroups, 0, nullptr) == 0
                   && ::syscall(SYS_setresgid, -1, group, -1) == 0
                   && ::syscall(SYS_setresuid, -1, user, -1) == 0;
        if (!m_acting) {
            m_why = "this thread could not act as user " + std::to_string(user);
            back_to_root();
        }
    }
    ~ThreadActsAs() { back_to_root(); }
    ThreadActsAs(const ThreadActsAs&) = delete;
    ThreadActsAs& operator=(const ThreadActsAs&) = delete;

    bool acting() const { return m_acting; }
    const std::string& why() const { return m_why; }

private:
    void back_to_root()
    {
        if (!m_root) return;
        ::syscall(SYS_setresuid, -1, 0, -1);
        ::syscall(SYS_setresgid, -1, m_group, -1);
        ::syscall(SYS_setgroups, m_groups.size(), m_groups.data());
    }

    gid_t m_group = 0;
    std::vector<gid_t> m_groups;
    bool m_root = false, m_acting = false;
    std::string m_why;
};

}   // namespace corvantis_test
