#include "platform/safe_file.h"

#include "platform/file_identity.h"
#include "platform/file_owners.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view temporary_mark = ".corvantis-save-";

// The umask can only be read by setting it. Done once while the program starts,
// before any other thread can make a file that would get every permission.
const mode_t startup_umask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();
constexpr std::size_t temporary_random = 6;   // as mkstemp's XXXXXX

bool write_all(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool fail(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
    return false;
}

std::string system_reason(int error)
{
    return std::strerror(error);
}

// Leftovers of earlier saves of this file that were killed before the rename
// (of any file whose name was too long for its own, when `name` is empty), in the
// folder a walk reached. The program runs once at a time, so no other save of ours
// can own them.
void remove_stale_temporaries(int folder, const std::string& name)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!is_save_temporary_of(e->d_name, name)) continue;
        struct stat st {};
        // Never a link or anything a user made in its place: only our own files.
        if (::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid())
            ::unlinkat(folder, e->d_name, 0);
    }
    ::closedir(dir);
}

bool read_only(const WalkEnd& at)
{
    // Root may write anything; a file with no write permission at all is still
    // one its owner meant to keep.
    return (at.entry.st_mode & 0222) == 0
           || ::faccessat(at.folder.fd(), at.name.c_str(), W_OK, AT_EACCESS) != 0;
}

