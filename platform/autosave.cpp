#include "platform/autosave.h"

#include "platform/file_read.h"
#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The time of the regular file `name` in the open folder `folder`, in nanoseconds
// since the epoch; none for anything else (a link there is no copy of ours).
std::optional<std::int64_t> modified_ns(int folder, const std::string& name)
{
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The newest (by modification time, one in the future included) of the copies
// 1..`copies` of `base` in the open folder `folder`; 0 when there is none.
int newest_copy(int folder, std::string_view base, std::string_view ext, int copies)
{
    int newest = 0;
    std::int64_t newest_time = 0;
    for (int n = 1; n <= copies; ++n) {
        const auto t = modified_ns(folder, autosave_copy_name(base, n, ext));
        if (t && (newest == 0 || *t >= newest_time)) {
            newest = n;
            newest_time = *t;
        }
    }
    return newest;
}

// The number the copy after copy `newest` takes: the first again after the last.
int number_after(int newest, int copies)
{
    return newest >= copies ? 1 : newest + 1;
}

// Whether the entry `name` of the open folder `folder` is a copy holding exactly
// `text`. A link there is none: what it leads to is not ours, and the next copy
// replaces it.
bool holds(int folder, const std::string& name, std::string_view text)
{
    const FileRead read =
        read_regular_file_in(folder, name, static_cast<std::int64_t>(text.size()));
    return read && read.bytes == text;
}

// "a/autosave/" names the folder "a/autosave".
fs::path folder_path(const fs::path& p)
{
    return p.has_filename() || !p.has_relative_path() ? p : p.parent_path();
}

std::string sentence(std::string text)
{
    if (!text.ends_with('.')) text += '.';
    return text;
}

// The folder made when missing, within the folder above it as the walk reached that
// (missing folders above made the same way, as folders are made): itself for the user
// alone, as the copies it holds are unsaved edits.
void make_folder(const fs::path& folder, std::error_code& made)
{
    bool refused = false;
    std::optional<WalkEnd> at = walk_path(folder, LastPart::keep, nullptr, &refused);
    if (!at && !refused && folder.has_parent_path()) {
        if (!make_folders(folder.parent_path(), 0777))
            made = std::error_code(errno != 0 ? errno : ENOENT, std::generic_category());
        at = walk_path(folder, LastPart::keep);
    }
    if (!at) {
        if (!made) made = std::make_error_code(std::errc::no_such_file_or_directory);
        return;
    }
    if (at->exists) return;
    if (::mkdirat(at->folder.fd(), at->name.c_str(), 0700) != 0 && errno != EEXIST)
        made = std::error_code(errno, std::generic_category());
}

// The folder `folder` as the writer reaches it, when it may hold copies: reached
// only through links that may be followed, and the user's own. Else none, with the
// reason (naming the copy `copy` it would have taken) added to `why`.
std::optional<WalkEnd> copies_folder(const fs::path& folder, const fs::path& copy,
                                     const std::error_code& made, std::vector<std::string>& why)
{
    std::string walk_why;
    bool refused = false;
    std::optional<WalkEnd> at = walk_path(folder, LastPart::folder, &walk_why, &refused);
    std::error_code ec;
    if (!at && refused) {
        why.push_back(sentence(copy.string() + ": " + walk_why));
    } else if (!at) {
        why.push_back(copy.string() + ": " + folder.string()
                      + (fs::exists(folder, ec) ? " is not a folder."
                                                : " could not be made (" + made.message() + ")."));
    } else if (struct stat st{}; ::fstat(at->folder.fd(), &st) != 0 || st.st_uid != ::geteuid()) {
        // Another user's folder would show them the copy's name, size and times, let
        // them delete it, and with its set-group-id bit give the copy their group.
        why.push_back(copy.string() + ": " + folder.string()
                      + " is another user's folder; no copy is written there.");
        at.reset();
    }
    return at;
}

AutosaveCopy write_into(const fs::path& place, std::string_view base, std::string_view ext,
                        int copies, std::string_view text, const NewFileAccess& access)
{
    const fs::path folder = folder_path(place);
    AutosaveCopy out;
    out.copy = folder / autosave_copy_name(base, 1, ext);
    if (folder.empty()) {
        out.why.push_back(out.copy.string() + ": there is no folder for it.");
        return out;
    }
    std::error_code made;
    make_folder(folder, made);
    std::optional<WalkEnd> at = copies_folder(folder, out.copy, made, out.why);
    if (!at) return out;
    // Everything from here on is done within the folder the walk reached.
    const int fd = at->folder.fd();
    const int newest = newest_copy(fd, base, ext, copies);
    if (newest != 0 && holds(fd, autosave_copy_name(base, newest, ext), text)) {
        out.end = AutosaveCopy::End::kept;
        out.copy = folder / autosave_copy_name(base, newest, ext);
        return out;
    }
    const int number = number_after(newest, copies);
    const std::string name = autosave_copy_name(base, number, ext);
    out.copy = folder / name;
    // A link at the copy's name is replaced, never written through.
    std::string why;
    WrittenFile file;
    if (!write_output_in(at->folder, folder, name, text, &why, &access, &file)) {
        out.why.push_back(sentence(std::move(why)));
        return out;
    }
    std::optional<std::int64_t> latest;
    for (int n = 1; n <= autosave_max_copies; ++n)
        if (n != number)
            if (const auto t = modified_ns(fd, autosave_copy_name(base, n, ext)))
                latest = latest ? std::max(*latest, *t) : *t;
    const std::optional<std::int64_t> written = modified_ns(fd, name);
    // Two seconds: the coarsest step a file system keeps times in.
    if (latest && written && *written <= *latest) {
        const std::int64_t later = *latest + 2'000'000'000;
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(later / 1000000000), static_cast<long>(later % 1000000000)}};
        ::utimensat(fd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    out.end = AutosaveCopy::End::written;
    out.at = ReachedFolder(std::move(*at), folder);
    out.file = file.file;
    return out;
}

}   // namespace

