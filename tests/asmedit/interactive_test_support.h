#pragma once

#include "asm/assembler.h"
#include "core/execute.h"
#include "core/machine.h"

#include <algorithm>
#include <string>

// Assembles a saved source and runs it from address 0 until HALT.
namespace interactive_test {

inline assembler::Assembly assemble(const std::string& source)
{
    assembler::AssembleOptions opt;
    opt.gen_hex = false;
    return assembler::assemble_text(source, opt);
}

inline std::string errors_of(const assembler::Assembly& a)
{
    std::string out;
    for (std::size_t i = 0; i < a.error_list.size(); ++i)
        out += std::string(assembler::error_list_text(a, i)) + "\n";
    return out;
}

// False when the program does not halt within `limit` steps.
inline bool run_to_halt(const assembler::Assembly& a, core::Machine& m, int limit = 10000)
{
    std::copy(a.obj.begin(), a.obj.end(), m.memory.begin());
    for (int i = 0; i < limit && !m.halted; ++i) core::execute_instruction(m);
    return m.halted;
}

}   // namespace interactive_test
