#pragma once

#include "asm/assembler.h"

#include <string>
#include <vector>

// Small helpers shared by the assembler tests.
namespace asm_test {

// Joins lines with CR LF, as the editors save sources.
inline std::string source(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

inline assembler::Assembly assemble(const std::vector<std::string>& lines, bool unofficial = true)
{
    assembler::AssembleOptions opt;
    opt.unofficial = unofficial;
    return assembler::assemble_text(source(lines), opt);
}

// The bytes of one indented instruction assembled at 0100h ("-" when refused).
inline std::string bytes_of(const std::string& instruction, bool unofficial = true)
{
    const assembler::Assembly a = assemble({"\tORG 100h", "\t" + instruction}, unofficial);
    if (a.error_count != 0) return "-";
    return assembler::opcode_text(a, 2);
}

// The message of line n (1-based), "" when none.
inline std::string error_of(const assembler::Assembly& a, int line)
{
    return std::string(assembler::line_error(a, line));
}

}   // namespace asm_test
