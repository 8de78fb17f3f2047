#pragma once

class QWidget;
namespace platform {
class SettingsStore;
}   // namespace platform
namespace shell {
struct AppContext;
}   // namespace shell

// The autosave switch and its two numbers, as an editor window keeps them under its
// own setting names, and the "Auto Save" command that changes them.
namespace asmedit {

struct AutosaveKeys {
    const char* on;         // 1 or 0
    const char* interval;   // minutes, 3-30 when asked
    const char* copies;     // 1-10 when asked
};
inline constexpr AutosaveKeys asm_autosave_keys{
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

}   // namespace asmedit
