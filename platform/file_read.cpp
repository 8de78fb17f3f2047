#include "platform/file_read.h"

#include "platform/path_walk.h"
#include "platform/plain_text.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// `name` in the open folder `folder`, a link at the name refused as no regular file.
// `seen`, when given, is what a walk that ended there found at the name; `expected`, the
// only file that may be read there (held meanwhile, so its number decides). The file is
// open only while it is read.
FileRead read_bounded(int folder, const std::string& name, std::int64_t limit, bool whole,
                      const WalkEnd* seen = nullptr, const HeldFile* expected = nullptr)
{
    FileRead r;
    const auto is_file = [expected](const struct stat& st, const FileId& now) {
        return S_ISREG(st.st_mode) && expected->is(now);
    };
    const auto refused = [&r](int error) {
        r.error = error;
        r.end = error == ENOENT || error == ENOTDIR ? FileReadEnd::missing : FileReadEnd::failed;
        return r;
    };
    // Anything but a regular file is never opened: opening a FIFO would wait for a
    // writer (or release one waiting), opening a device may act on it.
    struct stat st {};
    if (seen && !seen->exists) return refused(ENOENT);
    if (seen) st = seen->entry;
    else if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return refused(errno);
    const auto other = [&r] {
        r.end = FileReadEnd::replaced;
        return r;
    };
    if (expected && !is_file(st, file_id_at(folder, name))) return other();
    if (!S_ISREG(st.st_mode)) {
        r.end = FileReadEnd::not_regular;
        return r;
    }
    // Non-blocking, for one put in its place since: its type is checked again below.
    const int fd =
        ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return refused(errno);
    r.file = file_id_of(fd, &st);
    if (!r.file) {
        r.error = errno;
        ::close(fd);
        return r;
    }
    r.size = st.st_size;
    r.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Another file renamed over it between the look and the open.
    if (expected && !is_file(st, r.file)) {
        ::close(fd);
        return other();
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        r.end = FileReadEnd::not_regular;
        return r;
    }
    if (whole && r.size > limit) {
        ::close(fd);
        r.end = FileReadEnd::too_large;
        return r;
    }
    // Room for the size the file claims, within the bound (it may shrink or grow
    // meanwhile): grown by doubling, the text would cost up to three times its size.
    const std::int64_t most = whole ? limit + 1 : limit;
    r.bytes.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(r.size + 1, 0, most)));
    char buffer[65536];
    while (static_cast<std::int64_t>(r.bytes.size()) < most) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(
            sizeof buffer, most - static_cast<std::int64_t>(r.bytes.size())));
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = errno;
            ::close(fd);
            r.bytes.clear();
            r.end = FileReadEnd::failed;
            return r;
        }
        if (n == 0) break;
        r.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    r.size = std::max(r.size, static_cast<std::int64_t>(r.bytes.size()));
    if (whole && r.size > limit) {
        r.bytes.clear();
        r.bytes.shrink_to_fit();
        r.end = FileReadEnd::too_large;
        return r;
    }
    r.end = FileReadEnd::read;
    return r;
}

// The outcome of a walk that reached nothing to read: the walk's refusal, or what its
// errno says.
FileRead unreached(int error, bool refused, std::string why)
{
    FileRead r;
    r.error = error;
    if (refused) {
        r.end = FileReadEnd::refused;
        r.why = std::move(why);
    } else {
        r.end = error == ENOENT || error == ENOTDIR ? FileReadEnd::missing : FileReadEnd::failed;
    }
    return r;
}