// Why the rename that would replace the entry the walk reached is refused by its
// folder: the user may not write the folder, or it is a shared (sticky) folder and
// the file (or the link that stands there) is another user's. Empty when the folder
// takes it, or when it cannot be told (the write itself reports that).
std::string closed_folder_reason(const WalkEnd& at)
{
    // An immutable folder is refused to root as well.
    if (::faccessat(at.folder.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EPERM || errno == EROFS))
        return at.shown.string() + " is in a folder that may not be written; it was not written.";
    struct stat dir {};
    const uid_t me = ::geteuid();
    if (at.exists && me != 0 && ::fstat(at.folder.fd(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0
        && at.entry.st_uid != me && dir.st_uid != me)
        return at.shown.string() + " is another user's "
               + (S_ISLNK(at.entry.st_mode) ? "link" : "file")
               + " in a shared folder; it was not written.";
    return {};
}

// What the writer refuses at the entry a walk reached before it writes anything: it
// is no regular file or link, is read-only, or its folder will not let it be
// replaced. Empty when it may be written.
std::string refusal(const WalkEnd& at)
{
    if (at.exists && !S_ISREG(at.entry.st_mode) && !S_ISLNK(at.entry.st_mode))
        return at.shown.string() + " is not a regular file; it was not written.";
    if (at.exists && S_ISREG(at.entry.st_mode) && read_only(at))
        return at.shown.string() + " is read-only; it was not written.";
    return closed_folder_reason(at);
}

std::string random_letters()
{
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string out(temporary_random, ' ');
    for (char& c : out) c = letters[pick(random)];
    return out;
}

// A new file of the writer's own (0600) named `prefix` and six random letters or
// digits in `folder`, its name in `name`; -1 with errno set when none can be made.
int new_temporary(int folder, const std::string& prefix, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + random_letters();
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A temporary file beside the target: "<name>.corvantis-save-XXXXXX", or, for a name
// the file system takes but not with the mark added, ".corvantis-save-XXXXXX".
int make_temporary(const WalkEnd& at, std::string& name)
{
    remove_stale_temporaries(at.folder.fd(), at.name);
    const int fd = new_temporary(at.folder.fd(), at.name + std::string(temporary_mark), name);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
    remove_stale_temporaries(at.folder.fd(), {});
    return new_temporary(at.folder.fd(), std::string(temporary_mark), name);
}

// Whether the temporary `name` in `folder` is still `mine`, the file open as its
// descriptor: false, errno set, when another entry has taken the temporary's name.
bool temporary_is(int folder, const std::string& name, const FileId& mine)
{
    if (same_now(file_id_at(folder, name), mine)) return true;
    errno = EEXIST;
    return false;
}

// How the new file is made beside what it replaces.
struct Replacing {
    // The regular file that stands there, whose mode, owner and group the new one keeps
    // (its mode only while the new file is its owner's); none for a new file.
    const struct stat* old = nullptr;
    // The new file is the writer's own with this mode and group, whatever stood there.
    const NewFileAccess* access = nullptr;
    // The mode the user's own file last had, for one put where another user's stands.
    std::optional<mode_t> own_mode;
    // The new file is left open for more lines: its descriptor goes here.
    int* kept_open = nullptr;
};

// The mode of the new file that replaces `old`, given to the temporary `fd` with the old
// file's owner and group where the user may set them (root always, another user a group
// of theirs), set after them as a change of owner clears set-id bits. Another user's
// file that stays the user's gives it no mode: the user's own file's last mode, else the
// usual mode under the umask, as a new file gets.
void take_access(int fd, const Replacing& how)
{
    const mode_t usual = 0666 & ~startup_umask;
    if (how.access) {
        const bool grouped =
            how.access->group && ::fchown(fd, static_cast<uid_t>(-1), *how.access->group) == 0;
        ::fchmod(fd, how.access->mode & (grouped ? 07777 : 07707));
        return;
    }
    if (!how.old) {
        ::fchmod(fd, usual);
        return;
    }
    const struct stat& old = *how.old;
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!owned) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    if (owned || old.st_uid == ::geteuid()) ::fchmod(fd, old.st_mode & 07777);
    else ::fchmod(fd, how.own_mode ? *how.own_mode & 0777 : usual);
}

// Replaces the entry the walk reached with a new file of `content`, once the refusals
// are passed, within the folder's handle.
bool replace_file(const WalkEnd& at, const OutputPieces& content, std::string* why,
                  WrittenFile* written, const Replacing& how = {})
{
    std::string name;
    const int fd = make_temporary(at, name);
    if (fd < 0) return fail(why, at.shown.string() + ": " + system_reason(errno));
    // The temporary is 0600 and the saver's until it takes its access.
    take_access(fd, how);
    // No fsync: the write and close errors are what a full or failing disk
    // reports, and waiting for the disk on every save would be felt.
    const bool done = content([fd](std::string_view piece) { return write_all(fd, piece); });
    int error = done ? 0 : (errno != 0 ? errno : EIO);
    struct stat now {};
    const FileId mine = done ? file_id_of(fd, &now) : FileId{};
    if (mine && written) {
        written->size = static_cast<std::int64_t>(now.st_size);
        written->modified_ms =
            static_cast<std::int64_t>(now.st_mtim.tv_sec) * 1000 + now.st_mtim.tv_nsec / 1000000;
        written->mode = now.st_mode & 07777;
        // Held from before it takes the name: what the name holds later is compared with
        // it while the command holds it.
        written->file = HeldFile::of(fd);
    }
    const bool ours = !done || temporary_is(at.folder.fd(), name, mine);
    if (!ours) error = errno != 0 ? errno : EIO;
    if (done && written && !written->file) error = errno != 0 ? errno : EIO;
    const bool whole = done && ours && (!written || written->file);
    // A file kept open for more lines is closed by its caller, who sees its errors.
    const bool closed = how.kept_open ? true : ::close(fd) == 0;
    if (whole && !closed) error = errno;
    if (whole && closed) {
        if (::renameat(at.folder.fd(), name.c_str(), at.folder.fd(), at.name.c_str()) == 0) {
            if (how.kept_open) *how.kept_open = fd;
            return true;
        }
        error = errno;
    }
    if (how.kept_open) ::close(fd);
    if (written) written->file = {};
    // A temporary name another entry took meanwhile is not ours to remove.
    if (ours) ::unlinkat(at.folder.fd(), name.c_str(), 0);
    return fail(why, at.shown.string() + ": " + system_reason(error));
}

// What an output may take the place of: nothing, or what an earlier run of the user's
// can have left there (their own file or link). Else the end of the reason: "it is not a
// regular file." or "it is another user's file." (or link).
std::string foreign_output(const struct stat& st)
{
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return "it is not a regular file.";
    if (st.st_uid != ::geteuid())
        return std::string("it is another user's ") + (S_ISLNK(st.st_mode) ? "link." : "file.");
    return {};
}

// An output written into the entry a walk reached (LastPart::keep): a link there is
// replaced, never followed, and the new file made afresh. What the stale-output removal
// leaves (another user's file or link) the write leaves too.
bool write_output_at(const WalkEnd& at, const OutputPieces& content, std::string* why,
                     WrittenFile* written, const NewFileAccess* access, int* kept_open = nullptr)
{
    if (std::string no = output_refusal(at); !no.empty()) return fail(why, std::move(no));
    const bool regular = at.exists && S_ISREG(at.entry.st_mode);
    return replace_file(at, content, why, written,
                        {regular ? &at.entry : nullptr, access, std::nullopt, kept_open});
}

// One step of a walk, in the order met: a folder it entered (or started in), or a link
// it followed.
struct WayStep {
    const WayFolder* folder = nullptr;
    const PassedLink* link = nullptr;
};

std::vector<WayStep> steps_of(const std::vector<WayFolder>& folders,
                              const std::vector<PassedLink>& links)
{
    std::vector<WayStep> steps;
    std::size_t l = 0;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        steps.push_back({&folders[f], nullptr});
        for (; l < links.size() && links[l].in_folder <= f; ++l)
            steps.push_back({nullptr, &links[l]});
    }
    for (; l < links.size(); ++l) steps.push_back({nullptr, &links[l]});
    return steps;
}

// The first place on the way where what stands now is not what stood there when the
// window last read or wrote its file, as two walks met it.
struct ChangedPlace {
    WayChange change = WayChange::leads_elsewhere;
    // The folder the place stands in, by its place among the folders of the walk now;
    // none for the folder a walk starts in.
    std::optional<std::size_t> in_folder;
    std::filesystem::path shown;   // the place, for messages
    std::vector<uid_t> owners;     // of the links or folders that stood there, then and now
    bool certain = true;           // else nothing kept could tell whether it changed
};

// Where the step stands (its folder's place on the way) and its path, for messages.
void place_of(const WayStep& step, const std::vector<WayFolder>& folders, ChangedPlace& place)
{
    if (step.link) {
        place.in_folder = step.link->in_folder;
        place.shown = step.link->in_folder < folders.size()
                          ? folders[step.link->in_folder].shown / step.link->at.name
                          : std::filesystem::path(step.link->at.name);
        return;
    }
    const auto index = static_cast<std::size_t>(step.folder - folders.data());
    if (!step.folder->at.name.empty() && index > 0) place.in_folder = index - 1;
    place.shown = step.folder->shown;
}

// Whether the steps `now` and `then` stand for the same thing: always, certainly not, or
// (a folder no kept number tells apart) maybe.
Sameness same_step(const WayStep& now, const WayStep& then)
{
    using Kind = Sameness::Kind;
    if (!now.folder != !then.folder) return Kind::other;
    if (now.link) {
        // A link at its place with the text it had leads where it led, whether or not
        // its own number tells it from one made again.
        const Sameness link = is_that_file(*now.link, *then.link);
        return link.cannot_tell() ? Kind::same : link;
    }
    if (now.folder->at.name != then.folder->at.name) return Kind::other;
    return is_that_file(now.folder->id, then.folder->id);
}

// The change at the first step that differs, of the walk now (`steps`, its folders
// `folders`) against the way held (`was`, its folders `was_folders`), at index `i`.
ChangedPlace change_at(const std::vector<WayStep>& steps, const std::vector<WayFolder>& folders,
                       const std::vector<WayStep>& was, const std::vector<WayFolder>& was_folders,
                       std::size_t i, bool certain)
{
    ChangedPlace place;
    place.certain = certain;
    const WayStep* now = i < steps.size() ? &steps[i] : nullptr;
    const WayStep* then = i < was.size() ? &was[i] : nullptr;
    if (now) place_of(*now, folders, place);
    else if (then) place_of(*then, was_folders, place);
    for (const WayStep* s : {now, then}) {
        if (!s) continue;
        place.owners.push_back(s->link ? s->link->owner : s->folder->owner);
    }
    if (now && then && now->folder && then->folder) place.change = WayChange::folder;
    else if (now && then && now->link && then->link && now->link->text == then->link->text)
        place.change = WayChange::made_again;
    else if (!now && then && then->link) place.change = WayChange::no_link;
    return place;
}

// Whether a folder on the way up to `bound` (not counting it) is another user's, or one
// they may write, not sticky (in a sticky folder only an entry's owner may change it).
bool open_to_others(const std::vector<WayFolder>& way, std::size_t bound)
{
    for (std::size_t k = 0; k < std::min(bound, way.size()); ++k) {
        const WayFolder& f = way[k];
        if (!is_own(f.owner)) return true;
        if ((f.mode & S_ISVTX) == 0 && others_who_may_write(f.mode, f.group)) return true;
    }
    return false;
}

// Whether someone other than the user or root could have put a folder of theirs in the
// place of the user's own folder `was` at `place` (a folder no kept number tells apart): a
// folder on the way to it is open to them. Another user's folder put in the place of
// another folder of theirs gives them nothing they did not have.
bool another_could_replace(const std::vector<WayFolder>& way, const ChangedPlace& place,
                           const WayFolder& was)
{
    return is_own(was.owner) && open_to_others(way, place.in_folder ? *place.in_folder + 1 : 1);
}

// Whether someone other than the user or root could have made the change at `place`,
// as the walk `at` met the folders on its way: a link or folder that stood there then or
// stands there now is theirs, or a folder on the way to the place (the one entered from
// it too) is theirs or one they may write, not sticky (in a sticky folder only an
// entry's owner may change it), or the entry at the file's own name now is theirs where
// that is the place.
bool another_could_change(const WalkEnd& at, const ChangedPlace& place)
{
    const std::vector<WayFolder>& way = at.way;
    const std::size_t bound = place.in_folder ? *place.in_folder + 2 : 1;
    if (open_to_others(way, bound)) return true;
    if (!std::all_of(place.owners.begin(), place.owners.end(), is_own)) return true;
    const bool at_name =
        place.in_folder && *place.in_folder + 1 == way.size() && place.shown.filename() == at.name;
    return at_name && at.exists && !is_own(at.entry.st_uid);
}

// The first place where the way the walk `at` made differs from the way held, in the
// order met; none where every folder and link is as it was. A folder no kept number
// tells apart is taken as it was where only the user or root could have put another in
// the place of the user's own (or `agreed`: the user agreed to the way as it stood a
// moment ago).
std::optional<ChangedPlace> changed_place(const WalkEnd& at, const FileIdentity& held, bool agreed)
{
    const std::vector<WayStep> now = steps_of(at.way, at.links);
    const std::vector<WayStep> was = steps_of(held.folders, held.links);
    const std::size_t n = std::min(now.size(), was.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Sameness same = same_step(now[i], was[i]);
        if (same) continue;
        ChangedPlace place = change_at(now, at.way, was, held.folders, i, same.other());
        if (same.other()) return place;
        if (!agreed && another_could_replace(at.way, place, *was[i].folder)) return place;
    }
    if (now.size() == was.size()) return std::nullopt;
    return change_at(now, at.way, was, held.folders, n, true);
}

// The way to a window's file judged at the walk `at` against the way it had (`held`).
WayNow judged(const std::filesystem::path& target, const WalkEnd& at, const FileIdentity& held,
              bool agreed)
{
    WayNow now;
    const std::optional<ChangedPlace> place = changed_place(at, held, agreed);
    if (!place) return now;
    now.leads = at.shown;
    now.exists = at.exists;
    now.change = place->change;
    now.place = place->shown;
    if (place->certain && another_could_change(at, *place)) {
        now.end = WayNow::End::refused;
        now.why = target.string() + " now leads to " + at.shown.string()
                  + ": what stands at " + place->shown.string()
                  + " on its way is not what stood there when this window last read or wrote "
                    "the file, and another user could have changed it; it was not written.";
        return now;
    }
    now.end = WayNow::End::changed;
    now.now = identity_of(at);
    now.why = target.string() + " now leads to " + at.shown.string()
              + ", not the way it led when this window last read or wrote the file; it was "
                "not written.";
    return now;
}

// write_file_safely at the walk's end `at`; with `own_mode`, the mode for a file put
// where another user's stands.
bool write_reached(const WalkEnd& at, std::string_view bytes, std::string* why,
                   WrittenFile* written, std::optional<mode_t> own_mode = std::nullopt)
{
    if (std::string no = refusal(at); !no.empty()) return fail(why, std::move(no));
    Replacing how;
    how.old = at.exists ? &at.entry : nullptr;
    how.own_mode = own_mode;
    return replace_file(at, one_piece(bytes), why, written, how);
}

// write_file_safely at `target`, walked once; with `held`, refused where the way to it
// is not the way it had.
bool write_walked(const std::filesystem::path& target, std::string_view bytes, std::string* why,
                  WrittenFile* written, const FileIdentity* held, bool agreed)
{
    std::optional<WalkEnd> at = walk_path(target, LastPart::follow, why);
    if (!at) return false;
    if (held) {
        WayNow now = judged(target, *at, *held, agreed);
        if (now.end != WayNow::End::kept) return fail(why, std::move(now.why));
    }
    std::optional<mode_t> own_mode;
    if (held && held->exists) own_mode = held->mode;
    if (!write_reached(*at, bytes, why, written, own_mode)) return false;
    if (written) written->at = ReachedFolder(std::move(*at), target, written->file);
    return true;
}

}   // namespace

