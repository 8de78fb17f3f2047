#pragma once

#include <string>
#include <string_view>

#include "basic/compiler_state.h"

// The BASIC compiler: turns a BASIC source into <name>.asm in
// options.last_path. compile_basic compiles the whole source twice (pass 1
// learns what is used, pass 2 writes); the first error ends it, is shown
// through host.error_box and leaves compile_error_line above 0 and the file of
// an earlier compilation untouched. result receives the success message or "".
namespace basic {

// The name of the assembler source compiled from the BASIC source `file_name`: the
// same name, a final ".bas" (any letter case) replaced by ".asm".
std::string compiled_asm_name(const std::string& file_name);

// The file an Include or IncludeASM line names: a bare name, and a name with a folder
// that does not start at the root, lie in `last_path` (the source's folder, ending in a
// separator), never in the program's current folder; "\\" stands for "/".
std::string include_path(std::string_view last_path, std::string_view name);

void compile_basic(CompilerState& st, const std::string& file_name, const std::string& source_text,
                   std::string& result);

// Shows or hides the editor's "Warnings!" box for the current warnings.
void update_warnings_box(CompilerState& st);

// The two reports the BASIC editor shows.
std::string user_variables_text(const CompilerState& st);
std::string instruction_usage_text(CompilerState& st);

}   // namespace basic
