#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Autosave: numbered copies of the source pane's text, written in turn at a fixed
// interval of 15-second ticks, into the folder "autosave" of the program's data folder.
namespace asmedit {

struct AutosaveState {
    int ticks = 0;       // 15-second ticks since the last copy
    int number = 0;      // the copy written last
    std::string base;    // the base name `number` belongs to
};

// The caption's name after its first " - " ("UNTITLED" for a new source), less a
// final extension (".asm", or the BASIC editor's ".bas") in any letter case.
std::string autosave_base(std::string_view caption, std::string_view extension = ".asm");

// One tick. When a copy is due, the file name to write (base.autosaveN.asm); the
// numbering restarts at 1 when the base changes and wraps after `copies`.
std::optional<std::string> autosave_tick(AutosaveState& s, int interval_minutes, int copies,
                                         std::string_view caption,
                                         std::string_view extension = ".asm");

// Writes one copy (folder created when missing) through the temporary-file writer;
// false when it could not be written.
bool write_autosave(const std::filesystem::path& folder, const std::string& file,
                    std::string_view text);

}  // namespace asmedit