bool output_replaces(const WalkEnd& output, const WalkEnd& held)
{
    if (one_entry(output, held)) return true;
    // Both walked now: their numbers are their own.
    const std::optional<EntryId> id = entry_id(output.folder, output.name);
    const FileId entry = file_id_of(output);
    const bool one_name = output.exists && output.entry.st_nlink == 1;
    for (const PassedLink& link : held.links) {
        if (id && same_now(*id, link.at)) return true;
        // The link under a name in other letters.
        if (one_name && same_now(entry, link.link)) return true;
    }
    return false;
}

WayNow way_now(const std::filesystem::path& target, const FileIdentity& held)
{
    const std::optional<WalkEnd> at = walk_path(target, LastPart::follow);
    return at ? judged(target, *at, held, false) : WayNow{};
}

std::string write_refusal(const WalkEnd& at)
{
    return refusal(at);
}

std::string output_refusal(const WalkEnd& at)
{
    if (std::string no = refusal(at); !no.empty()) return no;
    if (std::string other = at.exists ? foreign_output(at.entry) : std::string(); !other.empty())
        return at.shown.string() + " was not replaced: " + other;
    return {};
}

OutputLook look_at_output(const std::filesystem::path& target)
{
    OutputLook look;
    bool refused = false;
    const std::optional<WalkEnd> at = walk_path(target, LastPart::keep, &look.refusal, &refused);
    if (!at) {
        // A folder on the way gone takes the name with it.
        look.nothing = !refused && errno == ENOENT;
        return look;
    }
    look.nothing = !at->exists;
    look.refusal = output_refusal(*at);
    return look;
}

