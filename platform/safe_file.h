#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes bytes to a uniquely named temporary file in the target's folder and
// renames it over the target once the data is written and the file closed
// without error. On any failure the temporary file is removed, the old file
// stays as it was and the value is false. A link is followed, so the file it
// names is replaced and the link is kept.
bool write_file_safely(const std::filesystem::path& target, std::string_view bytes);

}   // namespace platform
