#pragma once

#include "platform/file_identity.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// The one walk of a path that every write and append of the program makes: part by
// part, each folder held open (O_PATH) and the next part looked up in it with links
// never followed by the kernel, so each name is resolved once. A link met on the way
// is read through its own handle and followed as the kernel would follow it, under
// the protected-symlinks rule (may_follow_link), whether or not the kernel's own rule
// is switched on. What is then made, changed, opened or removed is so within the last
// folder's handle: a folder or link swapped on the path since changes nothing. A
// command that goes on working in that folder keeps the handle (its save's walk's
// end) for its whole sequence.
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
    // Another handle of the same open folder or entry; an empty one when none can be had.
    FileHandle duplicate() const;
    // Gives the descriptor up, open, to the caller.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// What the walk does with the last part of the path.
enum class LastPart {
    follow,   // a link there is followed, as a Save follows the user's own link
    keep,     // a link there is what is reached: an output replaces it
    folder,   // the path names a folder, reached as every folder on the way
};

// A folder the walk looked a name up in: the folder by identity, and who could have
// changed what the walk found there.
struct WayFolder {
    std::filesystem::path shown;
    uid_t owner = 0;
    mode_t mode = 0;
    gid_t group = 0;
    FileId id;
    // Where it stands: the folder above and its name there; no name for a folder the
    // walk started in or went up to ("/", ".", "..").
    EntryId at;
};

// Where a walk ended.
struct WalkEnd {
    FileHandle folder;   // the folder that holds `name` (LastPart::folder: the folder)
    std::string name;    // the entry in it; empty for LastPart::folder
    // The path the walk reached, its links followed, for messages.
    std::filesystem::path shown;
    // What stands at `name` (lstat), when `exists`, and the entry itself, open (O_PATH)
    // while the walk's step lasts: what is opened there then is checked to be this entry.
    bool exists = false;
    struct stat entry {};
    FileHandle entry_handle;
    FileId entry_file;   // the entry's, from the same look as `entry`
    // The folder that holds the path's own last name, before a link there was followed
    // (the same folder as `folder` where it is no link; for LastPart::folder the folder
    // itself), with its path. A command's outputs beside a linked source go there.
    FileHandle named_folder;
    std::filesystem::path named_shown;
    // Every link the walk followed, in the folders on the way as well as at the name,
    // in the order met: the names a write at this path depends on.
    std::vector<PassedLink> links;
    // How many of them lead to the folder that holds the path's own last name: the links
    // on the way to every file beside it.
    std::size_t links_on_way = 0;
    // Every folder a name was looked up in, in the order met, and how many of them the
    // walk had met when it reached that folder.
    std::vector<WayFolder> way;
    std::size_t folders_on_way = 0;
};

// What stands at a walk's end (looked at through the walk's entry handle); an empty id
// where nothing stands there.
FileId file_id_of(const WalkEnd& at);

// The identity of `name` in the open folder `folder`; none when the folder cannot be
// looked at.
std::optional<EntryId> entry_id(const FileHandle& folder, const std::string& name);

// Whether two walks' ends (LastPart::keep or follow) are one entry, as a write at
// either would see it: their folders are one folder (whatever names or mounts led
// there) and the names are the same; or the entries are one that has no other name, as
// in a folder that takes names in any letter case. Another hard link to the file, in
// another folder or under another name, is another file: a write that renames a new
// file over one of them leaves the other its bytes. A name nothing stands at is the
// same only as itself, by the folder and the name. Both are looked at now.
bool one_entry(const WalkEnd& a, const WalkEnd& b);

// A file as a walk (LastPart::follow) reached it, kept beyond the walk: the entry by
// identity, the links followed and the folders passed on the way to it, and the file
// itself when one stood there, with its mode. Nothing of it is held open. What a window
// keeps of the way to its file: compared with the way now at a save, never taken alone
// for the file (is_that_file).
struct FileIdentity {
    EntryId at;
    std::vector<PassedLink> links;
    std::vector<WayFolder> folders;
    bool exists = false;
    FileId file;       // when `exists`
    mode_t mode = 0;   // when `exists`: its permission bits
};
// The identity of the entry a walk reached, and of what stood there then.
std::optional<FileIdentity> identity_of(const WalkEnd& at);

