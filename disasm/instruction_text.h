#pragma once

#include <cstdint>
#include <string>

// Turns the bytes of one Z80 instruction into its text: upper-case mnemonic,
// operands separated by "," without blanks, hex numbers with the suffix "H",
// relative jumps as "$+xxH"/"$-xxH" and index displacements signed.
namespace disasm {

// Text of the instruction whose first byte is b0 and whose next three bytes are
// b1..b3 (only the low eight bits of each count). With opt_unofficial 0 the
// undocumented forms and unknown prefixed opcodes give "UNRECOGNIZED"; any other
// value decodes the undocumented forms and names an unknown prefix "DD NOP",
// "FD NOP", "ED NOP NOP" or "CB NOP NOP".
std::string decode_instruction_text(int b0, int b1, int b2, int b3, int opt_unofficial);

// How the last operand of a decoded instruction names a jump or call target.
enum class JumpKind : std::uint8_t {
    none,
    absolute,   // JP nn, JP cc,nn, CALL nn, CALL cc,nn: the operand is the word nn
    relative,   // JR e, JR cc,e, DJNZ e: the operand is the displacement byte e
};

// One decoded instruction. text is empty when the bytes form no instruction
// (an unknown prefixed opcode, or an undocumented one while those are off).
struct DecodedInstruction {
    std::string text;
    int length = 0;   // bytes the instruction occupies, 1 to 4
    JumpKind jump = JumpKind::none;
    std::size_t target_position = 0;   // where the target's text starts in text
    int target = 0;                    // nn for absolute, e (0-255) for relative
};

DecodedInstruction decode_instruction(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                      std::uint8_t b3, bool unofficial);

}   // namespace disasm
