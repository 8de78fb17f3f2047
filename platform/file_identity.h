#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// What a file, a link or a folder is over time, without holding it open: its device,
// its inode number and its birth time (statx, STATX_BTIME), which the kernel sets when
// the entry is made and no one can set after. A removed file's number goes to the next
// new file at once; its birth time does not. A link is known by the text it holds too:
// one made again within a clock tick can carry the old number and time, but leads where
// its text says. Compared only by is_that_file.
namespace platform {

class FileHandle;
struct WalkEnd;

struct FileId {
    std::uint64_t device = 0, inode = 0;
    std::int64_t born_s = 0;
    std::uint32_t born_ns = 0;
    bool born_known = false;   // the file system gave a birth time
    bool known = false;        // taken from a file: an empty id is no file's
    explicit operator bool() const { return known; }
};

// The file open as `fd` (any mode, O_PATH too, a link's own handle included); an empty
// id when it cannot be looked at.
FileId file_id_of(int fd);
// The entry `name` of the open folder `folder`, a link there not followed; an empty id
// when nothing can be looked at there.
FileId file_id_at(int folder, const std::string& name);

// The outcome of a comparison by identity.
class Sameness {
public:
    enum class Kind { other, same, cannot_tell };
    constexpr Sameness(Kind kind) : m_kind(kind) {}
    // Certainly the file: numbers and birth times agree.
    explicit operator bool() const { return m_kind == Kind::same; }
    // The numbers agree, but no birth time tells the file from a new one given its
    // number: never taken for the file over time.
    bool cannot_tell() const { return m_kind == Kind::cannot_tell; }
    // Not told apart: the same, or it cannot tell. Enough where both were looked at
    // at once, or while the caller holds the file open (its number is its own then).
    bool may_be() const { return m_kind != Kind::other; }

private:
    Kind m_kind;
};

// The one comparison by identity of the program: whether `now` (as a look at what stands
// somewhere now gives it) is the file `id` was taken from.
Sameness is_that_file(const FileId& now, const FileId& id);
// The same for a file known only by its device and inode now (a mapping of the library
// loaded): at best it cannot tell, unless the numbers differ.
Sameness is_that_file(std::uint64_t device, std::uint64_t inode, const FileId& id);

// An entry by identity: the folder that holds it (with its birth time: a folder removed
// and made again with its number is another folder), and its name there. Two paths with
// one EntryId name one entry, whatever links or mounts lead there.
struct EntryId {
    FileId folder;
    std::string name;
};
Sameness is_that_file(const EntryId& now, const EntryId& id);

// The identity of `name` in the open folder `folder`; none when the folder cannot be
// looked at.
std::optional<EntryId> entry_id(const FileHandle& folder, const std::string& name);

// A link a walk followed: where it stands, the link itself, the text it held, and its
// owner. A link is never changed in place: one with this identity and text leads where
// this one led.
struct PassedLink {
    EntryId at;
    FileId link;
    std::string text;
    uid_t owner = 0;
};
Sameness is_that_file(const PassedLink& now, const PassedLink& was);

// Whether two walks' ends (LastPart::keep or follow) are one entry, as a write at
// either would see it: their folders are one folder (whatever names or mounts led
// there) and the names are the same; or the entries are one that has no other name, as
// in a folder that takes names in any letter case. Another hard link to the file, in
// another folder or under another name, is another file: a write that renames a new
// file over one of them leaves the other its bytes. A name nothing stands at is the
// same only as itself, by the folder and the name. Both are looked at now.
bool one_entry(const WalkEnd& a, const WalkEnd& b);

// A file as a walk (LastPart::follow) reached it, kept beyond the walk: the entry by
// identity, the links followed on the way to it, and the file itself when one stood
// there. Nothing of it is held open: it is known by what a new file given one of its
// numbers cannot have. What a window keeps, compared with what a command writes: never
// by a path, which may lead elsewhere by then.
struct FileIdentity {
    EntryId at;
    std::vector<PassedLink> links;
    bool exists = false;
    FileId file;   // when `exists`
};
// The identity of the entry a walk reached, and of what stood there then.
std::optional<FileIdentity> identity_of(const WalkEnd& at);

// Whether the names `a` and `b` stand for one file (one_entry), each walked as a write
// at it walks (walk_path, a link at the name not followed). A name whose walk fails (a
// folder on the way missing, a link that may not be followed) is no file a write
// could reach.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// For tests: with `none`, every file system is taken to give no birth time, as some do
// (statx leaves STATX_BTIME out of what it gives).
void set_no_birth_times(bool none);

}   // namespace platform
