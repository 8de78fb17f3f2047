#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QWidget;
namespace platform { class SettingsStore; }
namespace shell { struct AppContext; }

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

// An editor window's three autosave settings, by their names.
struct AutosaveKeys {
    const char* on;         // 1 or 0
    const char* interval;   // minutes, 3-30 when asked
    const char* copies;     // 1-10 when asked
};
inline constexpr AutosaveKeys assembler_autosave_keys{
    "Assembler Auto Save", "Assembler Auto Save Interval", "Assembler Auto Save Copies"};
inline constexpr AutosaveKeys basic_autosave_keys{"Basic Compiler Auto Save",
                                                  "Basic Compiler Auto Save Interval",
                                                  "Basic Compiler Auto Save Copies"};

struct AutosaveOptions {
    int on = 1;
    int interval = 10;
    int copies = 3;
};
// The stored values, not range-checked (defaults 1, 10 and 3).
AutosaveOptions read_autosave_options(const platform::SettingsStore& store,
                                      const AutosaveKeys& keys);
// The "Auto Save" command: switches the autosave and, when it is now on, asks the
// interval and the number of copies; an answer out of range keeps the old value
// and says so in a notice beside `owner`. Every change is stored.
void toggle_autosave_options(shell::AppContext& ctx, QWidget* owner, const AutosaveKeys& keys,
                             AutosaveOptions& o);

// Writes one copy (folder created when missing) through the temporary-file writer;
// false when it could not be written.
bool write_autosave(const std::filesystem::path& folder, const std::string& file,
                    std::string_view text);

}  // namespace asmedit
