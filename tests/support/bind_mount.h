#pragma once

#include <filesystem>
#include <string>

#include <sys/mount.h>

namespace corvantis_test {

// `from` (a folder or a file) mounted again at `at`, which must exist, for the scope:
// one file reached by two names no link joins. Only root may mount: `mounted()` is
// false elsewhere, and a test then skips. Declare it after the folder that holds
// `at`, so that it is gone before that folder is removed.
class BindMount {
public:
    BindMount(const std::filesystem::path& from, const std::filesystem::path& at) : m_at(at)
    {
        m_mounted = ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount()
    {
        if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_at;
    bool m_mounted = false;
};

}   // namespace corvantis_test
