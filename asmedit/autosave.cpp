#include "asmedit/autosave.h"

#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <system_error>

namespace asmedit {

std::string autosave_base(std::string_view caption, std::string_view extension)
{
    const std::size_t dash = caption.find(" - ");
    std::string base(dash == std::string_view::npos ? std::string_view() : caption.substr(dash + 3));
    if (base.size() >= extension.size()
        && text::to_lower(std::string_view(base).substr(base.size() - extension.size()))
               == extension)
        base.resize(base.size() - extension.size());
    return base;
}

std::optional<std::string> autosave_tick(AutosaveState& s, int interval_minutes, int copies,
                                         std::string_view caption, std::string_view extension)
{
    if (++s.ticks != interval_minutes * 4) return std::nullopt;
    const std::string base = autosave_base(caption, extension);
    if (base != s.base) {
        s.base = base;
        s.number = 0;
    }
    if (++s.number > copies) s.number = 1;
    s.ticks = 0;
    return base + ".autosave" + std::to_string(s.number) + std::string(extension);
}

bool write_autosave(const std::filesystem::path& folder, const std::string& file,
                    std::string_view text)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A base name with a folder part would leave the autosave folder.
    if (file.find('/') != std::string::npos) return false;
    return platform::write_file_safely(folder / file, text);
}

}  // namespace asmedit
