#pragma once

#include "tests/support/thread_mount_namespace.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvantis_test {

// The file systems a test may put its folders on, each for what it does to a file's
// identity.
enum class FileSystem {
    btrfs,                 // fstat numbers files by subvolume, not by the kernel's device
    ext4,                  // keeps numbers, gives birth times
    ext4_no_birth_times,   // 128-byte inodes: keeps numbers, no birth time
    exfat_fuse,            // exfat-fuse: a file's number is made anew when met again
    tmpfs,                 // nothing on disk: unmount() takes it away at once
};

// The name a test environment gives a file system by (the same as the enum's, with
// dashes), and back; none for an unknown name.
inline const char* file_system_name(FileSystem fs)
{
    switch (fs) {
    case FileSystem::btrfs: return "btrfs";
    case FileSystem::ext4: return "ext4";
    case FileSystem::ext4_no_birth_times: return "ext4-no-birth-times";
    case FileSystem::exfat_fuse: return "exfat-fuse";
    case FileSystem::tmpfs: return "tmpfs";
    }
    return "";
}
inline std::optional<FileSystem> file_system_named(const std::string& name)
{
    for (FileSystem fs : {FileSystem::btrfs, FileSystem::ext4, FileSystem::ext4_no_birth_times,
                          FileSystem::exfat_fuse, FileSystem::tmpfs})
        if (name == file_system_name(fs)) return fs;
    return std::nullopt;
}

namespace fs_image_detail {

// `tool` as found on PATH or in the system's own folders (where mkfs and losetup live,
// which a user's PATH may lack); empty when it is nowhere.
inline std::string find_tool(const std::string& tool)
{
    std::string folders = "/usr/sbin:/sbin:/usr/bin:/bin";
    if (const char* path = std::getenv("PATH")) folders = std::string(path) + ':' + folders;
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t to = folders.find(':', from);
        if (to == std::string::npos) to = folders.size();
        const std::string candidate = folders.substr(from, to - from) + '/' + tool;
        if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return {};
}

// Starts `argv` (its first the tool's full path), its output into `out` (a file),
// or nowhere; no shell reads any of it. The child is told to end (SIGTERM) when the
// thread that started it ends, so a daemon left running goes with a test that
// crashed: a FUSE daemon so told lets its file system go first, where one killed
// outright as the last of its namespace waits in the kernel for its own answer.
inline pid_t start(const std::vector<std::string>& argv, const std::string& out = {})
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    const int to =
        out.empty() ? null : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(null, 0);
    ::dup2(to < 0 ? null : to, 1);
    ::dup2(to < 0 ? null : to, 2);
    // Nothing else of the test's: a daemon holding one of its files would keep that
    // file's volume from unmounting.
    ::close_range(3, ~0U, 0);
    ::execv(args[0], args.data());
    ::_exit(127);
}

inline std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}   // namespace fs_image_detail

