/*
 * Moves the main settings between the settings store and their mirrors in Options and
 * core::Machine. The switch_options table drives both directions: load_main_settings reads each
 * entry through read_switch and returns the check marks in table order, while set_switch writes a
 * mirror and its setting together. find_switch maps a menu control name to its entry for the click
 * handler. The remaining functions turn typed prompt answers into range-checked values and format
 * or read the stored clock and arrangement texts.
 */
#include "shell/options.h"

#include "core/hex_text.h"
#include "core/machine.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"

#include <charconv>

namespace shell {

// Fields in order: control, caption, setting, kind, default_on, refused_while_running,
// on_unless_off, set_mirror. The position of an entry is its index in OptionChecks, so reordering
// changes which mark each item gets.
const std::array<SwitchOption, switch_option_count> switch_options = {{
    {cmd::menuenablelogging, "Enable Logging", "Enable Logging", SwitchKind::on_off_text, false,
     true, false, [](Options& o, core::Machine&, int v) { o.opt_logging = v != 0; }},
    {cmd::menuhaltstopssimulation, "HALT Stops Simulation", "HALT Stops Simulation",
     SwitchKind::on_off_text, true, false, false,
     [](Options&, core::Machine& m, int v) { m.opt_halt_stops = v != 0; }},
    {cmd::menuffpowerondefaults, "FF Power On Defaults", "FF Power On Defaults",
     SwitchKind::on_off_text, true, true, true,
     [](Options&, core::Machine& m, int v) { m.opt_ff_defaults = v != 0; }},
    {cmd::menurefreshmemoryeditor, "Refresh Memory Editor", "Refresh Memory Editor",
     SwitchKind::on_off_text, true, false, false,
     [](Options& o, core::Machine&, int v) { o.opt_refresh_memory = v != 0; }},
    {cmd::menuascii, "Show ASCII Characters", "Show ASCII Characters", SwitchKind::one_zero_number,
     true, false, false, [](Options& o, core::Machine&, int v) { o.opt_show_ascii = v == 1; }},
    {cmd::menurefreshbreakpointsmanager, "Refresh Breakpoints Manager",
     "Refresh Breakpoints Manager", SwitchKind::on_off_text, true, false, false,
     [](Options& o, core::Machine&, int v) { o.opt_refresh_breakpoints = v != 0; }},
    {cmd::menusavepositions, "Save Positions", "Save Positions", SwitchKind::on_off_text, true,
     false, true, [](Options& o, core::Machine&, int v) { o.opt_save_positions = v != 0; }},
    {cmd::menuontop, "Save Always On Top", "Save Always On Top", SwitchKind::one_zero_text, true,
     false, false, [](Options& o, core::Machine&, int v) { o.opt_save_on_top = v == 1; }},
    {cmd::menuconfirm, "Show Pop-up Info Message Boxes", "Show Confirmations",
     SwitchKind::on_off_text, false, false, false,
     [](Options& o, core::Machine&, int v) { o.opt_confirmations = v != 0; }},
    {cmd::menuunofficial, "Enable Unofficial Instructions", "Enable Unofficial Instructions",
     SwitchKind::one_zero_number, false, true, false,
     [](Options&, core::Machine& m, int v) { m.opt_unofficial = v; }},
    {cmd::menuinprompt, "Prompt For Value Before IN Instruction", "Prompt Before IN",
     SwitchKind::on_off_text, true, false, false,
     [](Options& o, core::Machine&, int v) { o.opt_prompt_in = v != 0; }},
    {cmd::menuinlog, "Enable IN/OUT Instructions Logging", "Log IN And OUT",
     SwitchKind::on_off_text, false, true, false,
     [](Options& o, core::Machine&, int v) { o.opt_log_io = v != 0; }},
    {cmd::menutracking, "Basic Program Tracking", "Basic Program Tracking",
     SwitchKind::one_zero_number, true, false, false,
     [](Options& o, core::Machine&, int v) { o.opt_basic_tracking = v == 1; }},
}};

// A linear search over the thirteen entries; an unknown control gives nullptr.
const SwitchOption* find_switch(const QString& control)
{
    for (const SwitchOption& s : switch_options)
        if (control == QLatin1String(s.control)) return &s;
    return nullptr;
}

namespace {
// Reads a text setting's leading number and rounds it with platform::rounded_int.
int rounded_text_setting(const platform::SettingsStore& s, const char* name, const char* dflt)
{
    const std::string t = s.get_setting(name, dflt);
    return platform::rounded_int(platform::leading_number(t));
}

// Reads one switch: its mirror and whether its item is checked.
bool read_switch(const SwitchOption& item, const platform::SettingsStore& s, Options& o,
                 core::Machine& m)
{
    switch (item.kind) {
    case SwitchKind::on_off_text: {
        const std::string v = s.get_setting(item.setting, item.default_on ? "ON" : "OFF");
        // For example, a stored "yes" with on_unless_off set turns the mirror on but leaves the
        // item unchecked; without the flag, the mirror stays off.
        const bool on = item.on_unless_off ? v != "OFF" : v == "ON";
        item.set_mirror(o, m, on ? 1 : 0);
        return v == "ON";
    }
    case SwitchKind::one_zero_number: {
        // The stored number reaches the mirror unchanged. A stored 2 sets opt_unofficial to 2 but
        // turns the ASCII and tracking mirrors off, and all three items stay unchecked.
        const int v = s.get_setting_long(item.setting, item.default_on ? 1 : 0);
        item.set_mirror(o, m, v);
        return v == 1;
    }
    case SwitchKind::one_zero_text: {
        const int v = rounded_text_setting(s, item.setting, item.default_on ? "1" : "0");
        item.set_mirror(o, m, v);
        return v == 1;
    }
    }
    // Reached only for a kind value outside the enumeration.
    return false;
}
}   // namespace

int load_main_settings(const platform::SettingsStore& s, const QString& data_folder, Options& o,
                       core::Machine& m, OptionChecks& checks)
{
    // In the file-name encoding, as `remember_last_path` writes it.
    o.last_path = qt_path(s.get_setting("Last Path", byte_path(data_folder)));
    for (std::size_t i = 0; i < switch_options.size(); ++i)
        checks[i] = read_switch(switch_options[i], s, o, m);
    o.next_basic_rate =
        s.get_setting_long("Run To Next BASIC Statement Simulation Rate", next_basic_rate_default);
    // Valid indexes are 0-3; anything else falls back to the default of 2 ("Extremely Fast").
    if (o.next_basic_rate < 0 || o.next_basic_rate >= int(next_basic_rate_texts.size()))
        o.next_basic_rate = next_basic_rate_default;
    // Unlike clock_answer, the stored frequency is not range-checked here.
    m.clock_mhz =
        static_cast<float>(platform::leading_number(s.get_setting("Clock Frequency", "4")));
    o.start_address = rounded_text_setting(s, "Starting Address", "0");
    o.obj_load_offset = s.get_setting_long("Offset Address For OBJ Files Loading", 0);
    // Returned as stored, with no clamping to the valid rates.
    return rounded_text_setting(s, "Simulation Rate", "4");
}

void set_switch(const SwitchOption& item, bool on, const platform::SettingsStore& store, Options& o,
                core::Machine& m)
{
    // The mirror always receives 1 or 0 here, whatever the kind.
    item.set_mirror(o, m, on ? 1 : 0);
    switch (item.kind) {
    case SwitchKind::on_off_text: store.save_setting(item.setting, on ? "ON" : "OFF"); break;
    case SwitchKind::one_zero_number: store.save_setting_long(item.setting, on ? 1 : 0); break;
    case SwitchKind::one_zero_text: store.save_setting(item.setting, on ? "1" : "0"); break;
    }
}

// Text without a leading number gives 0, which callers treat as no answer.
int typed_whole_number(const QString& answer)
{
    return platform::rounded_int(platform::leading_number(platform::latin1_bytes(answer)));
}

std::optional<float> clock_answer(const QString& answer)
{
    // Compared in single precision, so a typed 0.01 is inside the range.
    const auto f = static_cast<float>(platform::leading_number(platform::latin1_bytes(answer)));
    if (f >= 0.01f && f <= 120.0f) return f;
    return std::nullopt;
}

std::optional<int> address_answer(const QString& answer)
{
    QString t = answer;
    // Short answers are padded on the left, so "1a" becomes "001A". Longer answers are passed as
    // they are, and hex4_value decides whether they are accepted.
    if (t.size() < 4) t = QString(4 - t.size(), QLatin1Char('0')) + t;
    const int v = core::hex4_value(platform::latin1_bytes(t.toUpper()));
    // A negative value from hex4_value marks text that is not four hex digits.
    if (v < 0) return std::nullopt;
    return v;
}

std::optional<int> refresh_interval_answer(const QString& answer)
{
    const int n = typed_whole_number(answer);
    if (n >= 1 && n <= 2000) return n;
    return std::nullopt;
}

std::string clock_setting_text(float mhz)
{
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, mhz, std::chars_format::general, 7);
    std::string t = error == std::errc() ? std::string(buffer, end) : std::string("0");
    // Only a leading "0." loses its zero, so "10.5" is stored unchanged.
    if (t.rfind("0.", 0) == 0) t.erase(0, 1);
    return t;
}

RegisterArrangement arrange_mode(const platform::SettingsStore& store)
{
    // Only a rounded value of 1 selects two a row; a missing or other value gives one a row.
    return rounded_text_setting(store, "Arrange Mode", "0") == 1 ? RegisterArrangement::two_a_row
                                                                 : RegisterArrangement::one_a_row;
}

void save_arrange_mode(const platform::SettingsStore& store, RegisterArrangement arrangement)
{
    store.save_setting("Arrange Mode", arrangement == RegisterArrangement::two_a_row ? "1" : "0");
}

}   // namespace shell
