/*
 * Works out and writes the editors' autosave copies. The caller keeps an AutosaveState between
 * calls and calls autosave_tick once per tick. The tick counts up, and at four ticks per interval
 * minute it takes the base name from the window caption through autosave_base and returns the next
 * numbered file name. write_autosave then writes that name into the autosave folder.
 * read_autosave_options and toggle_autosave_options read and change the three settings that drive
 * the tick.
 */
#include "asmedit/autosave.h"

#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/plain_text.h"
#include "platform/safe_file.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"

#include <system_error>

namespace asmedit {

std::string autosave_base(std::string_view caption, std::string_view extension)
{
    // The name is everything after the first " - ", so "Assembler - prog.ASM" gives "prog.ASM"; a
    // caption with no such dash gives an empty base.
    const std::size_t dash = caption.find(" - ");
    std::string base(dash == std::string_view::npos ? std::string_view() : caption.substr(dash + 3));
    // Only the tail is lowered for the comparison, so "prog.ASM" against ".asm" loses its
    // extension and gives "prog", and the name keeps its own case.
    if (base.size() >= extension.size()
        && text::to_lower(std::string_view(base).substr(base.size() - extension.size()))
               == extension)
        base.resize(base.size() - extension.size());
    return base;
}

std::optional<std::string> autosave_tick(AutosaveState& s, int interval_minutes, int copies,
                                         std::string_view caption, std::string_view extension)
{
    // The count must equal interval*4 exactly: with a 10-minute interval the 40th tick is due, and
    // the count restarts below.
    if (++s.ticks != interval_minutes * 4) return std::nullopt;
    const std::string base = autosave_base(caption, extension);
    if (base != s.base) {
        s.base = base;
        s.number = 0;
    }
    // With 3 copies the numbers run 1, 2, 3, 1, 2, and so on; a new base starts again at 1 because
    // number was reset to 0 above.
    if (++s.number > copies) s.number = 1;
    s.ticks = 0;
    return base + ".autosave" + std::to_string(s.number) + std::string(extension);
}

AutosaveOptions read_autosave_options(const platform::SettingsStore& store,
                                      const AutosaveKeys& keys)
{
    AutosaveOptions o;
    o.on = store.get_setting_long(keys.on, 1);
    o.interval = store.get_setting_long(keys.interval, 10);
    o.copies = store.get_setting_long(keys.copies, 3);
    return o;
}

void toggle_autosave_options(shell::AppContext& ctx, QWidget* owner, const AutosaveKeys& keys,
                             AutosaveOptions& o)
{
    // 1 - on turns 1 into 0 and 0 into 1; the new state is stored before any question is asked.
    o.on = 1 - o.on;
    ctx.settings.save_setting_long(keys.on, o.on);
    if (o.on == 0) return;
    // A cancelled box answers "", which counts as 0 and is refused.
    auto ask = [&ctx, owner](const char* prompt, const char* key, int low, int high,
                                    const char* refusal, int& value) {
        const QString a = ctx.dialogs.input_box(QString::fromLatin1(prompt), QString::number(value));
        // The answer is read as Latin-1 and its leading number is rounded to an int before the
        // range check.
        const int v = platform::rounded_int(platform::leading_number(a.toLatin1().toStdString()));
        if (v >= low && v <= high) {
            value = v;
            ctx.settings.save_setting_long(key, v);
        } else {
            ctx.notice(QString::fromLatin1(refusal), platform::MsgStyle::information, owner);
        }
    };
    ask("Define Auto Save time interval [3-30min].", keys.interval, 3, 30,
        "Allowed range 3-30min. Value unchanged...", o.interval);
    ask("Define Auto Save number of copies [1-10].", keys.copies, 1, 10,
        "Allowed range 1-10. Value unchanged...", o.copies);
}

bool write_autosave(const std::filesystem::path& folder, const std::string& file,
                    std::string_view text)
{
    std::error_code ec;
    // The error code keeps a failed folder creation from throwing; such a failure is left for the
    // write to report.
    std::filesystem::create_directories(folder, ec);
    // A base name with a folder part would leave the autosave folder.
    if (file.find('/') != std::string::npos) return false;
    return platform::write_file_safely(folder / file, text);
}

}  // namespace asmedit
