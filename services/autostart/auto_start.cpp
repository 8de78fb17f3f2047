/*
 * Holds the table of the thirteen auto-start options, indexed by AutoStart value, with the
 * start-up and exit routines built on it. Options load as the rounded number of each setting's
 * text and save as decimal text. auto_start_windows shows the main window, reloads the options
 * into the caller's object and opens windows in a fixed order, yielding after each step.
 * remember_open_windows, unless Remember is 0, sets the window options from the open forms and
 * saves them with the program path.
 */
#include "services/autostart/auto_start.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/command_ids.h"

#include <string>

namespace services {

using shell::Form;
constexpr std::nullopt_t no_window = std::nullopt;

// Entries must stay in AutoStart order, since option() indexes this array by the enum's value.
const std::array<AutoStartOption, auto_start_count> auto_start_options = {{
    {AutoStart::program, "Auto Start Program", "0", "Memory Editor", Form::memory_editor,
     shell::cmd::menueditor},
    {AutoStart::devices, "Auto Start Devices", "0", "Peripheral Devices", Form::devices,
     shell::cmd::menuperipheral},
    {AutoStart::ports, "Auto Start Ports", "0", "I/O Ports Editor", Form::ports_editor,
     shell::cmd::menuio},
    {AutoStart::program2, "Auto Start Program 2", "0", "Memory Editor 2", Form::memory_editor_2,
     shell::cmd::menueditor2},
    {AutoStart::program3, "Auto Start Program 3", "0", "Memory Editor 3", Form::memory_editor_3,
     shell::cmd::menueditor3},
    {AutoStart::assembler, "Auto Start Assembler", "0", "Assembler", Form::assembler_editor,
     shell::cmd::menuassembler},
    {AutoStart::compiler, "Auto Start Compiler", "0", "Basic Compiler", Form::basic_editor,
     shell::cmd::menucompiler},
    {AutoStart::inter, "Auto Start Inter", "0", "Interactive Assembler Editor",
     Form::interactive_editor, shell::cmd::menuinteractive},
    {AutoStart::watch, "Auto Start Watch", "0", "Watch Variables", Form::watch,
     shell::cmd::menuwatch},
    {AutoStart::hex, "Auto Start Hex", "1", "Last OBJ/HEX file loaded in the simulator", no_window,
     ""},
    {AutoStart::bas, "Auto Start Bas", "1", "Last BAS file loaded in the basic compiler", no_window,
     ""},
    {AutoStart::asm_source, "Auto Start Asm", "1", "Last ASM file loaded in the assembler",
     no_window, ""},
    {AutoStart::remember, "Auto Start Remember", "1", "Remember Last Session", no_window, ""},
}};

namespace {
const AutoStartOption& option(AutoStart a)
{
    return auto_start_options[static_cast<std::size_t>(a)];
}

int stored_value(const platform::SettingsStore& store, const AutoStartOption& o)
{
    // A stored "1.6" rounds to 2, which on() does not count as on.
    return platform::rounded_int(
        platform::leading_number(store.get_setting(o.setting, o.default_text)));
}
}   // namespace

AutoStartOptions load_auto_start_settings(const platform::SettingsStore& store)
{
    AutoStartOptions o;
    for (const AutoStartOption& a : auto_start_options) o[a.id] = stored_value(store, a);
    return o;
}

void save_auto_start_settings(const platform::SettingsStore& store, const AutoStartOptions& o)
{
    for (const AutoStartOption& a : auto_start_options)
        store.save_setting(a.setting, std::to_string(o[a.id]));
}

void auto_start_windows(const platform::SettingsStore& store, AutoStartOptions& options,
                        AutoStartWindows& windows)
{
    windows.show_main();
    // The reload replaces what the caller's object held, and remember_open_windows later works
    // from it.
    options = load_auto_start_settings(store);
    windows.yield();
    auto open = [&](AutoStart a) {
        if (options.on(a)) windows.show_tool(option(a).tool_item);
        windows.yield();
    };
    open(AutoStart::compiler);
    open(AutoStart::assembler);
    // Only the hex option acts here; the bas and asm options are loaded but not read.
    if (options.on(AutoStart::hex)) windows.reload_program();
    windows.yield();
    for (AutoStart a : {AutoStart::program, AutoStart::program2, AutoStart::program3,
                        AutoStart::devices, AutoStart::ports, AutoStart::inter, AutoStart::watch})
        open(a);
}

void remember_open_windows(const platform::SettingsStore& store, AutoStartOptions& options,
                           const shell::WindowOpen& window_open, std::string_view program_file)
{
    // Any non-zero value goes on here, unlike on(), which wants exactly 1.
    if (options[AutoStart::remember] == 0) return;
    for (const AutoStartOption& a : auto_start_options)
        if (a.form) options[a.id] = window_open[*a.form] ? 1 : 0;
    save_auto_start_settings(store, options);
    // The path is saved whether or not it is empty.
    store.save_setting("Auto Start Hex File", program_file);
}

}   // namespace services
