#pragma once

#include "platform/file_identity.h"
#include "platform/path_walk.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace platform {

// Writes bytes to a temporary file in the target's folder and renames it over
// the target once the data is written and the file closed without error. On
// any failure the temporary file is removed, the old file stays as it was and
// the value is false; `why`, when given, receives the reason for the user.
//
// Only regular files are written: a link (a chain of links too) is followed and
// the file it names is replaced (the link is kept) when that is a regular file or
// missing, in which case it is made; a target that is anything else (a device, a
// FIFO, a folder) is refused untouched.
//
// A file the user may not write (no write permission for them, or none for anyone,
// which holds for root too) is refused untouched: the rename would replace it,
// as a rename asks only the folder. So is a file the user may write but not
// replace: its folder may not be written (or is immutable, which holds for root
// too), or it is another user's file in a shared (sticky) folder.
//
// The new file keeps the old one's mode, and its owner and group where the user may
// set them (root always; another user keeps the group when it is one of theirs). A file
// of another user's that stays the user's gives it no mode: the new file gets the usual
// mode under the umask. It is a new file under the old name: another hard link to the
// old file keeps the old content.
//
// The path is walked once (walk_path): every link its resolution meets, a folder's on
// the way as well as the name's own, is followed only as the kernel's
// protected-symlinks rule follows one: in a shared (sticky, world-writable) folder
// only the user's own link or the folder owner's (may_follow_link); another user's is
// refused with the reason, whether or not the kernel's own rule is switched on. The
// temporary is made, given its mode, owner and group, and renamed within the handle of
// the folder the walk reached: a folder or link swapped on the path meanwhile cannot
// redirect the write.
//
// `written`, when given, receives the new file's size, time and mode, the file itself
// held open (it is the command's until the command lets it go), and the folder the walk
// reached, held open, for a command that goes on working where its save went.
//
// The temporary file is named "<name>.corvantis-save-XXXXXX", so a save killed
// half-way leaves a file a user can tell apart; the next save of the same file
// removes such leftovers. A name too long to take the mark gets the temporary
// ".corvantis-save-XXXXXX" instead: any name the file system takes is saved.
//
// The file written is held from before it took the target's name: what the name holds
// later is that file only while it is, by number, the file held (HeldFile::is).
struct WrittenFile {
    std::int64_t size = 0;
    std::int64_t modified_ms = 0;   // since the epoch
    mode_t mode = 0;                // its permission bits
    HeldFile file;
    ReachedFolder at;
};
bool write_file_safely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why = nullptr, WrittenFile* written = nullptr);
// The same for a window's own file as it holds it (`held`, as it last read or wrote it):
// written only where its way is the way it had then (way_now), else refused with the
// reason. Where the file there now is another user's that the user may not make theirs,
// the new file takes the mode `held` records, not that file's.
// `agreed`: the user agreed to write by the way `held` as it stood a moment ago (way_now
// found it changed); a folder on it no kept number tells apart is then taken as it was.
enum class WayAgreed { no, yes };
bool write_file_safely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why, WrittenFile* written, const FileIdentity& held,
                       WayAgreed agreed = WayAgreed::no);

// The way to a window's file now, against the way it had when the window last read or
// wrote it (`held`): every folder on it is the folder it was, and every place that held a
// link then holds that very link now (the same text at the same place, and, where its
// number tells, not one made again), and a place that held none holds none, whoever owns
// the links. Where not, the name may lead elsewhere: refused where someone other than the
// user or root could have made the change (a folder on the way to the place they may
// write, not sticky, or a link, folder or entry there of theirs); else changed, which the
// user may be asked about. A folder no kept number tells apart (no birth time, or numbers
// made anew) is taken as it was where only the user or root could have replaced it, and
// is a change asked about where another user could have. A path the walk cannot reach
// is kept: the write says why.
//
// What changed on the way: a link leads elsewhere (or stands where none stood); the link
// at a place was made again, with its text; the link that stood at a place is gone (a
// file holds the name); the folder at a place is another folder (another device, as
// under an unmounted file system, or another one put in its place).
enum class WayChange { leads_elsewhere, made_again, no_link, folder };
struct WayNow {
    enum class End { kept, changed, refused } end = End::kept;
    std::string why;               // changed, refused: the reason a write gives
    std::filesystem::path leads;   // changed, refused: where the name leads now
    bool exists = false;           // something stands there
    WayChange change = WayChange::leads_elsewhere;
    std::filesystem::path place;       // changed, refused: the place on the way that changed
    std::optional<FileIdentity> now;   // changed: the way as it stands, for a write agreed to
};
WayNow way_now(const std::filesystem::path& target, const FileIdentity& held);
// The same at the end of a walk already made (LastPart::follow), as its refusals and
// its write decide: the file the walk reached is written, nothing resolved again.
bool write_file_safely(const WalkEnd& at, std::string_view bytes, std::string* why = nullptr,
                       WrittenFile* written = nullptr);

