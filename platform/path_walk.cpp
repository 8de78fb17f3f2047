#include "platform/path_walk.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

std::function<void(const std::filesystem::path&)>& after_walk_hook()
{
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

// Whether `p` ends in a name a file can have (not "", "." or "..").
bool names_an_entry(const std::filesystem::path& p)
{
    const std::filesystem::path name = p.filename();
    return !name.empty() && name != "." && name != "..";
}

// The text of the folder above `shown`, for messages: the walk itself goes up by
// the folder's own "..".
std::filesystem::path above(const std::filesystem::path& shown)
{
    if (shown.empty() || shown.filename() == "..") return shown / "..";
    return shown.has_relative_path() ? shown.parent_path() : shown;
}

// The target of the link open as `link` (O_PATH), read from that handle.
std::optional<std::string> read_link(int link)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

FileHandle open_start(bool absolute, const FileHandle* from = nullptr)
{
    if (!absolute && from) return from->duplicate();
    return FileHandle(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Notes the open folder `folder` on the way, standing at `at` (no name: a folder the
// walk started in or went up to); false when it cannot be looked at.
bool note_folder(std::vector<WayFolder>& way, const FileHandle& folder,
                 const std::filesystem::path& shown, EntryId at = {})
{
    struct stat st {};
    FileId id = file_id_of(folder.fd(), &st);
    if (!id) return false;
    way.push_back({shown, st.st_uid, st.st_mode, st.st_gid, std::move(id), std::move(at)});
    return true;
}

}   // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (m_fd >= 0) ::close(m_fd);
}

FileHandle FileHandle::duplicate() const
{
    return FileHandle(m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
}

HeldFile HeldFile::of(int fd)
{
    HeldFile held;
    if (fd < 0) return held;
    FileHandle handle(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (handle) held.m_handle = std::make_shared<const FileHandle>(std::move(handle));
    return held;
}

FileId HeldFile::id() const
{
    return *this ? file_id_of(m_handle->fd()) : FileId{};
}

FileId file_id_of(const WalkEnd& at)
{
    if (!at.exists || !at.entry_handle) return {};
    return at.entry_file;
}

std::optional<EntryId> entry_id(const FileHandle& folder, const std::string& name)
{
    if (!folder) return std::nullopt;
    FileId id = file_id_of(folder.fd());
    if (!id) return std::nullopt;
    return EntryId{id, name};
}

bool one_entry(const WalkEnd& a, const WalkEnd& b)
{
    // Both walks' folders and entries are open now: their numbers are their own.
    if (a.name == b.name) {
        const std::optional<EntryId> ia = entry_id(a.folder, a.name);
        const std::optional<EntryId> ib = entry_id(b.folder, b.name);
        if (ia && ib && same_now(*ia, *ib)) return true;
    }
    // One entry with no other name: the names differ only as the folder lets them
    // (letter case), or one of them is a mount of the file itself. A hard link has
    // another name, which a rename over this one leaves as it was.
    return a.exists && b.exists && a.entry.st_nlink == 1 && same_now(file_id_of(a), file_id_of(b));
}

std::optional<FileIdentity> identity_of(const WalkEnd& at)
{
    std::optional<EntryId> id = entry_id(at.folder, at.name);
    if (!id) return std::nullopt;
    return FileIdentity{std::move(*id), at.links,       at.way,
                        at.exists,      file_id_of(at), at.exists ? at.entry.st_mode & 07777 : 0};
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Each name as a write there reaches it: the folders by the walk, links and mounts
    // on the way followed, a link at the name itself not.
    const std::optional<WalkEnd> wa = walk_path(a, LastPart::keep);
    if (!wa) return false;
    const std::optional<WalkEnd> wb = walk_path(b, LastPart::keep);
    return wb && one_entry(*wa, *wb);
}

bool may_follow_link(uid_t link_owner, uid_t folder_owner, mode_t folder_mode, uid_t follower)
{
    const bool shared = (folder_mode & S_ISVTX) != 0 && (folder_mode & S_IWOTH) != 0;
    return !shared || link_owner == follower || link_owner == folder_owner;
}

void set_after_walk_hook(std::function<void(const std::filesystem::path&)> hook)
{
    after_walk_hook() = std::move(hook);
}

std::optional<WalkEnd> walk_path(const std::filesystem::path& path, LastPart last, std::string* why,
                                 bool* refused, const FileHandle* from, std::vector<WayFolder>* way)
{
    WalkEnd at;
    // The reason names the path asked for, as a failed write of it would; the folders
    // met so far are the caller's.
    const auto fail = [why, &path, way, &at](int error) {
        if (why) *why = path.string() + ": " + std::strerror(error);
        if (way) *way = std::move(at.way);
        errno = error;   // for a caller that tells a missing file apart
        return std::nullopt;
    };
    if (last != LastPart::folder && !names_an_entry(path)) return fail(EISDIR);
    std::vector<std::string> rest;   // the parts still to pass, the next one last
    const auto push_parts = [&rest](const std::filesystem::path& p) {
        std::vector<std::string> parts;
        for (const std::filesystem::path& part : p.relative_path()) parts.push_back(part.string());
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    at.folder = open_start(path.is_absolute(), from);
    if (!at.folder) return fail(errno);
    at.shown = path.is_absolute() ? std::filesystem::path("/") : std::filesystem::path();
    if (!note_folder(at.way, at.folder, at.shown.empty() ? "." : at.shown)) return fail(errno);
    push_parts(path);
    int hops = 0;
    bool own_name_reached = false;
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            FileHandle up(::openat(at.folder.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up) return fail(errno);
            at.folder = std::move(up);
            at.shown = above(at.shown);
            if (!note_folder(at.way, at.folder, at.shown)) return fail(errno);
            continue;
        }
        const bool final = rest.empty() && last != LastPart::folder;
        const std::filesystem::path shown = at.shown / part;
        if (final && !own_name_reached) {
            own_name_reached = true;
            at.links_on_way = at.links.size();
            at.folders_on_way = at.way.size();
            at.named_folder = at.folder.duplicate();
            at.named_shown = at.shown;
            if (!at.named_folder) return fail(errno);
        }
        FileHandle entry(::openat(at.folder.fd(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        FileId entry_id;
        if (!entry) {
            // A missing last part is a new file in the folder reached.
            if (!final || errno != ENOENT) return fail(errno);
        } else if (!(entry_id = file_id_of(entry.fd(), &st))) {
            return fail(errno);
        }
        if (entry && S_ISLNK(st.st_mode) && !(final && last == LastPart::keep)) {
            // The folder the walk is in, noted last.
            const WayFolder& here = at.way.back();
            if (!may_follow_link(st.st_uid, here.owner, here.mode, ::geteuid())) {
                if (why)
                    *why = shown.string()
                           + " is another user's link in a shared folder; it was not followed.";
                if (refused) *refused = true;
                if (way) *way = std::move(at.way);
                return std::nullopt;
            }
            if (++hops > link_hops_max) return fail(ELOOP);
            const std::optional<std::string> target = read_link(entry.fd());
            if (!target) return fail(errno);
            // Known by what a link made again cannot have: its birth time and its text.
            at.links.push_back({{here.id, part}, entry_id, *target, st.st_uid, at.way.size() - 1});
            if (target->empty()) return fail(ENOENT);
            const std::filesystem::path next(*target);
            if (final && !names_an_entry(next)) return fail(EISDIR);
            if (next.is_absolute()) {
                at.folder = open_start(true);
                if (!at.folder || !note_folder(at.way, at.folder, "/")) return fail(errno);
                at.shown = "/";
            }
            push_parts(next);
            continue;
        }
        if (final) {
            at.name = part;
            at.shown = shown;
            at.exists = static_cast<bool>(entry);
            at.entry = st;
            at.entry_handle = std::move(entry);
            at.entry_file = std::move(entry_id);
            break;
        }
        if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
        EntryId place{at.way.back().id, part};   // the folder the walk is in, noted last
        at.folder = std::move(entry);
        at.shown = shown;
        at.way.push_back(
            {shown, st.st_uid, st.st_mode, st.st_gid, std::move(entry_id), std::move(place)});
    }
    if (last == LastPart::folder) {
        at.links_on_way = at.links.size();
        at.folders_on_way = at.way.size();
        at.named_folder = at.folder.duplicate();
        at.named_shown = at.shown;
        if (!at.named_folder) return fail(errno);
    }
    if (way) *way = at.way;
    if (const auto& hook = after_walk_hook()) hook(path);
    return at;
}

std::optional<WalkEnd> entry_in(const FileHandle& folder, const std::filesystem::path& shown,
                                const std::string& name, std::string* why)
{
    WalkEnd at;
    at.shown = shown / name;
    at.folder = folder.duplicate();
    at.named_folder = folder.duplicate();
    if (!at.folder || !at.named_folder) {
        if (why) *why = at.shown.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    at.named_shown = shown;
    at.name = name;
    at.entry_handle =
        FileHandle(::openat(folder.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (at.entry_handle) at.entry_file = file_id_of(at.entry_handle.fd(), &at.entry);
    at.exists = static_cast<bool>(at.entry_file);
    return at;
}

ReachedFolder::ReachedFolder(WalkEnd end, std::filesystem::path named, HeldFile written)
{
    // The command keeps the folders, never the file: it may be removed meanwhile, and
    // then its space goes back.
    end.entry_handle = FileHandle();
    m_at = std::make_shared<const At>(At{std::move(end), std::move(named), std::move(written)});
}

std::filesystem::path ReachedFolder::folder_path() const
{
    return m_at->end.name.empty() ? m_at->named : m_at->named.parent_path();
}

bool ReachedFolder::is_walked_file(const std::string& name) const
{
    return !m_at->end.name.empty() && m_at->named.filename() == name;
}

std::optional<WalkEnd> ReachedFolder::entry(const std::string& name) const
{
    if (!m_at) return std::nullopt;
    const WalkEnd& e = m_at->end;
    const bool walked = is_walked_file(name);
    std::optional<WalkEnd> at = walked ? entry_in(e.folder, e.shown.parent_path(), e.name)
                                       : entry_in(folder(), folder_path(), name);
    if (!at) return at;
    const auto on_way = static_cast<std::ptrdiff_t>(walked ? e.links.size() : e.links_on_way);
    at->links.assign(e.links.begin(), e.links.begin() + on_way);
    at->links_on_way = walked ? e.links_on_way : at->links.size();
    const auto folders = static_cast<std::ptrdiff_t>(walked ? e.way.size() : e.folders_on_way);
    at->way.assign(e.way.begin(), e.way.begin() + folders);
    at->folders_on_way = walked ? e.folders_on_way : at->way.size();
    return at;
}

ReachedFolder reach(const std::filesystem::path& path, LastPart last, std::string* why)
{
    std::optional<WalkEnd> at = walk_path(path, last, why);
    return at ? ReachedFolder(std::move(*at), path) : ReachedFolder();
}

bool make_folders(const std::filesystem::path& folder, mode_t mode, std::string* why)
{
    // "a/b/" names the folder "a/b".
    const std::filesystem::path p =
        folder.has_filename() || !folder.has_relative_path() ? folder : folder.parent_path();
    if (!names_an_entry(p)) return walk_path(p, LastPart::folder, why).has_value();
    bool refused = false;
    std::optional<WalkEnd> at = walk_path(p, LastPart::follow, why, &refused);
    if (!at && !refused && p.has_relative_path() && p.parent_path() != p) {
        // A folder above it is missing: that one first, then this one within it.
        if (!make_folders(p.parent_path(), mode, why)) return false;
        at = walk_path(p, LastPart::follow, why);
    }
    if (!at) return false;
    const auto made = [&] {
        if (S_ISDIR(at->entry.st_mode)) return true;
        if (why) *why = at->shown.string() + ": " + std::strerror(ENOTDIR);
        return false;
    };
    if (at->exists) return made();
    if (::mkdirat(at->folder.fd(), at->name.c_str(), mode) != 0) {
        const int error = errno;
        // Made meanwhile by another: a folder there is as good.
        if (error == EEXIST
            && ::fstatat(at->folder.fd(), at->name.c_str(), &at->entry, AT_SYMLINK_NOFOLLOW) == 0)
            return made();
        if (why) *why = at->shown.string() + ": " + std::strerror(error);
        return false;
    }
    return true;
}

}   // namespace platform
