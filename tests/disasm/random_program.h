#pragma once

#include "disasm/instruction_text.h"

#include <cstdint>
#include <random>
#include <vector>

// Random programs of instructions with random operands, for the checks against the
// assembler and the peer disassembler.
namespace disasm_test {

struct ProgramOptions {
    std::size_t instructions = 2000;
    bool relative_targets_in_range = true;   // no JR/DJNZ target below 0000h
    bool undocumented = false;               // also the undocumented forms
};

// Undocumented byte sequences whose text is that of another encoding: NEG, RETN and IM
// repeated in ED space, and the DD CB/FD CB BIT forms off the (HL) column. An assembler
// gives the main encoding for their text.
inline bool is_second_encoding(const std::uint8_t* b)
{
    const int op = b[1], x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (b[0] == 0xED)
        return op == 0x63 || op == 0x6B
               || (x == 1
                   && ((z == 4 && y != 0) || (z == 5 && y >= 2)
                       || (z == 6 && y != 0 && y != 2 && y != 3)));
    if ((b[0] == 0xDD || b[0] == 0xFD) && op == 0xCB) return (b[3] >> 6) == 1 && (b[3] & 7) != 6;
    return false;
}

inline std::vector<std::uint8_t> random_program(std::uint32_t seed,
                                                const ProgramOptions& options = {})
{
    std::mt19937 random(seed);
    static constexpr std::uint8_t prefixes[] = {0xCB, 0xED, 0xDD, 0xFD};
    std::vector<std::uint8_t> image;
    for (std::size_t count = 0; count < options.instructions && image.size() < 0xFF00;) {
        std::uint8_t b[4];
        for (auto& x : b) x = static_cast<std::uint8_t>(random());
        // Half of the picks start with a prefix, so every opcode space is well covered.
        if (random() % 2) b[0] = prefixes[random() % 4];
        if ((b[0] == 0xDD || b[0] == 0xFD) && random() % 4 == 0) b[1] = 0xCB;
        const disasm::DecodedInstruction d =
            disasm::decode_instruction(b[0], b[1], b[2], b[3], options.undocumented);
        if (d.text.empty() || is_second_encoding(b)) continue;
        if (d.jump == disasm::JumpKind::relative && options.relative_targets_in_range) {
            const int e = b[1] > 127 ? b[1] - 256 : b[1];
            if (static_cast<int>(image.size()) + 2 + e < 0) continue;
        }
        image.insert(image.end(), b, b + d.length);
        ++count;
    }
    return image;
}

// Every documented instruction once, in opcode order, with random operand bytes.
// Relative jumps near 0000h jump forward when relative_targets_in_range is set.
inline std::vector<std::uint8_t> every_documented_instruction(std::uint32_t seed,
                                                              bool relative_targets_in_range = true)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> image;
    const auto add = [&](std::uint8_t b0, std::uint8_t b1, int op_at) {
        for (int op = 0; op < 256; ++op) {
            std::uint8_t b[4] = {b0, b1, static_cast<std::uint8_t>(random()),
                                 static_cast<std::uint8_t>(random())};
            b[op_at] = static_cast<std::uint8_t>(op);
            if (op_at == 0 && (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD))
                continue;   // the prefixes have spaces of their own
            if (op_at == 0) b[1] = static_cast<std::uint8_t>(random());
            const disasm::DecodedInstruction d =
                disasm::decode_instruction(b[0], b[1], b[2], b[3], false);
            if (d.jump == disasm::JumpKind::relative && relative_targets_in_range
                && static_cast<int>(image.size()) + 2 + static_cast<std::int8_t>(b[1]) < 0)
                b[1] &= 0x7F;
            if (!d.text.empty() && !is_second_encoding(b))
                image.insert(image.end(), b, b + d.length);
        }
    };
    add(0, 0, 0);
    add(0xCB, 0, 1);
    add(0xED, 0, 1);
    add(0xDD, 0, 1);
    add(0xFD, 0, 1);
    add(0xDD, 0xCB, 3);
    add(0xFD, 0xCB, 3);
    return image;
}

}   // namespace disasm_test