bool nothing_at(const std::filesystem::path& path)
{
    return look_at_output(path).nothing;
}

bool nothing_in(const FileHandle& folder, const std::string& name)
{
    const std::optional<WalkEnd> at = entry_in(folder, {}, name);
    return at && !at->exists;
}

bool may_not_replace(const std::filesystem::path& target)
{
    bool refused = false;
    const std::optional<WalkEnd> at = walk_path(target, LastPart::follow, nullptr, &refused);
    if (!at) return refused;
    if (at->exists && !S_ISREG(at->entry.st_mode)) return false;
    return (at->exists && read_only(*at)) || !closed_folder_reason(*at).empty();
}

std::optional<std::filesystem::path> link_target(const std::filesystem::path& path,
                                                 std::string* why)
{
    std::optional<WalkEnd> at = walk_path(path, LastPart::follow, why);
    if (!at) return std::nullopt;
    return std::move(at->shown);
}

bool output_replaces(const WalkEnd& output, const std::filesystem::path& held)
{
    std::optional<WalkEnd> h = walk_path(held, LastPart::follow);
    // A name the system cannot reach as written ("sub/../p.doc" without sub) is the
    // file its plain form names.
    if (!h && held.lexically_normal() != held)
        h = walk_path(held.lexically_normal(), LastPart::follow);
    return h && output_replaces(output, *h);
}

