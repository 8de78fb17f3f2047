#pragma once

#include <QString>

namespace core { struct Machine; }
namespace platform { class SettingsStore; }

namespace shell {

// Mirrors of the main settings, read once at start and written back by the Options
// commands. The mirrors the core reads live in core::Machine.
struct Options {
    QString last_path;
    bool opt_logging = false;
    bool opt_refresh_memory = true;
    int opt_show_ascii = 1;
    bool opt_refresh_breakpoints = true;
    bool opt_save_positions = true;
    bool opt_prompt_in = true;
    bool opt_log_io = false;
    bool opt_confirmations = false;
    int opt_save_on_top = 1;
    int next_basic_rate = 2;
    int opt_basic_tracking = 1;
    int start_address = 0;
    int obj_load_offset = 0;
};

// Check marks of the on/off Options items: "ON" (or 1) checked, anything else not.
struct OptionChecks {
    bool enable_logging = false, halt_stops = false, ff_defaults = false,
         refresh_memory = false, show_ascii = false, refresh_breakpoints = false,
         save_positions = false, unofficial = false, prompt_in = false, log_io = false,
         confirmations = false, save_on_top = false, basic_tracking = false;
};

// Reads the main settings in their order into the mirrors; returns the stored
// "Simulation Rate", rounded (it may lie outside 1-6).
int load_main_settings(const platform::SettingsStore& store, const QString& data_folder,
                       Options& options, core::Machine& machine, OptionChecks& checks);

}  // namespace shell
