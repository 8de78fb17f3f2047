#pragma once

#include "shell/run/sim_rate.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace core {
struct Machine;
}   // namespace core
namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

// The developer panel's access code: its setting, and the code in effect while none
// is stored.
inline constexpr std::string_view access_code_setting = "Developer Panel Access Code";
inline constexpr std::string_view access_code_default = "brandivel7264";

// Mirrors of the main settings, read once at start and written back by the Options
// commands. The mirrors the core reads live in core::Machine.
struct Options {
    QString last_path;
    bool opt_logging = false;
    bool opt_refresh_memory = true;
    bool opt_show_ascii = true;
    bool opt_refresh_breakpoints = true;
    bool opt_save_positions = true;
    bool opt_prompt_in = true;
    bool opt_log_io = false;
    bool opt_confirmations = false;
    bool opt_save_on_top = true;
    int next_basic_rate = 2;
    bool opt_basic_tracking = true;
    int start_address = 0;
    int obj_load_offset = 0;
};

// How an on/off setting is stored.
enum class SwitchKind {
    on_off_text,   // "ON" / "OFF"
    one_zero_number,
    one_zero_text,   // "1" / "0"
};

// One on/off Options item: its menu item, its setting and its mirror. The item is
// checked for "ON" or 1; any other stored value leaves it unchecked.
struct SwitchOption {
    const char* control;   // the menu item's name
    const char* caption;
    const char* setting;
    SwitchKind kind;
    bool default_on;
    bool refused_while_running;
    // A stored "ON"/"OFF" text that is neither: false leaves the mirror off, true on.
    bool on_unless_off;
    // Writes the mirror: 1 or 0 for a text, the stored number itself for a number
    // (a mirror that is a truth value is on for 1 only).
    void (*set_mirror)(Options&, core::Machine&, int value);
};

// The on/off items in menu order.
inline constexpr std::size_t switch_option_count = 13;
extern const std::array<SwitchOption, switch_option_count> switch_options;

const SwitchOption* find_switch(const QString& control);

// Check marks of the on/off items, in the order of switch_options.
using OptionChecks = std::array<bool, switch_option_count>;

// Reads the main settings in their order into the mirrors; returns the stored
// "Simulation Rate", rounded (it may lie outside 1-6). A stored option index out
// of its range gives the default.
int load_main_settings(const platform::SettingsStore& store, const QString& data_folder,
                       Options& options, core::Machine& machine, OptionChecks& checks);

// Turns a switch to `on`: the mirror and the stored setting.
void set_switch(const SwitchOption& item, bool on, const platform::SettingsStore& store,
                Options& options, core::Machine& machine);

// The options of "Run To Next BASIC Statement Simulation Rate", by next_basic_rate.
inline constexpr std::array<const char*, 4> next_basic_rate_texts = {"Normal", "Fast",
                                                                     "Extremely Fast", "Ultimate"};
inline constexpr std::array<SimRate, 4> next_basic_rates = {
    SimRate::normal, SimRate::fast, SimRate::extremely_fast, SimRate::ultimate};
inline constexpr int next_basic_rate_default = 2;

// Typed answers of the Options prompts; none when the answer is out of range or wrong.
std::optional<float> clock_answer(const QString& answer);            // 0.01 - 120 MHz
std::optional<int> address_answer(const QString& answer);            // hex 0000 - FFFF
std::optional<int> refresh_interval_answer(const QString& answer);   // 1 - 2000 ms
// The rounded value of a typed number (0 for none).
int typed_whole_number(const QString& answer);
// "Clock Frequency" as stored: seven significant digits at most, no 0 before the
// point (0.5 -> ".5").
std::string clock_setting_text(float mhz);

// The register panel's arrangement, by the numbers of "Arrange Mode".
enum class RegisterArrangement { one_a_row = 0, two_a_row = 1 };

// "Arrange Mode": 1 for two registers a row, 0 (also for any other value) for one.
RegisterArrangement arrange_mode(const platform::SettingsStore& store);
void save_arrange_mode(const platform::SettingsStore& store, RegisterArrangement arrangement);

}   // namespace shell