// `path` walked from `from` (the current folder when none), then read within the
// folder the walk reached: a link there was followed by the walk, so the name is no
// link now (one put there since is refused as no regular file).
FileRead read_walked(const std::string& path, std::int64_t limit, bool whole,
                     const FileHandle* from = nullptr, const std::string& shown = {},
                     std::optional<WalkEnd>* reached = nullptr)
{
    if (path.empty()) return unreached(ENOENT, false, {});
    std::string why;
    bool refused = false;
    std::optional<WalkEnd> at = walk_path(path, LastPart::follow, &why, &refused, from);
    if (!at) {
        const int error = errno;
        // A path that names a folder ("lib/", "..") names no file to read.
        if (error == EISDIR) {
            FileRead r;
            r.end = FileReadEnd::not_regular;
            return r;
        }
        // A walk from a folder names the link from there: the folder's path goes first.
        if (refused && from && !shown.empty() && !why.starts_with('/'))
            why = shown + (shown.ends_with('/') ? "" : "/") + why;
        return unreached(error, refused, std::move(why));
    }
    FileRead r = read_bounded(at->folder.fd(), at->name, limit, whole, &*at);
    if (reached) *reached = std::move(at);
    return r;
}

}   // namespace

FileRead read_regular_file(const std::string& path, std::int64_t limit)
{
    return read_walked(path, limit, true);
}

FileRead read_regular_file(const std::string& path, std::int64_t limit, std::optional<WalkEnd>* at)
{
    return read_walked(path, limit, true, nullptr, {}, at);
}

FileRead read_regular_file_in(int folder, const std::string& name, std::int64_t limit)
{
    return read_bounded(folder, name, limit, true);
}

FileRead read_regular_file_at(const FileHandle& folder, const std::string& name, std::int64_t limit,
                              const std::string& shown)
{
    return read_walked(name, limit, true, &folder, shown);
}

FileRead read_reached(const ReachedFolder& at, const std::string& name, std::int64_t limit)
{
    if (!at) return FileRead{};
    // The file the command's save wrote is read only while it stands there.
    if (at.is_walked_file(name))
        return read_bounded(at.end().folder.fd(), at.end().name, limit, true, nullptr,
                            at.written() ? &at.written() : nullptr);
    return read_regular_file_at(at.folder(), name, limit);
}

FileRead read_written(const ReachedFolder& at, const std::string& name, const HeldFile& written,
                      std::int64_t limit)
{
    if (!at) return FileRead{};
    const bool walked = at.is_walked_file(name);
    const FileHandle& folder = walked ? at.end().folder : at.folder();
    return read_bounded(folder.fd(), walked ? at.end().name : name, limit, true, nullptr, &written);
}

FileRead read_file_head(const std::string& path, std::int64_t limit)
{
    return read_walked(path, limit, false);
}

std::string source_bytes_text(std::int64_t size, std::int64_t counted)
{
    std::string said = std::to_string(size) + " bytes";
    if (counted != size) said += ", " + std::to_string(counted) + " as a source counts them";
    return said;
}

std::string too_large_text(const std::string& path, std::int64_t size, std::int64_t limit,
                           const std::string& holder, const std::string& refused,
                           std::optional<std::int64_t> counted)
{
    return "The file " + path + " has " + source_bytes_text(size, counted.value_or(size))
           + ", more than the " + std::to_string(limit / (1024 * 1024)) + " MB " + holder
           + " may have, and is not " + refused + ".";
}

std::optional<std::string> over_source_bound(const std::string& path, std::string_view text,
                                             std::int64_t file_size, const std::string& refused)
{
    const auto limit = static_cast<std::size_t>(source_bound.limit);
    // A text of no more bytes than the bound is within it, whatever its line ends.
    if (text.size() <= limit) return std::nullopt;
    const std::size_t seen = text::seen_size(text);
    if (seen <= limit) return std::nullopt;
    return too_large_text(path, file_size, source_bound.limit, source_bound.holder, refused,
                          static_cast<std::int64_t>(seen));
}

std::string too_many_lines_text(const std::string& path, std::int64_t lines, std::int64_t limit,
                                const std::string& holder, const std::string& refused)
{
    return "The file " + path + " has " + std::to_string(lines) + " lines, more than the "
           + std::to_string(limit) + " lines " + holder + " may have, and is not " + refused + ".";
}

}   // namespace platform
