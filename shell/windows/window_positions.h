#pragma once

#include "shell/form.h"
#include "shell/windows/twips.h"

#include <array>

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

// The tool windows (all but the main window), in the order they are visited.
inline constexpr std::array<Form, 18> tool_windows = {
    Form::memory_editor,    Form::memory_editor_2, Form::memory_editor_3,    Form::devices,
    Form::assembler_editor, Form::breakpoints,     Form::disassembler,       Form::basic_editor,
    Form::ieee754,          Form::log_viewer,      Form::interactive_editor, Form::ports_editor,
    Form::modules,          Form::watch,           Form::text_viewer,        Form::basic_editor_2,
    Form::warnings_viewer,  Form::help_viewer};

// Stored places below zero (off the left or top screen edge) go back to their defaults:
// "2000"/"1230" for the main window, "3000"/"1850" for the others. Missing values are
// created with the defaults.
void reset_window_positions(const platform::SettingsStore& store);

// The stored place of a window, "Window<n> Left" and "Window<n> Top" (twips);
// `current` stands in for a missing value.
TwipPoint stored_place(const platform::SettingsStore& store, Form form, TwipPoint current);
void save_place(const platform::SettingsStore& store, Form form, TwipPoint place);

}   // namespace shell