// An output the program names itself (an assembly's listing, image, HEX file and OBJ
// copy, a compiled source, an outside assembler's kept outputs, an autosave copy),
// written as write_file_safely writes, but never through a link: a link at the name
// is replaced by the new file, whatever it leads to (links in the folders on the way
// are followed under the same rule as for write_file_safely). A regular file there
// keeps its mode, owner and group; what the writer refuses for write_file_safely it
// refuses here, another user's link in a shared folder included (which the rename
// could not replace).
bool write_output_file(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why = nullptr, WrittenFile* written = nullptr);
// The mode and group of a file the writer makes as its own (an autosave copy grants
// no more than its source): `mode`, and `group` where the user may set it; where it
// cannot be set (or there is none), the group's bits are dropped.
struct NewFileAccess {
    mode_t mode = 0600;
    std::optional<gid_t> group;
};
// An output named `name` in the open folder `folder` (a walk's end, the folder a command
// reached and keeps), written as write_output_file writes it within that folder, never
// resolved by name again. With `access` the new file is the writer's own with that mode
// and group whatever stood there. `shown` is the folder's path, for messages. `written`,
// when given, receives the new file's size, time and identity (not its folder).
bool write_output_in(const FileHandle& folder, const std::filesystem::path& shown,
                     const std::string& name, std::string_view bytes, std::string* why = nullptr,
                     const NewFileAccess* access = nullptr, WrittenFile* written = nullptr);
// The content of an output made while it is written (a listing, made row by row from
// the records it shows): it hands each piece to `put` in order and is false as soon as
// a put is (the write failed).
using OutputPieces = std::function<bool(const std::function<bool(std::string_view)>& put)>;
// The content of bytes already made, in one piece.
OutputPieces one_piece(std::string_view bytes);
// The same as write_output_in, the content written piece by piece.
bool write_output_in(const FileHandle& folder, const std::filesystem::path& shown,
                     const std::string& name, const OutputPieces& content,
                     std::string* why = nullptr, const NewFileAccess* access = nullptr,
                     WrittenFile* written = nullptr);

// Writes `bytes` as a new file at `target` as write_output_file does, in one walk, and
// leaves it open for what follows (a log's lines): the descriptor, or -1 with the
// reason. The caller closes it.
int open_new_output(const std::filesystem::path& target, std::string_view bytes,
                    std::string* why = nullptr);

// Removes what an earlier run left at the output `name` of the open folder `folder` (the
// folder a command reached): the user's own file or link there (a link goes, not what it
// leads to). Anything else at the name (a folder, a FIFO, a device, another user's file
// or link) is left, with the reason in `why`; so is one that cannot be removed.
enum class RemoveEnd { removed, absent, left };
RemoveEnd remove_output_in(const FileHandle& folder, const std::filesystem::path& shown,
                           const std::string& name, std::string* why = nullptr);

// Whether writing the output `output` (write_output_file: the entry at that name is
// replaced) changes what `held` names, each name walked as a write walks it
// (walk_path): the entry is, by identity (one_entry), `held` itself or a link its walk
// follows, at the name or in a folder on the way. Another hard link to the file at
// `output` is not changed by it: the rename leaves it its old bytes. A name whose walk
// is refused changes nothing.
bool output_replaces(const std::filesystem::path& output, const std::filesystem::path& held);
// The same for the output `name` in the open folder `folder` (the folder a command
// reached), which is not resolved by name again.
bool output_replaces(const FileHandle& folder, const std::string& name,
                     const std::filesystem::path& held);
// The same for two walks made now: `output` (LastPart::keep) and `held`
// (LastPart::follow).
bool output_replaces(const WalkEnd& output, const WalkEnd& held);
// The same for the output a walk reached now, and `held` walked now: which window holds
// an output is decided so, by the window's path as it leads now, never by an identity
// kept from before.
bool output_replaces(const WalkEnd& output, const std::filesystem::path& held);

// True for a file write_file_safely refuses untouched before it writes anything: one
// the user may not write, one (existing or not) its folder will not let it replace,
// or one reached only through a link that may not be followed. Saving under another
// name is what is left.
bool may_not_replace(const std::filesystem::path& path);

// Why write_file_safely would refuse to write at the end of its walk `at`
// (LastPart::follow) before it writes anything, in its words; empty where it writes there.
std::string write_refusal(const WalkEnd& at);
// Why write_output_file would refuse the output at the entry `at` (a walk's end,
// LastPart::keep) before it writes anything, in its words; empty where it writes there.
std::string output_refusal(const WalkEnd& at);

// What a write of the output `target` (write_output_file) meets, looked at as it walks,
// before anything is written.
struct OutputLook {
    // No entry at the name, the last name not followed (a link to a missing target is a
    // link), or no folder on the way to it: nothing there is replaced.
    bool nothing = false;
    // Why the write will refuse, in its words; empty where it writes.
    std::string refusal;
};
OutputLook look_at_output(const std::filesystem::path& target);
// Whether nothing stands at `path` (OutputLook::nothing): the one test of "gone".
bool nothing_at(const std::filesystem::path& path);
// The same for the entry `name` of the open folder `folder` (the folder a command
// reached), which is not resolved by name again.
bool nothing_in(const FileHandle& folder, const std::string& name);

// The file a chain of links ends at (the path itself when it is no link), whether
// it exists or not, as the walk reached it (walk_path). None, with the reason, when
// the chain is longer than the system allows, a link cannot be read or may not be
// followed (may_follow_link), at the name or in a folder on the way, or a folder on
// the way is missing.
std::optional<std::filesystem::path> link_target(const std::filesystem::path& path,
                                                 std::string* why = nullptr);

// The leftover-name test: "<name>.corvantis-save-" and six letters or digits.
bool is_save_temporary_of(std::string_view entry, std::string_view name);

}   // namespace platform