// While it lives, a fresh file system of the kind asked for, on a sparse image of its
// own (tmpfs: in memory), mounted in a mount namespace of the calling thread's own with
// "/" made private: nothing of it is seen outside, and the threads and processes this
// thread starts meanwhile see it too. With `point_tmpdir`, TMPDIR names it (so
// QTemporaryDir and TempFolder make their folders there) until it goes. Only root can
// make it, and only where the kernel and the tools can: made() is false elsewhere, and
// why() says what failed, for a test to skip with. `options` are added to the mount's
// own (for exfat-fuse, "umask=077" mounts it as a desktop mounts a stick: everything
// the mounting user's, nothing open to others).
class FsImage {
public:
    explicit FsImage(FileSystem kind, bool point_tmpdir = true, std::string options = {})
        : m_kind(kind), m_options(std::move(options))
    {
        make();
        if (made() && point_tmpdir) {
            if (const char* before = std::getenv("TMPDIR")) m_tmpdir = before;
            ::setenv("TMPDIR", m_mounted.c_str(), 1);
            m_tmpdir_pointed = true;
        }
    }
    ~FsImage()
    {
        if (m_tmpdir_pointed) {
            if (m_tmpdir) ::setenv("TMPDIR", m_tmpdir->c_str(), 1);
            else ::unsetenv("TMPDIR");
        }
        if (m_is_mounted) {
            // Libraries loaded from it stay mapped: it goes once they do.
            ::umount2(m_mounted.c_str(), MNT_DETACH);
            m_is_mounted = false;
        }
        end_daemon();
        // Where threads started meanwhile share this one's folders, the namespace ends
        // with the process.
        m_namespace.reset();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    FsImage(const FsImage&) = delete;
    FsImage& operator=(const FsImage&) = delete;

    bool made() const { return m_made; }
    const std::string& why() const { return m_why; }
    FileSystem kind() const { return m_kind; }
    // Where it is mounted: a folder open to everyone, sticky, as /tmp is (exFAT, which
    // keeps no owners and modes, gives everyone everything).
    const std::filesystem::path& path() const { return m_mounted; }

    // btrfs only: a subvolume at `at` (in path()), whose files fstat gives another device
    // number than those around it. False, with why(), where it could not be made.
    bool make_subvolume(const std::filesystem::path& at)
    {
        if (!made() || m_kind != FileSystem::btrfs) {
            m_why = "a subvolume needs a btrfs image";
            return false;
        }
        return run({"btrfs", "subvolume", "create", at.string()},
                   "btrfs could not make the subvolume " + at.string());
    }

    // Takes the file system away now, as a stick pulled out does (tmpfs: its files are
    // gone): path() is then an empty folder of the disk's. Fails (why() says so) while
    // anything holds a file there open, a window's current folder included.
    bool unmount()
    {
        if (!m_is_mounted) {
            m_why = "not mounted";
            return false;
        }
        if (::umount2(m_mounted.c_str(), 0) != 0) {
            m_why = "could not unmount " + m_mounted.string() + ": " + std::strerror(errno);
            return false;
        }
        m_is_mounted = false;
        end_daemon();
        m_why.clear();
        return true;
    }

private:
    void make()
    {
        if (::geteuid() != 0) {
            m_why = std::string("only root can mount an image (") + file_system_name(m_kind) + ")";
            return;
        }
        char folder[] = "/tmp/corvantis-fs-XXXXXX";
        if (!::mkdtemp(folder)) {
            m_why = "no folder for the image";
            return;
        }
        m_folder = folder;
        // Passable to every user, as the folders above /tmp's are: a test's other user
        // reaches the file system's folders open to them (the image itself stays 0600).
        ::chmod(folder, 0755);
        m_mounted = m_folder / "mounted";
        std::filesystem::create_directory(m_mounted);
        const std::string image = (m_folder / "image").string();
        if (m_kind != FileSystem::tmpfs) {
            // Sparse: only what is written takes room on the disk.
            const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const bool sized = fd >= 0 && ::ftruncate(fd, off_t{512} << 20) == 0;
            if (fd >= 0) ::close(fd);
            if (!sized) {
                m_why = "no room for an image in " + m_folder.string();
                return;
            }
        }
        switch (m_kind) {
        case FileSystem::btrfs:
            if (!run({"mkfs.btrfs", "-q", image}, "mkfs.btrfs could not make an image")) return;
            break;
        case FileSystem::ext4:
        case FileSystem::ext4_no_birth_times: {
            std::vector<std::string> argv = {"mkfs.ext4", "-q", "-F"};
            if (m_kind == FileSystem::ext4_no_birth_times) argv.insert(argv.end(), {"-I", "128"});
            // Its inode tables written now, so no kernel thread writes them meanwhile.
            argv.insert(argv.end(), {"-E", "lazy_itable_init=0,lazy_journal_init=0", image});
            if (!run(argv, "mkfs.ext4 could not make an image")) return;
            break;
        }
        case FileSystem::exfat_fuse:
            if (!run({"mkfs.exfat", image}, "mkfs.exfat could not make an image")) return;
            break;
        case FileSystem::tmpfs: break;
        }
        if (!m_namespace.emplace().entered()) {
            m_why = m_namespace->why();
            return;
        }
        // Each tool is started by this thread, so it mounts in this thread's namespace.
        switch (m_kind) {
        case FileSystem::btrfs:
        case FileSystem::ext4:
        case FileSystem::ext4_no_birth_times:
            // A loop device that goes when the file system is unmounted.
            if (!run({"mount", "-o", with_options("loop"), image, m_mounted.string()},
                     std::string("the ") + file_system_name(m_kind)
                         + " image could not be mounted (no loop device?)"))
                return;
            break;
        case FileSystem::exfat_fuse:
            if (!mount_exfat_fuse(image)) return;
            break;
        case FileSystem::tmpfs:
            if (::mount("tmpfs", m_mounted.c_str(), "tmpfs", 0, with_options("size=512M").c_str())
                != 0) {
                m_why = std::string("tmpfs could not be mounted: ") + std::strerror(errno);
                return;
            }
            break;
        }
        m_is_mounted = true;
        if (m_kind != FileSystem::exfat_fuse && ::chmod(m_mounted.c_str(), 01777) != 0) {
            m_why = "could not open " + m_mounted.string() + " to everyone";
            return;
        }
        if (!is_kind_mounted()) return;
        m_made = true;
    }

    // exfat-fuse reads a block device: the image is given a loop device, detached at
    // once so that it goes when the daemon lets it go. The daemon runs in the
    // foreground (-d, its talk into nothing) as this thread's child, so it ends with the
    // test however the test ends, and the namespace with it.
    bool mount_exfat_fuse(const std::string& image)
    {
        const std::string out = (m_folder / "losetup.out").string();
        if (!run({"losetup", "-f", "--show", image}, "losetup found no free loop device", out))
            return false;
        std::string loop = fs_image_detail::read_all(out);
        while (!loop.empty() && (loop.back() == '\n' || loop.back() == ' ')) loop.pop_back();
        const std::string daemon = fs_image_detail::find_tool("mount.exfat-fuse");
        if (daemon.empty()) {
            run({"losetup", "-d", loop}, "");
            m_why = "no mount.exfat-fuse (package exfat-fuse)";
            return false;
        }
        std::vector<std::string> argv = {daemon, "-d"};
        if (!m_options.empty()) argv.insert(argv.end(), {"-o", m_options});
        argv.insert(argv.end(), {loop, m_mounted.string()});
        m_daemon = fs_image_detail::start(argv);
        bool up = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_daemon > 0 && !up && std::chrono::steady_clock::now() < until) {
            struct statfs sf {};
            up = ::statfs(m_mounted.c_str(), &sf) == 0 && sf.f_type == fuse_magic;
            int status = 0;
            if (!up && ::waitpid(m_daemon, &status, WNOHANG) == m_daemon) m_daemon = -1;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Held by the daemon, the loop device is only marked to go when it is let go.
        run({"losetup", "-d", loop}, "");
        if (!up) {
            end_daemon();
            m_why = "exfat-fuse could not mount " + loop + " (no /dev/fuse?)";
        }
        return up;
    }

    // A mount's own options, and the test's after them.
    std::string with_options(const std::string& own) const
    {
        return m_options.empty() ? own : own + ',' + m_options;
    }

    // The file system now at path() is the kind asked for.
    bool is_kind_mounted()
    {
        struct statfs sf {};
        if (::statfs(m_mounted.c_str(), &sf) != 0) {
            m_why = "cannot look at " + m_mounted.string();
            return false;
        }
        long want = 0;
        switch (m_kind) {
        case FileSystem::btrfs: want = 0x9123683E; break;
        case FileSystem::ext4:
        case FileSystem::ext4_no_birth_times: want = 0xEF53; break;
        case FileSystem::exfat_fuse: want = fuse_magic; break;
        case FileSystem::tmpfs: want = 0x01021994; break;
        }
        if (static_cast<long>(sf.f_type) != want) {
            m_why = m_mounted.string() + " is not " + file_system_name(m_kind) + " once mounted";
            return false;
        }
        return true;
    }

    // Runs a tool to its end; false, with `failed` and what it wrote as why(), where it
    // is missing or fails. Its output goes into `out` where given.
    bool run(std::vector<std::string> argv, const std::string& failed, const std::string& out = {})
    {
        const std::string tool = argv[0];
        argv[0] = fs_image_detail::find_tool(tool);
        if (argv[0].empty()) {
            m_why = failed + ": no " + tool + " (scripts/setup installs it)";
            return false;
        }
        const std::string talk = out.empty() ? (m_folder / "tool.out").string() : out;
        const pid_t pid = fs_image_detail::start(argv, talk);
        int status = 0;
        while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
        m_why = failed + ": " + fs_image_detail::read_all(talk);
        return false;
    }

    // Waits for the FUSE daemon, which ends once its file system is unmounted; ends it
    // where it does not.
    void end_daemon()
    {
        if (m_daemon <= 0) return;
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(m_daemon, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::kill(m_daemon, 0) == 0 && ::waitpid(m_daemon, &status, WNOHANG) == 0) {
            ::kill(m_daemon, SIGKILL);
            ::waitpid(m_daemon, &status, 0);
        }
        m_daemon = -1;
    }

    static constexpr long fuse_magic = 0x65735546;

    FileSystem m_kind;
    std::string m_options;
    std::filesystem::path m_folder, m_mounted;
    bool m_made = false, m_is_mounted = false, m_tmpdir_pointed = false;
    std::optional<std::string> m_tmpdir;
    std::string m_why;
    std::optional<ThreadMountNamespace> m_namespace;
    pid_t m_daemon = -1;
};

// Has the kernel forget the inodes it keeps of files no one holds open (written to disk
// first), as it does under memory pressure: a file system that makes numbers anew
// (exFAT, FUSE without use_ino) gives each such file a new number when it is next met.
// Only root may; false, with `why`, elsewhere.
inline bool drop_cached_inodes(std::string* why = nullptr)
{
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "2" << std::flush;
    if (drop) return true;
    if (why) *why = "only root may drop the kernel's cached inodes";
    return false;
}

}   // namespace corvantis_test
