#include "platform/autosave.h"

#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <system_error>

namespace platform {
namespace {

bool write_into(const std::filesystem::path& folder, const std::string& file, std::string_view text)
{
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return write_file_safely(folder / file, text);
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

std::optional<std::string> autosave_tick(AutosaveState& s, int interval_minutes, int copies,
                                         std::string_view file_name, std::string_view ext)
{
    if (++s.ticks != interval_minutes * 4) return std::nullopt;
    const std::string base = autosave_base(file_name, ext);
    if (base != s.base) {
        s.base = base;
        s.number = 0;
    }
    if (++s.number > copies) s.number = 1;
    s.ticks = 0;
    return base + ".autosave" + std::to_string(s.number) + std::string(ext);
}

std::filesystem::path autosave_folder(const std::filesystem::path& source,
                                      const std::filesystem::path& fallback)
{
    return source.empty() ? fallback : source.parent_path() / "autosave";
}

std::optional<std::filesystem::path> write_autosave(const std::filesystem::path& folder,
                                                    const std::filesystem::path& fallback,
                                                    const std::string& file, std::string_view text)
{
    // A base name with a folder part would leave the autosave folder.
    if (file.empty() || file.find('/') != std::string::npos) return std::nullopt;
    if (write_into(folder, file, text)) return folder;
    if (fallback != folder && write_into(fallback, file, text)) return fallback;
    return std::nullopt;
}

}   // namespace platform
