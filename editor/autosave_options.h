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
namespace editor {

struct AutosaveKeys {
    const char* on;         // 1 or 0
    const char* interval;   // minutes, 3-30 when asked
    const char* copies;     // 1-10 when asked
};

struct AutosaveOptions {
    bool on = true;
    int interval = 10;
    int copies = 3;
};
// The stored values (defaults 1, 10 and 3), the interval kept within 3-30 minutes
// and the copies within 1-10, the ranges the command asks for;
// on only when 1.
AutosaveOptions read_autosave_options(const platform::SettingsStore& store,
                                      const AutosaveKeys& keys);
// The "Auto Save" command: switches the autosave and, when it is now on, asks the
// interval and the number of copies; an answer out of range keeps the old value
// and says so in a notice beside `owner`. Every change is stored.
void toggle_autosave_options(shell::AppContext& ctx, QWidget* owner, const AutosaveKeys& keys,
                             AutosaveOptions& o);

}   // namespace editor
