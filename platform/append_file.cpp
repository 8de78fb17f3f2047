#include "platform/append_file.h"

#include "platform/path_walk.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The entry the walk holds open, opened again for appending: only that file, whatever
// has taken its name since. Where the system cannot reopen a handle (no /proc), none
// is opened: the name could be a FIFO by now, and opening it would release a reader.
int reopen_for_append(const WalkEnd& at)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const std::string handle = "/proc/self/fd/" + std::to_string(at.entry_handle.fd());
    return ::open(handle.c_str(), flags);
}

// Why the entry a walk reached (LastPart::keep) is not appended to, and what that leaves
// a writer; empty when it is a regular file of one name.
std::string append_refusal(const WalkEnd& at, AppendEnd& end)
{
    const std::string shown = at.shown.string();
    end = AppendEnd::gives_way;
    if (!at.exists) return shown + ": " + std::strerror(ENOENT);
    if (S_ISLNK(at.entry.st_mode)) {
        end = AppendEnd::link;
        return shown + " is a link; it was not written through.";
    }
    if (!S_ISREG(at.entry.st_mode)) {
        end = AppendEnd::refused;
        return shown + " is not a regular file; it was not written.";
    }
    // As every writer of the program refuses it: a file no one may write is kept, by
    // root too.
    if ((at.entry.st_mode & 0222) == 0
        || ::faccessat(at.folder.fd(), at.name.c_str(), W_OK, AT_EACCESS) != 0) {
        end = AppendEnd::refused;
        return shown + " is read-only; it was not written.";
    }
    if (at.entry.st_nlink > 1) {
        end = AppendEnd::other_names;
        return shown + " has other names (hard links); it was not appended to.";
    }
    end = AppendEnd::opened;
    return {};
}

}   // namespace

int open_for_append(const std::string& path, std::string* why, AppendEnd* end)
{
    AppendEnd ended = AppendEnd::refused;
    const auto refuse = [why, end, &ended](const std::string& text) {
        if (why) *why = text;
        if (end) *end = ended;
        return -1;
    };
    const std::optional<WalkEnd> at = walk_path(path, LastPart::keep, why);
    if (!at) return refuse(why ? *why : std::string());
    if (std::string no = append_refusal(*at, ended); !no.empty()) return refuse(no);
    ended = AppendEnd::refused;
    const std::string shown = at->shown.string();
    const int fd = reopen_for_append(*at);
    if (fd < 0 && errno == ENOENT)
        return refuse(shown + " could not be opened without looking its name up again (the "
                              "system has no /proc); it was not written.");
    if (fd < 0) return refuse(shown + ": " + std::strerror(errno));
    // Still the entry the walk saw (and holds), at its name, with no other name given it
    // meanwhile: the walk's handle of it is open, so its number is its own.
    const FileId seen = file_id_of(*at);
    struct stat opened {};
    const FileId now = file_id_of(fd, &opened);
    if (!now || !S_ISREG(opened.st_mode) || !same_now(now, seen) || opened.st_nlink > 1
        || !same_now(file_id_at(at->folder.fd(), at->name), seen)) {
        ::close(fd);
        return refuse(shown + " changed while it was opened; it was not written.");
    }
    if (end) *end = AppendEnd::opened;
    return fd;
}

bool appends_to(const std::string& path)
{
    const std::optional<WalkEnd> at = walk_path(path, LastPart::keep);
    AppendEnd end = AppendEnd::refused;
    return at && append_refusal(*at, end).empty();
}

}   // namespace platform
