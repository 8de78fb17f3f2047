#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace basic {

// One line of a run-time routine after its title comment. A line with a label is
// written "label:<TAB>instruction" (the instruction may be empty), any other line
// "<TAB>instruction".
struct RuntimeLine {
    std::string label;
    std::string instruction;
};

// A routine of the run-time library, appended once after the user code when its
// flag in comp_routine_used is set.
struct RuntimeRoutine {
    int flag = 0;                       // index into comp_routine_used, 1 to 26
    std::string emitter;                // e.g. "emit_integer_multiplication"
    std::string comment;                // title line, e.g. "; Integer Multiplication Routine"
    std::vector<std::string> entries;   // entry labels the compiled code calls
    std::vector<int> needs;             // flags of other routines this one calls
    std::vector<RuntimeLine> lines;     // the instruction lines, in order
};

constexpr int runtime_flag_count = 26;

// The routine of a flag, or nullptr when no routine of this library has that flag.
const RuntimeRoutine* runtime_routine(int flag);

// The routine one of whose entry labels is `label` ("M001", "D102", "C201"), or nullptr.
const RuntimeRoutine* runtime_routine_for_label(std::string_view label);

// A line as it goes into the generated file, without line end.
std::string runtime_line_text(const RuntimeLine& line);

// The routine of a flag as output lines: the title comment, then every instruction
// line as runtime_line_text gives it. Empty when there is no routine of that flag.
std::vector<std::string> runtime_routine_text(int flag);

// Every routine whose flag is set in `used` (used[k] for flag k; shorter vectors count
// as clear), in flag order, each once: the lines emit_runtime_routines appends before
// its markers. Flags that a routine needs are not added here; the compiler sets them.
std::vector<std::string> runtime_library_text(const std::vector<bool>& used);

}   // namespace basic
