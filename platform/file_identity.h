#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

// What a file, a link or a folder is, without holding it open: its device, its inode
// number and its birth time (statx, STATX_BTIME), which the kernel sets when the entry
// is made and no one can set after. A number says which file it is only while the file
// lives and only on a file system that keeps it: a removed file's number goes to the
// next new file at once; some file systems give no birth time (ext4 with 128-byte
// inodes, NFS 3), and some make a file's number anew when the kernel meets it again
// after dropping its cached inode (FAT, exFAT, FUSE). So two looks at one moment (or a
// look at a file held open meanwhile) compare numbers (same_now); over time a number
// kept from before may say "another", never prove "the same" alone (is_that_file).
// The one home of these comparisons.
namespace platform {

struct FileId {
    std::uint64_t device = 0, inode = 0;
    std::int64_t born_s = 0;
    std::uint32_t born_ns = 0;
    bool born_known = false;   // the file system gave a birth time
    // The file system keeps a file's number while the file lives (statfs: not FAT,
    // exFAT or FUSE, which make numbers anew).
    bool numbers_kept = true;
    bool known = false;   // taken from a file: an empty id is no file's
    explicit operator bool() const { return known; }
};

// The file open as `fd` (any mode, O_PATH too, a link's own handle included); an empty
// id when it cannot be looked at. `st`, when given, receives what stat() would say of it,
// from the same look.
FileId file_id_of(int fd, struct stat* st = nullptr);
// The entry `name` of the open folder `folder` (AT_FDCWD: the current folder), a link
// there not followed; an empty id when nothing can be looked at there.
FileId file_id_at(int folder, const std::string& name);
// The file `path` leads to, its links followed; an empty id when there is none.
FileId file_id_of_path(const std::string& path);

// Whether two looks taken at one moment, or a look now at a file held open meanwhile
// (its number is its own then, on every file system), are of one file: the numbers
// decide.
bool same_now(const FileId& a, const FileId& b);

// The outcome of a comparison over time.
class Sameness {
public:
    enum class Kind { other, same, cannot_tell };
    constexpr Sameness(Kind kind) : m_kind(kind) {}
    // Certainly the file: the file system keeps its numbers, and numbers and birth
    // times agree.
    explicit operator bool() const { return m_kind == Kind::same; }
    // Nothing kept tells: no birth time, or numbers made anew.
    bool cannot_tell() const { return m_kind == Kind::cannot_tell; }
    // Certainly another.
    bool other() const { return m_kind == Kind::other; }

private:
    Kind m_kind;
};

// Over time, nothing held meanwhile: whether `now` (a look at what stands somewhere now)
// is the file `was` was taken from. Another device is another file. Where the file
// system makes numbers anew no number tells (cannot tell); where it keeps them, another
// number is another file, and the same number is the file only where birth times agree
// (cannot tell without them).
Sameness is_that_file(const FileId& now, const FileId& was);

// An entry by identity: the folder that holds it (with its birth time: a folder removed
// and made again with its number is another folder), and its name there.
struct EntryId {
    FileId folder;
    std::string name;
};
bool same_now(const EntryId& a, const EntryId& b);
Sameness is_that_file(const EntryId& now, const EntryId& was);

// A link a walk followed: where it stands, the link itself, the text it held, and its
// owner. A link is never changed in place: one at that place with that text leads where
// this one led.
struct PassedLink {
    EntryId at;
    FileId link;
    std::string text;
    uid_t owner = 0;
    // The folder it stands in, by its place among the folders the walk met.
    std::size_t in_folder = 0;
};
// Over time: another text, or another place, is another link; else the link's own
// identity may say "another" (made again), where the file system can tell.
Sameness is_that_file(const PassedLink& now, const PassedLink& was);

// For tests: `seam` sees every id as it is made, and may change it: a file system
// without birth times, one that makes numbers anew, an entry made again within a clock
// tick with the old number. None: ids are as the system gives them.
void set_file_id_seam(std::function<void(FileId&)> seam);

}   // namespace platform
