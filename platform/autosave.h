#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Autosave of the source editors: numbered copies of an editor's text, written in
// turn at a fixed interval of 15-second ticks into the folder "autosave" beside the
// source, so that sources of the same name in two folders keep their copies apart.
// A text without a file, and a source whose folder takes no copy, use the folder
// "autosave" of the program's data folder.
namespace platform {

struct AutosaveState {
    int ticks = 0;      // 15-second ticks since the last copy
    int number = 0;     // the copy written last
    std::string base;   // the base name `number` belongs to
};

// The source's file name ("UNTITLED" for a text without a file) less a final
// extension `ext` (".asm", ".bas") in any letter case.
std::string autosave_base(std::string_view file_name, std::string_view ext);

// One tick. When a copy is due, the file name to write (base.autosaveN<ext>); the
// numbering restarts at 1 when the base changes and wraps after `copies`.
std::optional<std::string> autosave_tick(AutosaveState& s, int interval_minutes, int copies,
                                         std::string_view file_name, std::string_view ext);

// The folder "autosave" beside a source; for an empty source path (no file), the
// fallback.
std::filesystem::path autosave_folder(const std::filesystem::path& source,
                                      const std::filesystem::path& fallback);

// Writes one copy into `folder` (created when missing) through the temporary-file
// writer, or into `fallback` when `folder` cannot take it. The folder written, or
// none when neither could be written.
std::optional<std::filesystem::path> write_autosave(const std::filesystem::path& folder,
                                                    const std::filesystem::path& fallback,
                                                    const std::string& file, std::string_view text);

}   // namespace platform