// Whether the names `a` and `b` stand for one file (one_entry), each walked as a write
// at it walks (walk_path, a link at the name not followed). A name whose walk fails (a
// folder on the way missing, a link that may not be followed) is no file a write
// could reach.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// A file a command wrote, held open from its write until the command's own later steps
// (the check of what it saved, the assembly of it, the load of the image) and its
// hand-over are done: while it is held its number is its own, on every file system,
// so what stands at its name then is compared with it by number (same_now). Copies share
// the one handle, closed with the last: nothing is held past the command.
class HeldFile {
public:
    HeldFile() = default;
    // Holds the file open as `fd` (any mode) by another descriptor of it; an empty one
    // when none can be had.
    static HeldFile of(int fd);
    explicit operator bool() const { return m_handle && *m_handle; }
    // The file as it is now.
    FileId id() const;
    // Whether `now`, a look taken now, is this file.
    bool is(const FileId& now) const { return *this && same_now(now, id()); }

private:
    std::shared_ptr<const FileHandle> m_handle;
};

// The folder a command reached: the end of its one walk (the walk of its save, or of its
// own first step), the folders held open, with the path that walk was made for as the
// command names it. A value: the save gives it to the command that asked for it, the
// command's plan carries it to its last step, and the windows that take what the command
// wrote read there; none keeps it beyond the command's hand-over. Copies share the one
// walk. Of the walk only the folders stay open: not the file it reached.
class ReachedFolder {
public:
    ReachedFolder() = default;
    // `written`: the file the walk was made for, as the command's write made it there.
    ReachedFolder(WalkEnd end, std::filesystem::path named, HeldFile written = {});
    explicit operator bool() const { return m_at != nullptr; }
    // Where the command's files go: the folder that holds the named path's own last
    // name (for a folder's walk, the folder).
    const FileHandle& folder() const { return m_at->end.named_folder; }
    // Its path as the command names it, for messages and for the names of its outputs.
    std::filesystem::path folder_path() const;
    // The walk's end: for a file's walk, the file itself, where a link at its name led.
    const WalkEnd& end() const { return m_at->end; }
    // The entry `name` as the command reached it: the file the walk was made for where
    // `name` is its last name (reached through a link there), else `name` in folder(),
    // a link at that name not followed. Its links are those the walk passed on the way
    // there. None when the folder cannot be held again.
    std::optional<WalkEnd> entry(const std::string& name) const;
    // Whether `name` is the last name of the file the walk was made for.
    bool is_walked_file(const std::string& name) const;
    // That file as the command wrote it (its save); none where the walk wrote nothing.
    const HeldFile& written() const { return m_at->written; }

private:
    struct At {
        WalkEnd end;
        std::filesystem::path named;
        HeldFile written;
    };
    std::shared_ptr<const At> m_at;
};

// A file a command wrote, for a later step of it (a load of the image it wrote): the
// folder it reached and the file written there (read_written reads it so).
struct WrittenAt {
    ReachedFolder at;
    HeldFile file;
};

// One walk of `path` (walk_path) as the folder a command reached; none, with the reason,
// where the walk fails.
ReachedFolder reach(const std::filesystem::path& path, LastPart last, std::string* why = nullptr);

// Walks `path` as the kernel resolves it: a relative path from the current folder, or
// from the open folder `from` when given (a command's folder, for a name beside its
// source). None, with the reason in `why`, when a link may not be followed (`refused`
// then set), a chain is longer than the system allows, a folder on the way is missing
// or no folder, or the last part is no name (a path ending in "/" or ".." for a file).
// With `way`, every folder a name was looked up in is put there, in the order met.
std::optional<WalkEnd> walk_path(const std::filesystem::path& path, LastPart last,
                                 std::string* why = nullptr, bool* refused = nullptr,
                                 const FileHandle* from = nullptr,
                                 std::vector<WayFolder>* way = nullptr);

// The entry `name` of the open folder `folder` as a walk that ended there reached it
// (LastPart::keep: a link at the name is what stands there), `shown` the folder's path
// for messages: for a command that works on in the folder its walk reached. None,
// with the reason in `why`, when the folder cannot be held again.
std::optional<WalkEnd> entry_in(const FileHandle& folder, const std::filesystem::path& shown,
                                const std::string& name, std::string* why = nullptr);

// The kernel's protected-symlinks rule: a link in a sticky, world-writable folder is
// followed only when its owner is the follower or the folder's owner. Elsewhere every
// link is followed.
bool may_follow_link(uid_t link_owner, uid_t folder_owner, mode_t folder_mode, uid_t follower);

// Makes the folder `folder` and the missing folders above it, each within the folder
// above as a walk reached it (never through a link the walk refuses), with `mode` under
// the umask. True when the folder is there; else false with the reason in `why`.
bool make_folders(const std::filesystem::path& folder, mode_t mode, std::string* why = nullptr);

// For tests: `hook` runs with the path walked each time a walk has reached its end,
// before anything is made or opened there. None: nothing runs.
void set_after_walk_hook(std::function<void(const std::filesystem::path&)> hook);

}   // namespace platform
