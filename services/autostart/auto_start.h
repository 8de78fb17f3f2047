#pragma once

#include "shell/form.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {
class SettingsStore;
}   // namespace platform

// Auto start: at start-up the chosen tool windows open and the last program reloads;
// at exit the open windows can be remembered.
//
//     AutoStartOptions o;   // the program's copy, from start-up to exit
//     auto_start_windows(store, o, windows);              // end of the main window's load
//     remember_open_windows(store, o, window_open, path); // its unload, before the others go
namespace services {

enum class AutoStart {
    program,
    devices,
    ports,
    program2,
    program3,
    assembler,
    compiler,
    inter,
    watch,
    hex,
    bas,
    asm_source,
    remember,
};
inline constexpr std::size_t auto_start_count = 13;

struct AutoStartOption {
    AutoStart id;
    std::string_view setting;          // "Auto Start Program" ...
    std::string_view default_text;     // "0" or "1"
    std::string_view caption;          // its check box in "Auto Start Options"
    std::optional<shell::Form> form;   // the window; none for the file options
    std::string_view tool_item;        // the Tools item that opens the window; "" for files
};

// In the order the settings are read, written and shown.
extern const std::array<AutoStartOption, auto_start_count> auto_start_options;

struct AutoStartOptions {
    std::array<int, auto_start_count> values{};

    int& operator[](AutoStart a) { return values[static_cast<std::size_t>(a)]; }
    int operator[](AutoStart a) const { return values[static_cast<std::size_t>(a)]; }
    // An option acts only when it is exactly 1.
    bool on(AutoStart a) const { return (*this)[a] == 1; }
};

// Each option is the rounded number of its text; a text that is no number gives 0;
// a missing setting is created with its default.
AutoStartOptions load_auto_start_settings(const platform::SettingsStore& store);
// Writes the thirteen as "0", "1" (the decimal text of each value).
void save_auto_start_settings(const platform::SettingsStore& store, const AutoStartOptions& o);

// What auto start acts on: the main window, the Tools windows and the program reload.
class AutoStartWindows {
public:
    virtual ~AutoStartWindows() = default;
    virtual void show_main() = 0;
    // Opens a Tools window as its menu item does; a window not part of the program
    // (its item never joined) opens nothing.
    virtual void show_tool(std::string_view item) = 0;
    // Loads "Auto Start Hex File" into the simulator, as Load Program does.
    virtual void reload_program() = 0;
    // Lets pending window events run.
    virtual void yield() = 0;
};

// Shows the main window, loads the options, then opens the BASIC compiler, the
// assembler, the last program, the three memory editors, the devices, the ports
// editor, the interactive editor and the watch window, as their options say,
// yielding after each step.
void auto_start_windows(const platform::SettingsStore& store, AutoStartOptions& options,
                        AutoStartWindows& windows);

// With "Remember Last Session" on: the nine window options follow the windows open
// now, all thirteen are saved, and "Auto Start Hex File" names the loaded program.
void remember_open_windows(const platform::SettingsStore& store, AutoStartOptions& options,
                           const shell::WindowOpen& window_open, std::string_view program_file);

}   // namespace services
