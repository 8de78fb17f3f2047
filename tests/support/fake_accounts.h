#pragma once

#include "tests/support/thread_mount_namespace.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/mount.h>

namespace corvantis_test {

// While it lives, this thread sees /etc/passwd and /etc/group with the lines given added
// at their ends ("name:x:uid:gid:gecos:home:shell", "name:x:gid:member,member"): copies of
// the real files, each mounted over the real one in a mount namespace of the thread's own,
// so that the machine's accounts never change and no other program sees the copies. The
// system's lookups (getgrgid, getpwent) read them there, unless a caching daemon (nscd)
// answers them. Only root can make it: made() is false elsewhere, and why() says why, for
// a test to skip with.
class FakeAccounts {
public:
    FakeAccounts(const std::vector<std::string>& passwd_lines,
                 const std::vector<std::string>& group_lines)
    {
        if (!m_namespace.entered()) {
            m_why = m_namespace.why();
            return;
        }
        char folder[] = "/tmp/corvantis-accounts-XXXXXX";
        if (!::mkdtemp(folder)) {
            m_why = "no folder for the copies of the account files";
            return;
        }
        m_folder = folder;
        m_made = cover("/etc/passwd", passwd_lines) && cover("/etc/group", group_lines);
    }
    ~FakeAccounts()
    {
        // The copies' mounts go with the namespace; the copies themselves after.
        for (const std::filesystem::path& at : m_covered) ::umount2(at.c_str(), MNT_DETACH);
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    FakeAccounts(const FakeAccounts&) = delete;
    FakeAccounts& operator=(const FakeAccounts&) = delete;

    bool made() const { return m_made; }
    const std::string& why() const { return m_why; }

private:
    // Mounts a copy of `file` with `lines` added over it.
    bool cover(const std::filesystem::path& file, const std::vector<std::string>& lines)
    {
        std::ifstream in(file, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        if (!in && !in.eof()) {
            m_why = file.string() + " could not be read";
            return false;
        }
        if (!text.empty() && text.back() != '\n') text += '\n';
        for (const std::string& line : lines) text += line + '\n';
        const std::filesystem::path copy = m_folder / file.filename();
        {
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out.flush()) {
                m_why = "the copy " + copy.string() + " could not be written";
                return false;
            }
        }
        std::filesystem::permissions(copy, std::filesystem::perms(0644));
        if (::mount(copy.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_why = "the copy could not be mounted over " + file.string();
            return false;
        }
        m_covered.push_back(file);
        return true;
    }

    ThreadMountNamespace m_namespace;   // first made, last gone
    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_covered;
    bool m_made = false;
    std::string m_why;
};

}   // namespace corvantis_test