bool output_replaces(const std::filesystem::path& output, const std::filesystem::path& held)
{
    const std::optional<WalkEnd> at = walk_path(output, LastPart::keep);
    return at && output_replaces(*at, held);
}

bool output_replaces(const FileHandle& folder, const std::string& name,
                     const std::filesystem::path& held)
{
    const std::optional<WalkEnd> at = entry_in(folder, {}, name);
    return at && output_replaces(*at, held);
}

bool is_save_temporary_of(std::string_view entry, std::string_view name)
{
    if (entry.size() != name.size() + temporary_mark.size() + temporary_random) return false;
    if (entry.substr(0, name.size()) != name) return false;
    if (entry.substr(name.size(), temporary_mark.size()) != temporary_mark) return false;
    for (const char c : entry.substr(name.size() + temporary_mark.size())) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) return false;
    }
    return true;
}

bool write_file_safely(const WalkEnd& at, std::string_view bytes, std::string* why,
                       WrittenFile* written)
{
    return write_reached(at, bytes, why, written);
}

bool write_file_safely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why, WrittenFile* written)
{
    return write_walked(target, bytes, why, written, nullptr, false);
}

bool write_file_safely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why, WrittenFile* written, const FileIdentity& held,
                       WayAgreed agreed)
{
    return write_walked(target, bytes, why, written, &held, agreed == WayAgreed::yes);
}

