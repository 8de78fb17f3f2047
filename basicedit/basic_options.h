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

// The options as the program reads them. Each is stored as 1 (on) or 0 (off); a
// stored value other than those leaves its item unchecked and reads as off, except
// for the assistant and the compile progress, which are on unless stored as 0.
struct CompilerOptionValues {
    bool show_warnings = true;
    bool skip_unused = false;
    bool init_variables = false;
    bool optimize_variables = true;
    bool assistant = true;
    bool compile_progress = true;
    bool auto_select_asm = true;
    // The numbers as stored, in the order of compiler_option_items: an item is
    // checked only at 1.
    std::array<long, 7> stored{1, 0, 0, 1, 1, 1, 1};
};

struct CompilerOptionItem {
    const char* control;   // the menu item's name
    const char* caption;
    const char* key;   // its setting
    bool CompilerOptionValues::*value;
    bool on_unless_zero;   // how a stored value other than 0 and 1 reads
};

// In the order of the Options menu and of their reading at set-up.
inline constexpr std::array<CompilerOptionItem, 7> compiler_option_items{{
    {cmd::menushowwarnings, "Show Warnings", "Show Warnings", &CompilerOptionValues::show_warnings,
     false},
    {cmd::menuskipunused, "Do Not Compile Unused Code", "Do Not Compile Unused",
     &CompilerOptionValues::skip_unused, false},
    {cmd::menuinitvariables, "Initialize Variables On Declaration", "Initialize Variables",
     &CompilerOptionValues::init_variables, false},
    {cmd::menuoptimizevariables, "Optimize Variables Declaration", "Optimize Variables",
     &CompilerOptionValues::optimize_variables, false},
    {cmd::menuassistant, "Reference Manual Assistant", "Assistant",
     &CompilerOptionValues::assistant, true},
    {cmd::menucompileprogress, "Show Compile Progress", "Show Compile Progress",
     &CompilerOptionValues::compile_progress, true},
    {cmd::menuautoselectasm, "Automatically Select Compiled ASM File",
     "Automatically Select Compiled ASM File", &CompilerOptionValues::auto_select_asm, false},
}};

// Each value from its setting, a missing one written with its default.
CompilerOptionValues read_compiler_options(const platform::SettingsStore& store);

// Whether the item is checked: its stored value is 1.
bool compiler_option_checked(const CompilerOptionValues& values, const CompilerOptionItem& item);

// An item clicked: its check mark turns over, the option is on when it is now
// checked (it was not 1) and off otherwise, and is saved as 1 or 0. The new value.
bool toggle_compiler_option(CompilerOptionValues& values, const CompilerOptionItem& item,
                            platform::SettingsStore& store);

// What the compiler reads of them, with the folder it writes into, the clock text
// of its header and the expression setting it reads from the store.
basic::CompileOptions compile_options(const CompilerOptionValues& values,
                                      const platform::SettingsStore& store,
                                      const std::string& folder, const std::string& clock_text);

}   // namespace basicedit
