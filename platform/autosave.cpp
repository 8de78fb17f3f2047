#include "platform/autosave.h"

#include "platform/file_read.h"
#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::file_time_type> modified_time(const fs::path& p)
{
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    const fs::file_time_type t = fs::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return t;
}

// The newest (by modification time, one in the future included) of the copies
// 1..`copies` of `base` in `folder`; 0 when there is none.
int newest_copy(const fs::path& folder, std::string_view base, std::string_view ext, int copies)
{
    int newest = 0;
    fs::file_time_type newest_time{};
    for (int n = 1; n <= copies; ++n) {
        const auto t = modified_time(folder / autosave_copy_name(base, n, ext));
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

// Whether the file at `copy` is a copy holding exactly `text`. A link there is none:
// what it leads to is not ours, and the next copy replaces it.
bool holds(const fs::path& copy, std::string_view text)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(copy, ec))) return false;
    const FileRead read = read_regular_file(copy.string(), static_cast<std::int64_t>(text.size()));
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

// The folder made when missing: its parents as usual, itself for the user alone, as
// the copies it holds are unsaved edits.
void make_folder(const fs::path& folder, std::error_code& made)
{
    if (fs::exists(fs::symlink_status(folder, made))) return;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), made);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        made = std::error_code(errno, std::generic_category());
}

AutosaveCopy write_into(const fs::path& place, std::string_view base, std::string_view ext,
                        int copies, std::string_view text, mode_t mode)
{
    const fs::path folder = folder_path(place);
    AutosaveCopy out;
    if (folder.empty()) {
        out.copy = autosave_copy_name(base, 1, ext);
        out.why.push_back(out.copy.string() + ": there is no folder for it.");
        return out;
    }
    std::error_code made;
    make_folder(folder, made);
    const int newest = newest_copy(folder, base, ext, copies);
    if (newest != 0 && holds(folder / autosave_copy_name(base, newest, ext), text)) {
        out.end = AutosaveCopy::End::kept;
        out.copy = folder / autosave_copy_name(base, newest, ext);
        return out;
    }
    const int number = number_after(newest, copies);
    out.copy = folder / autosave_copy_name(base, number, ext);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        out.why.push_back(out.copy.string() + ": " + folder.string()
                          + (fs::exists(folder, ec)
                                 ? " is not a folder."
                                 : " could not be made (" + made.message() + ")."));
        return out;
    }
    // A folder reached through a link that may not be followed (another user's in a
    // shared folder) gets nothing; the reason names the copy.
    std::string refused;
    if (!link_target(folder, &refused)) {
        out.why.push_back(sentence(out.copy.string() + ": " + refused));
        return out;
    }
    // A link at the copy's name is replaced, never written through.
    std::string why;
    if (!write_output_file(out.copy, text, mode, &why)) {
        out.why.push_back(sentence(std::move(why)));
        return out;
    }
    std::optional<fs::file_time_type> latest;
    for (int n = 1; n <= autosave_max_copies; ++n)
        if (n != number)
            if (const auto t = modified_time(folder / autosave_copy_name(base, n, ext)))
                latest = latest ? std::max(*latest, *t) : *t;
    const std::optional<fs::file_time_type> written = modified_time(out.copy);
    // Two seconds: the coarsest step a file system keeps times in.
    if (latest && written && *written <= *latest)
        fs::last_write_time(out.copy, *latest + std::chrono::seconds(2), ec);
    out.end = AutosaveCopy::End::written;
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
    return number_after(newest_copy(folder, base, ext, copies), copies);
}

fs::path autosave_folder(const fs::path& source, const fs::path& fallback)
{
    return source.empty() ? fallback : source.parent_path() / "autosave";
}

unsigned autosave_mode(const fs::path& source)
{
    struct stat st {};
    if (source.empty() || ::stat(source.c_str(), &st) != 0) return 0600;
    return st.st_mode & 0777;
}

AutosaveCopy write_autosave(const fs::path& folder, const fs::path& fallback, std::string_view base,
                            std::string_view ext, int copies, std::string_view text, unsigned mode)
{
    // A base name with a folder part would leave the autosave folder.
    if (base.empty() || base.find('/') != std::string_view::npos) {
        AutosaveCopy none;
        none.copy = autosave_copy_name(base, 1, ext);
        none.why.push_back(none.copy.string() + " is no file name.");
        return none;
    }
    AutosaveCopy copy = write_into(folder, base, ext, copies, text, mode);
    if (copy.end != AutosaveCopy::End::nowhere || folder_path(fallback) == folder_path(folder))
        return copy;
    AutosaveCopy second = write_into(fallback, base, ext, copies, text, mode);
    if (second.end != AutosaveCopy::End::nowhere) return second;
    copy.why.insert(copy.why.end(), second.why.begin(), second.why.end());
    return copy;
}

}   // namespace platform
