#include "platform/safe_file.h"

#include "platform/file_identity.h"

#include <cerrno>
#include <cstring>
#include <optional>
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
constexpr std::size_t temporary_random = 6;   // mkstemp's XXXXXX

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

// How many links a chain may pass through, as the kernel's own limit.
constexpr int link_hops_max = 40;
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
// (of any file whose name was too long for its own, when `name` is empty). The
// program runs once at a time, so no other save of ours can own them.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!is_save_temporary_of(e->d_name, name)) continue;
        const std::filesystem::path p = folder / e->d_name;
        struct stat st {};
        // Never a link or anything a user made in its place: only our own files.
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(p.c_str());
    }
    ::closedir(dir);
}

bool read_only(const std::filesystem::path& path, const struct stat& st)
{
    // Root may write anything; a file with no write permission at all is still
    // one its owner meant to keep.
    return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Why the rename that would replace `path` is refused by its folder: the user may
// not write the folder, or it is a shared (sticky) folder and the file (or the link
// that stands there) is another user's. Empty when the folder takes it, or when it
// cannot be told (a missing folder is reported by the write itself). `old` is what
// stands at the name, when something does.
std::string closed_folder_reason(const std::filesystem::path& path, const struct stat* old)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // An immutable folder is refused to root as well.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EPERM || errno == EROFS))
        return path.string() + " is in a folder that may not be written; it was not written.";
    struct stat dir {};
    const uid_t me = ::geteuid();
    if (old && me != 0 && ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0
        && old->st_uid != me && dir.st_uid != me)
        return path.string() + " is another user's " + (S_ISLNK(old->st_mode) ? "link" : "file")
               + " in a shared folder; it was not written.";
    return {};
}

// What the writer refuses at `path` before it writes anything: what stands there
// (`old`, none for nothing) is no regular file or link, is read-only, or its folder
// will not let it be replaced. Empty when it may be written.
std::string refusal(const std::filesystem::path& path, const struct stat* old)
{
    if (old && !S_ISREG(old->st_mode) && !S_ISLNK(old->st_mode))
        return path.string() + " is not a regular file; it was not written.";
    if (old && S_ISREG(old->st_mode) && read_only(path, *old))
        return path.string() + " is read-only; it was not written.";
    return closed_folder_reason(path, old);
}

// Why a link may not be followed, or empty: the protected-symlinks rule for the
// link `at` (`st` its own status) in its folder.
std::string unfollowed_link(const std::filesystem::path& at, const struct stat& st)
{
    const std::filesystem::path folder = at.has_parent_path() ? at.parent_path() : ".";
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0
        || may_follow_link(st.st_uid, dir.st_uid, dir.st_mode, ::geteuid()))
        return {};
    return at.string() + " is another user's link in a shared folder; it was not followed.";
}

// Why the folders on the way to `path` may not be passed, or empty: the rule for
// every link the resolution of its folder meets, as the kernel resolves a path one
// part at a time (the kernel itself applies its rule only to the last part, and only
// when it is switched on). The last part is left to the caller. What cannot be
// resolved is left to the write, which reports it.
std::string unfollowed_on_the_way(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (folder.is_relative()) {
        std::error_code ec;
        folder = std::filesystem::current_path(ec) / folder;
        if (ec) return {};
    }
    std::vector<std::string> rest;   // the parts still to pass, the next one last
    const auto push_parts = [&rest](const std::filesystem::path& p) {
        std::vector<std::string> parts;
        for (const std::filesystem::path& part : p.relative_path()) parts.push_back(part.string());
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    push_parts(folder);
    // Every part of `at` is passed already and no link: ".." is its parent.
    std::filesystem::path at = "/";
    int links = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        const std::filesystem::path next = at / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) return {};
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (++links > link_hops_max) return {};
        if (std::string no = unfollowed_link(next, st); !no.empty()) return no;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(next, ec);
        if (ec) return {};
        if (target.is_absolute()) at = "/";
        push_parts(target);
    }
    return {};
}

// Where the link `at` leads: its target, a relative one read against the link's
// folder; none, with `ec` set, when it cannot be read.
std::optional<std::filesystem::path> link_step(const std::filesystem::path& at, std::error_code& ec)
{
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return std::nullopt;
    return next.is_absolute() ? next : at.parent_path() / next;
}

// link_target, telling a link the rule refuses (`refused`) from a chain that cannot
// be read.
std::optional<std::filesystem::path> resolve(const std::filesystem::path& path, std::string* why,
                                             bool* refused)
{
    std::filesystem::path at = path;
    for (int hop = 0; hop <= link_hops_max; ++hop) {
        std::string no = unfollowed_on_the_way(at);
        if (!no.empty()) {
            if (why) *why = std::move(no);
            if (refused) *refused = true;
            return std::nullopt;
        }
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        if (no = unfollowed_link(at, st); !no.empty()) {
            if (why) *why = std::move(no);
            if (refused) *refused = true;
            return std::nullopt;
        }
        std::error_code ec;
        const std::optional<std::filesystem::path> next = link_step(at, ec);
        if (!next) {
            if (why) *why = at.string() + ": " + ec.message();
            return std::nullopt;
        }
        at = *next;
    }
    if (why) *why = path.string() + ": " + system_reason(ELOOP);
    return std::nullopt;
}

