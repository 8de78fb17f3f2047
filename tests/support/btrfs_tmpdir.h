#pragma once

#include "tests/support/thread_mount_namespace.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

namespace corvantis_test {

// While it lives, the temporary folders this thread makes are on btrfs, whose files
// fstat numbers by subvolume while the kernel's maps give the file system's own device:
// a fresh image (sparse), mounted by loop in a mount namespace of this thread's own
// with "/" made private, so nothing of it is seen outside, and TMPDIR pointed there.
// Only root can make it, and only where btrfs and mkfs.btrfs are there: made() is
// false elsewhere, and why() says what failed, for a test to skip with.
class BtrfsTmpdir {
public:
    BtrfsTmpdir()
    {
        if (::geteuid() != 0) {
            m_why = "only root can mount a btrfs image";
            return;
        }
        char folder[] = "/tmp/corvantis-btrfs-XXXXXX";
        if (!::mkdtemp(folder)) {
            m_why = "no folder for the image";
            return;
        }
        m_folder = folder;
        const std::filesystem::path image = m_folder / "image", at = m_folder / "mounted";
        std::filesystem::create_directory(at);
        const std::string make = "truncate -s 256M '" + image.string() + "' && mkfs.btrfs -q '"
                                 + image.string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            m_why = "mkfs.btrfs could not make an image (package btrfs-progs)";
            return;
        }
        if (!m_namespace.emplace().entered()) {
            m_why = m_namespace->why();
            return;
        }
        // Forked by this thread, the mount is made in its namespace.
        const std::string mount = "mount -o loop '" + image.string() + "' '" + at.string() + "'";
        if (std::system(mount.c_str()) != 0) {
            m_why = "the btrfs image could not be mounted (no loop device, or no btrfs)";
            return;
        }
        m_mounted = at;
        if (const char* before = std::getenv("TMPDIR")) m_tmpdir = before;
        ::setenv("TMPDIR", at.c_str(), 1);
    }
    ~BtrfsTmpdir()
    {
        if (m_mounted) {
            if (m_tmpdir) ::setenv("TMPDIR", m_tmpdir->c_str(), 1);
            else ::unsetenv("TMPDIR");
            // Libraries loaded from it stay mapped: it goes once they do.
            ::umount2(m_mounted->c_str(), MNT_DETACH);
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    BtrfsTmpdir(const BtrfsTmpdir&) = delete;
    BtrfsTmpdir& operator=(const BtrfsTmpdir&) = delete;

    bool made() const { return m_mounted.has_value(); }
    const std::string& why() const { return m_why; }

private:
    std::optional<ThreadMountNamespace> m_namespace;   // left last, once all else is gone
    std::filesystem::path m_folder;
    std::optional<std::filesystem::path> m_mounted;
    std::optional<std::string> m_tmpdir;
    std::string m_why;
};

}   // namespace corvantis_test