bool write_output_file(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why, WrittenFile* written)
{
    std::optional<WalkEnd> at = walk_path(target, LastPart::keep, why);
    if (!at || !write_output_at(*at, one_piece(bytes), why, written, nullptr)) return false;
    if (written) written->at = ReachedFolder(std::move(*at), target, written->file);
    return true;
}

OutputPieces one_piece(std::string_view bytes)
{
    return [bytes](const std::function<bool(std::string_view)>& put) { return put(bytes); };
}

bool write_output_in(const FileHandle& folder, const std::filesystem::path& shown,
                     const std::string& name, std::string_view bytes, std::string* why,
                     const NewFileAccess* access, WrittenFile* written)
{
    return write_output_in(folder, shown, name, one_piece(bytes), why, access, written);
}

bool write_output_in(const FileHandle& folder, const std::filesystem::path& shown,
                     const std::string& name, const OutputPieces& content, std::string* why,
                     const NewFileAccess* access, WrittenFile* written)
{
    const std::optional<WalkEnd> at = entry_in(folder, shown, name, why);
    return at && write_output_at(*at, content, why, written, access);
}

int open_new_output(const std::filesystem::path& target, std::string_view bytes, std::string* why)
{
    const std::optional<WalkEnd> at = walk_path(target, LastPart::keep, why);
    int fd = -1;
    if (!at || !write_output_at(*at, one_piece(bytes), why, nullptr, nullptr, &fd)) return -1;
    return fd;
}

RemoveEnd remove_output_in(const FileHandle& folder, const std::filesystem::path& shown,
                           const std::string& name, std::string* why)
{
    struct stat st {};
    const std::filesystem::path path = shown / name;
    if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return RemoveEnd::absent;
        fail(why, "The file " + path.string() + " was not removed: " + system_reason(errno));
        return RemoveEnd::left;
    }
    // Only what an earlier run of the user's can have left: their own file, or their
    // own link at the name (the link goes, not what it leads to).
    if (std::string other = foreign_output(st); !other.empty()) {
        fail(why, "The file " + path.string() + " was not removed: " + other);
        return RemoveEnd::left;
    }
    if (::unlinkat(folder.fd(), name.c_str(), 0) == 0 || errno == ENOENT) return RemoveEnd::removed;
    fail(why, "The file " + path.string() + " was not removed: " + system_reason(errno));
    return RemoveEnd::left;
}

}   // namespace platform