// A temporary file beside the target: "<name>.corvantis-save-XXXXXX", or, for a name
// the file system takes but not with the mark added, ".corvantis-save-XXXXXX".
int make_temporary(const std::filesystem::path& path, std::string& name)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string file_name = path.filename().string();
    remove_stale_temporaries(folder, file_name);
    name = path.string() + std::string(temporary_mark) + "XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
    remove_stale_temporaries(folder, {});
    name = (folder / (std::string(temporary_mark) + "XXXXXX")).string();
    return ::mkstemp(name.data());
}

// Replaces `path` with a new file of `bytes`, once the refusals are passed. `old` is
// the regular file that stands there, whose mode, owner and group the new one keeps;
// none for a new file. With `mode` the new file is the writer's own with that mode.
bool replace_file(const std::filesystem::path& path, const struct stat* old, std::string_view bytes,
                  std::string* why, WrittenFile* written, std::optional<mode_t> mode = std::nullopt)
{
    std::string name;
    const int fd = make_temporary(path, name);
    if (fd < 0) return fail(why, path.string() + ": " + system_reason(errno));
    // mkstemp makes 0600 and the saver's: a replaced file keeps its owner and group
    // where the user may set them (root always, another user a group of theirs),
    // and its own mode, set after them as a change of owner clears set-id bits. A
    // new file gets the usual mode under the umask.
    if (mode) {
        ::fchmod(fd, *mode & 07777);
    } else if (old) {
        const bool owned = ::fchown(fd, old->st_uid, old->st_gid) == 0
                           || ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0;
        static_cast<void>(owned);   // else the saver's, as a new file would be
        ::fchmod(fd, old->st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~startup_umask);
    }
    // No fsync: the write and close errors are what a full or failing disk
    // reports, and waiting for the disk on every save would be felt.
    const bool done = write_all(fd, bytes);
    int error = done ? 0 : (errno != 0 ? errno : EIO);
    struct stat now {};
    if (done && written && ::fstat(fd, &now) == 0)
        *written = {
            static_cast<std::int64_t>(now.st_size),
            static_cast<std::int64_t>(now.st_mtim.tv_sec) * 1000 + now.st_mtim.tv_nsec / 1000000};
    const bool closed = ::close(fd) == 0;
    if (done && !closed) error = errno;
    if (done && closed) {
        if (::rename(name.c_str(), path.c_str()) == 0) return true;
        error = errno;
    }
    ::unlink(name.c_str());
    return fail(why, path.string() + ": " + system_reason(error));
}

}   // namespace

bool may_follow_link(uid_t link_owner, uid_t folder_owner, mode_t folder_mode, uid_t follower)
{
    const bool shared = (folder_mode & S_ISVTX) != 0 && (folder_mode & S_IWOTH) != 0;
    return !shared || link_owner == follower || link_owner == folder_owner;
}

bool is_read_only_file(const std::filesystem::path& target)
{
    const std::optional<std::filesystem::path> path = link_target(target);
    struct stat st {};
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode) && read_only(*path, st);
}

bool may_not_replace(const std::filesystem::path& target)
{
    bool refused = false;
    const std::optional<std::filesystem::path> path = resolve(target, nullptr, &refused);
    if (!path) return refused;
    struct stat st {};
    const bool exists = ::stat(path->c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;
    return (exists && read_only(*path, st))
           || !closed_folder_reason(*path, exists ? &st : nullptr).empty();
}

std::optional<std::filesystem::path> link_target(const std::filesystem::path& path,
                                                 std::string* why)
{
    return resolve(path, why, nullptr);
}

bool output_replaces(const std::filesystem::path& output, const std::filesystem::path& held)
{
    std::filesystem::path at = held;
    for (int hop = 0; hop <= link_hops_max; ++hop) {
        if (same_file(output, at)) return true;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        std::error_code ec;
        const std::optional<std::filesystem::path> next = link_step(at, ec);
        if (!next) return false;
        at = *next;
    }
    return false;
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

bool write_file_safely(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why, WrittenFile* written)
{
    std::string reason;
    const std::optional<std::filesystem::path> resolved = link_target(target, &reason);
    if (!resolved) return fail(why, reason);
    const std::filesystem::path& path = *resolved;
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (std::string no = refusal(path, exists ? &old : nullptr); !no.empty())
        return fail(why, std::move(no));
    return replace_file(path, exists ? &old : nullptr, bytes, why, written);
}

namespace {

bool write_output(const std::filesystem::path& target, std::string_view bytes, std::string* why,
                  WrittenFile* written, std::optional<mode_t> mode)
{
    if (std::string no = unfollowed_on_the_way(target); !no.empty())
        return fail(why, std::move(no));
    struct stat old {};
    const bool present = ::lstat(target.c_str(), &old) == 0;
    if (std::string no = refusal(target, present ? &old : nullptr); !no.empty())
        return fail(why, std::move(no));
    // A link there is replaced, never followed: the new file is made afresh.
    const bool regular = present && S_ISREG(old.st_mode);
    return replace_file(target, regular ? &old : nullptr, bytes, why, written, mode);
}

}   // namespace

bool write_output_file(const std::filesystem::path& target, std::string_view bytes,
                       std::string* why, WrittenFile* written)
{
    return write_output(target, bytes, why, written, std::nullopt);
}

bool write_output_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                       std::string* why)
{
    return write_output(target, bytes, why, nullptr, mode);
}

}   // namespace platform
