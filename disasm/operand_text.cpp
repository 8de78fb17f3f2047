/*
 * Formats signed 8-bit operands as a sign followed by two hex digits of the magnitude.
 */
#include "disasm/operand_text.h"

#include "core/hex_text.h"

namespace disasm {
namespace {

int signed8(int v)
{
    return (v & 0xFF) > 127 ? (v & 0xFF) - 256 : v & 0xFF;
}

std::string signed_text(int s)
{
    std::string text(1, s >= 0 ? '+' : '-');
    text += core::asm_hex2(s >= 0 ? s : -s);
    return text;
}

}   // namespace

std::string displacement_text(int d)
{
    return signed_text(signed8(d));
}

std::string relative_text(int e)
{
    std::string text = "$";
    // Adds the 2-byte instruction length, so e = FEh gives -2 + 2 = 0, which is "$+00".
    text += signed_text(signed8(e) + 2);
    return text;
}

}   // namespace disasm
