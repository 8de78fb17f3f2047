#pragma once

#include "basic/compiler_state.h"
#include "basicedit/basicedit_command_ids.h"

#include <array>
#include <string>

namespace platform {
class SettingsStore;
}   // namespace platform

// The compiler options of the BASIC editor's Options menu: what each item is called,
// where it is kept, and what the compiler takes of them at each compilation.
namespace basicedit {

// The values as stored: 1 on, 0 off; another stored value is kept as it is and
// counts as off.
struct CompilerOptionValues {
    int show_warnings = 1;
    int skip_unused = 0;
    int init_variables = 0;
    int optimize_variables = 1;
    int assistant = 1;
    int compile_progress = 1;
    int auto_select_asm = 1;
};

struct CompilerOptionItem {
    const char* control;   // the menu item's name
    const char* caption;
    const char* key;   // its setting
    int CompilerOptionValues::*value;
};

// In the order of the Options menu and of their reading at set-up.
inline constexpr std::array<CompilerOptionItem, 7> compiler_option_items{{
    {cmd::menushowwarnings, "Show Warnings", "Show Warnings", &CompilerOptionValues::show_warnings},
    {cmd::menuskipunused, "Do Not Compile Unused Code", "Do Not Compile Unused",
     &CompilerOptionValues::skip_unused},
    {cmd::menuinitvariables, "Initialize Variables On Declaration", "Initialize Variables",
     &CompilerOptionValues::init_variables},
    {cmd::menuoptimizevariables, "Optimize Variables Declaration", "Optimize Variables",
     &CompilerOptionValues::optimize_variables},
    {cmd::menuassistant, "Reference Manual Assistant", "Assistant",
     &CompilerOptionValues::assistant},
    {cmd::menucompileprogress, "Show Compile Progress", "Show Compile Progress",
     &CompilerOptionValues::compile_progress},
    {cmd::menuautoselectasm, "Automatically Select Compiled ASM File",
     "Automatically Select Compiled ASM File", &CompilerOptionValues::auto_select_asm},
}};

// Each value from its setting, a missing one written with its default.
CompilerOptionValues read_compiler_options(const platform::SettingsStore& store);

// An item clicked: its check mark turns over, the value becomes 1 when it is now
// checked (it was not 1) and 0 otherwise, and is saved. The new value.
int toggle_compiler_option(CompilerOptionValues& values, const CompilerOptionItem& item,
                           platform::SettingsStore& store);

// What the compiler reads of them, with the folder it writes into, the clock text
// of its header and the expression setting it reads from the store.
basic::CompileOptions compile_options(const CompilerOptionValues& values,
                                      const platform::SettingsStore& store,
                                      const std::string& folder, const std::string& clock_text);

}   // namespace basicedit
