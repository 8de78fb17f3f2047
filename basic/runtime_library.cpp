#include "basic/runtime_library.h"

namespace basic {

const RuntimeRoutine* runtime_routine(int) { return nullptr; }

const RuntimeRoutine* runtime_routine_for_label(std::string_view) { return nullptr; }

std::string runtime_line_text(const RuntimeLine& line)
{
    if (line.label.empty())
        return "\t" + line.instruction;
    return line.label + ":\t" + line.instruction;
}

std::vector<std::string> runtime_routine_text(int) { return {}; }

std::vector<std::string> runtime_library_text(const std::vector<bool>&) { return {}; }

}  // namespace basic
