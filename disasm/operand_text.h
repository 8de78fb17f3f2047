#pragma once

#include <string>

namespace disasm {

// Operand texts without the trailing "H": "+05", "-80"; "$+05", "$-7E".
std::string displacement_text(int d);
std::string relative_text(int e);

}   // namespace disasm
