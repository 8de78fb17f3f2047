#include "platform/autosave.h"

#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <chrono>
#include <system_error>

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

std::optional<fs::path> write_into(const fs::path& folder, std::string_view base,
                                   std::string_view ext, int copies, std::string_view text)
{
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const int number = next_autosave_number(folder, base, ext, copies);
    const fs::path copy = folder / autosave_copy_name(base, number, ext);
    // A link at the copy's name is replaced, never written through.
    if (!write_output_file(copy, text)) return std::nullopt;
    std::optional<fs::file_time_type> latest;
    for (int n = 1; n <= autosave_max_copies; ++n)
        if (n != number)
            if (const auto t = modified_time(folder / autosave_copy_name(base, n, ext)))
                latest = latest ? std::max(*latest, *t) : *t;
    const std::optional<fs::file_time_type> written = modified_time(copy);
    // Two seconds: the coarsest step a file system keeps times in.
    if (latest && written && *written <= *latest)
        fs::last_write_time(copy, *latest + std::chrono::seconds(2), ec);
    return copy;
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
    int newest = 0;
    fs::file_time_type newest_time{};
    for (int n = 1; n <= copies; ++n) {
        const auto t = modified_time(folder / autosave_copy_name(base, n, ext));
        if (t && (newest == 0 || *t >= newest_time)) {
            newest = n;
            newest_time = *t;
        }
    }
    return newest >= copies ? 1 : newest + 1;
}

fs::path autosave_folder(const fs::path& source, const fs::path& fallback)
{
    return source.empty() ? fallback : source.parent_path() / "autosave";
}

std::optional<fs::path> write_autosave(const fs::path& folder, const fs::path& fallback,
                                       std::string_view base, std::string_view ext, int copies,
                                       std::string_view text)
{
    // A base name with a folder part would leave the autosave folder.
    if (base.empty() || base.find('/') != std::string_view::npos) return std::nullopt;
    if (const auto copy = write_into(folder, base, ext, copies, text)) return copy;
    if (fallback != folder) return write_into(fallback, base, ext, copies, text);
    return std::nullopt;
}

}   // namespace platform
