#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

// The one walk of a path that every write and append of the program makes: part by
// part, each folder held open (O_PATH) and the next part looked up in it with links
// never followed by the kernel, so each name is resolved once. A link met on the way
// is read through its own handle and followed as the kernel would follow it, under
// the protected-symlinks rule (may_follow_link), whether or not the kernel's own rule
// is switched on. What is then made, changed or opened is made within the last
// folder's handle: a folder or link swapped on the path since changes nothing.
namespace platform {

// How many links a chain may pass through, as the kernel's own limit.
inline constexpr int link_hops_max = 40;

// An open handle of a folder (or of a name looked up in one), closed with it.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// What the walk does with the last part of the path.
enum class LastPart {
    follow,   // a link there is followed, as a Save follows the user's own link
    keep,     // a link there is what is reached: an output replaces it
    folder,   // the path names a folder, reached as every folder on the way
};

// Where a walk ended.
struct WalkEnd {
    FileHandle folder;   // the folder that holds `name` (LastPart::folder: the folder)
    std::string name;    // the entry in it; empty for LastPart::folder
    // The path the walk reached, its links followed, for messages.
    std::filesystem::path shown;
    // What stands at `name` (lstat), when `exists`.
    bool exists = false;
    struct stat entry {};
};

// Walks `path` as the kernel resolves it. None, with the reason in `why`, when a link
// may not be followed (`refused` then set), a chain is longer than the system allows,
// a folder on the way is missing or no folder, or the last part is no name (a path
// ending in "/" or ".." for a file).
std::optional<WalkEnd> walk_path(const std::filesystem::path& path, LastPart last,
                                 std::string* why = nullptr, bool* refused = nullptr);

// The kernel's protected-symlinks rule: a link in a sticky, world-writable folder is
// followed only when its owner is the follower or the folder's owner. Elsewhere every
// link is followed.
bool may_follow_link(uid_t link_owner, uid_t folder_owner, mode_t folder_mode, uid_t follower);

// For tests: `hook` runs with the path walked each time a walk has reached its end,
// before anything is made or opened there. None: nothing runs.
void set_after_walk_hook(std::function<void(const std::filesystem::path&)> hook);

}   // namespace platform
