#include "editor/autosave_options.h"

#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"

#include <algorithm>

namespace editor {

AutosaveOptions read_autosave_options(const platform::SettingsStore& store,
                                      const AutosaveKeys& keys)
{
    AutosaveOptions o;
    o.on = store.get_setting_long(keys.on, 1) == 1;
    // A hand-edited value is kept within the range the question allows.
    o.interval = std::clamp(store.get_setting_long(keys.interval, 10), 3, 30);
    o.copies = std::clamp(store.get_setting_long(keys.copies, 3), 1, 10);
    return o;
}

void toggle_autosave_options(shell::AppContext& ctx, QWidget* owner, const AutosaveKeys& keys,
                             AutosaveOptions& o)
{
    o.on = !o.on;
    ctx.settings.save_setting_long(keys.on, o.on ? 1 : 0);
    if (!o.on) return;
    // A cancelled box answers "", which counts as 0 and is refused.
    auto ask = [&ctx, owner](const char* prompt, const char* key, int low, int high,
                             const char* refusal, int& value) {
        const QString a =
            ctx.dialogs.input_box(QString::fromLatin1(prompt), QString::number(value));
        const int v = platform::rounded_int(platform::leading_number(platform::latin1_bytes(a)));
        if (v >= low && v <= high) {
            value = v;
            ctx.settings.save_setting_long(key, v);
        } else {
            ctx.notice(QString::fromLatin1(refusal), platform::MsgStyle::information, owner);
        }
    };
    ask("Define Auto Save time interval [3-30min].", keys.interval, 3, 30,
        "Allowed range 3-30min. Value unchanged...", o.interval);
    // Copies rotate from the newest on disk, so with one copy the copy a crash left is
    // the first to go.
    ask("Define Auto Save number of copies [1-10].\r\nWith 1 copy, the first copy the next "
        "run writes with edits replaces the copy left by a crash.",
        keys.copies, 1, 10, "Allowed range 1-10. Value unchanged...", o.copies);
}

}   // namespace editor
