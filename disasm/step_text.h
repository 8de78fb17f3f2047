#pragma once

#include <string>

#include "core/machine.h"

// The texts of the executed and of the next instruction, made when they are read
// from the bytes the step kept. The same decoder names both, so the executed text
// equals the text shown for those bytes as the next instruction.
namespace disasm {

std::string instruction_text(const core::InstructionRecord& record);

inline std::string last_instruction(const core::Machine& m)
{
    return instruction_text(m.last);
}
inline std::string next_instruction(const core::Machine& m)
{
    return instruction_text(m.next);
}

}   // namespace disasm
