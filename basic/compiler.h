#pragma once

#include <string>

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

void compile_basic(CompilerState& st, const std::string& file_name, const std::string& source_text,
                   std::string& result);

// Shows or hides the editor's "Warnings!" box for the current warnings.
void update_warnings_box(CompilerState& st);

// The two reports the BASIC editor shows.
std::string user_variables_text(const CompilerState& st);
std::string instruction_usage_text(CompilerState& st);

}   // namespace basic
