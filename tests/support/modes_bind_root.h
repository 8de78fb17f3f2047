#pragma once

#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvantis_test {

// While it lives, this thread meets files as their modes say, root too: the capabilities
// that pass over a file's mode and a folder's search bit are off its effective set (the
// permitted set keeps them, so they come back). A file of mode 0200 is then unreadable to
// its owner, as for any user. held() tells whether that took effect; a user who is not
// root is bound by the modes already.
class ModesBindRoot {
public:
    ModesBindRoot()
    {
        if (::geteuid() != 0) {
            m_held = true;
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_before) != 0) return;
        __user_cap_data_struct now[2];
        std::memcpy(now, m_before, sizeof now);
        now[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, now) == 0;
        m_held = m_dropped;
    }
    ~ModesBindRoot()
    {
        if (m_dropped) ::syscall(SYS_capset, &m_header, m_before);
    }
    ModesBindRoot(const ModesBindRoot&) = delete;
    ModesBindRoot& operator=(const ModesBindRoot&) = delete;

    bool held() const { return m_held; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[2]{};
    bool m_dropped = false;
    bool m_held = false;
};

}   // namespace corvantis_test