std::string autosave_base(std::string_view file_name, std::string_view ext)
{
    std::string base(file_name);
    if (base.size() >= ext.size()
        && text::equals_ignore_case(std::string_view(base).substr(base.size() - ext.size()), ext))
        base.resize(base.size() - ext.size());
    return base;
}

bool autosave_tick(AutosaveState& s, int interval_minutes)
{
    if (++s.ticks < interval_minutes * 4) return false;
    s.ticks = 0;
    return true;
}

std::string autosave_copy_name(std::string_view base, int number, std::string_view ext)
{
    return std::string(base) + ".autosave" + std::to_string(number) + std::string(ext);
}

int next_autosave_number(const fs::path& folder, std::string_view base, std::string_view ext,
                         int copies)
{
    const std::optional<WalkEnd> at = walk_path(folder_path(folder), LastPart::folder);
    return number_after(at ? newest_copy(at->folder.fd(), base, ext, copies) : 0, copies);
}

fs::path autosave_folder(const fs::path& source, const fs::path& fallback)
{
    return source.empty() ? fallback : source.parent_path() / "autosave";
}

NewFileAccess autosave_mode(const fs::path& source)
{
    struct stat st {};
    if (source.empty() || ::stat(source.c_str(), &st) != 0) return {0600, std::nullopt};
    return {(st.st_mode & 0777) | 0600, st.st_gid};
}

AutosaveCopy write_autosave(const fs::path& folder, const fs::path& fallback, std::string_view base,
                            std::string_view ext, int copies, std::string_view text,
                            const NewFileAccess& access)
{
    // A base name with a folder part would leave the autosave folder.
    if (base.empty() || base.find('/') != std::string_view::npos) {
        AutosaveCopy none;
        none.copy = autosave_copy_name(base, 1, ext);
        none.why.push_back(none.copy.string() + " is no file name.");
        return none;
    }
    AutosaveCopy copy = write_into(folder, base, ext, copies, text, access);
    if (copy.end != AutosaveCopy::End::nowhere || folder_path(fallback) == folder_path(folder))
        return copy;
    AutosaveCopy second = write_into(fallback, base, ext, copies, text, access);
    if (second.end != AutosaveCopy::End::nowhere) return second;
    copy.why.insert(copy.why.end(), second.why.begin(), second.why.end());
    return copy;
}

}   // namespace platform
