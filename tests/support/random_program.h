#pragma once

#include "core/machine.h"
#include "disasm/instruction_text.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Random programs for the tests: machines filled with code that a batch might
// get wrong (core_test), and instruction streams for the checks of the
// disassembler against the assembler and its peers (disasm_test).

// Random programs and a field-by-field comparison of two machines, for the tests
// that check a faster way of stepping against single steps.
namespace core_test {

using core::Machine;

// Every field a step may change, by name, so that a difference names the field.
struct Field {
    const char* name;
    long long (*get)(const Machine&);
};

inline long long record_value(const core::InstructionRecord& r)
{
    return static_cast<long long>(r.address) | static_cast<long long>(r.kind) << 16
           | static_cast<long long>(r.unofficial) << 24 | static_cast<long long>(r.bytes[0]) << 32
           | static_cast<long long>(r.bytes[1]) << 40 | static_cast<long long>(r.bytes[2]) << 48
           | static_cast<long long>(r.bytes[3]) << 56;
}

#define CORVANTIS_FIELD(expr)                                       \
    {                                                               \
#expr, [](const Machine& m) -> long long { return (expr); } \
    }
inline const Field fields[] = {
    CORVANTIS_FIELD(m.reg_a),
    CORVANTIS_FIELD(m.f),
    CORVANTIS_FIELD(m.reg_b),
    CORVANTIS_FIELD(m.reg_c),
    CORVANTIS_FIELD(m.reg_d),
    CORVANTIS_FIELD(m.reg_e),
    CORVANTIS_FIELD(m.reg_h),
    CORVANTIS_FIELD(m.reg_l),
    CORVANTIS_FIELD(m.reg_i),
    CORVANTIS_FIELD(m.reg_r),
    CORVANTIS_FIELD(m.reg_ix),
    CORVANTIS_FIELD(m.reg_iy),
    CORVANTIS_FIELD(m.reg_sp),
    CORVANTIS_FIELD(m.reg_pc),
    CORVANTIS_FIELD(m.alt_a),
    CORVANTIS_FIELD(m.alt_f),
    CORVANTIS_FIELD(m.alt_b),
    CORVANTIS_FIELD(m.alt_c),
    CORVANTIS_FIELD(m.alt_d),
    CORVANTIS_FIELD(m.alt_e),
    CORVANTIS_FIELD(m.alt_h),
    CORVANTIS_FIELD(m.alt_l),
    CORVANTIS_FIELD(m.iff1),
    CORVANTIS_FIELD(m.iff2),
    CORVANTIS_FIELD(m.int_mode),
    CORVANTIS_FIELD(m.ei_pending),
    CORVANTIS_FIELD(m.nmi_pending),
    CORVANTIS_FIELD(m.int_pending),
    CORVANTIS_FIELD(m.nmi_button_enabled),
    CORVANTIS_FIELD(m.int_button_enabled),
    CORVANTIS_FIELD(m.instruction_count),
    CORVANTIS_FIELD(m.tstates),
    CORVANTIS_FIELD(m.clock_cycles),
    CORVANTIS_FIELD(m.halted),
    CORVANTIS_FIELD(m.last_write_address),
    CORVANTIS_FIELD(m.stop_request),
    CORVANTIS_FIELD(m.obligations),
    CORVANTIS_FIELD(record_value(m.last)),
    CORVANTIS_FIELD(record_value(m.next)),
};
#undef CORVANTIS_FIELD

// Empty when both machines agree, else the first differing field or byte.
inline std::string first_difference(const Machine& a, const Machine& b)
{
    for (const Field& f : fields)
        if (f.get(a) != f.get(b))
            return std::string(f.name) + ": " + std::to_string(f.get(a)) + " vs "
                   + std::to_string(f.get(b));
    if (a.memory == b.memory && a.io_ports == b.io_ports) return {};
    for (unsigned i = 0; i < a.memory.size(); ++i)
        if (a.memory[i] != b.memory[i]) return "memory[" + std::to_string(i) + "]";
    for (unsigned i = 0; i < a.io_ports.size(); ++i)
        if (a.io_ports[i] != b.io_ports[i]) return "io_ports[" + std::to_string(i) + "]";
    return {};
}

// Random code with many of the instructions that end a batch or that a batch
// might get wrong: HALT, EI and DI, block instructions, prefixes followed by
// anything, R read and written, loops, and stores into the code itself through
// HL, BC, DE and (nn).
inline void fill_random_program(Machine& m, std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 19);
    for (auto& b : m.memory) b = static_cast<std::uint8_t>(byte(rng));
    for (auto& p : m.io_ports) p = static_cast<std::uint8_t>(byte(rng));
    // The code lives in 0000-00FF; loads and stores mostly land in it too.
    const auto any = [&](int mask = 0xFF) { return static_cast<std::uint8_t>(byte(rng) & mask); };
    std::vector<std::uint8_t> code;
    while (code.size() < 0x100) {
        std::vector<std::uint8_t> piece;
        switch (pick(rng)) {
        case 0: piece = {0x76}; break;                                                // HALT
        case 1: piece = {0xFB}; break;                                                // EI
        case 2: piece = {0xF3}; break;                                                // DI
        case 3: piece = {0xED, static_cast<std::uint8_t>(0xA0 + any(0x1B))}; break;   // block
        case 4: piece = {0x21, any(), 0x00}; break;                                   // LD HL,00xx
        case 5: piece = {0x01, any(7), 0x00}; break;                                  // LD BC,small
        case 6: piece = {0x77}; break;                                                // LD (HL),A
        case 7: piece = {0x32, any(), 0x00}; break;                                   // LD (00xx),A
        case 8: piece = {0x18, static_cast<std::uint8_t>(0xF0 + any(0x1F))}; break;   // JR around
        case 9: piece = {static_cast<std::uint8_t>(0xDD | any(0x20)), any()}; break;   // DD/FD xx
        case 10: piece = {0xED, any()}; break;
        case 11: piece = {0xCB, any()}; break;
        case 12: piece = {0x31, 0x80, 0x00}; break;   // stack in the code
        case 13: piece = {0xED, 0x5F}; break;         // LD A,R
        case 14: piece = {0xED, 0x4F}; break;         // LD R,A
        default: piece = {any()}; break;
        }
        code.insert(code.end(), piece.begin(), piece.end());
    }
    std::copy_n(code.begin(), 0x100, m.memory.begin());
    m.reg_a = any();
    m.f = any();
    m.alt_f = any();
    m.set_bc(byte(rng) << 8 | byte(rng));
    m.set_de(byte(rng));   // block transfers into the code
    m.set_hl(byte(rng));
    m.reg_ix = static_cast<std::uint16_t>(byte(rng) << 8 | byte(rng));
    m.reg_iy = static_cast<std::uint16_t>(byte(rng));
    m.reg_sp = static_cast<std::uint16_t>(byte(rng) << 8 | byte(rng));
    m.reg_r = any();
    m.reg_pc = static_cast<std::uint16_t>(byte(rng) & 0x3F);
}

// The settings a step reads, varied over the programs of a test: unofficial
// instructions in every other program, HALT stopping the run in two of four,
// the X/Y value at random.
inline void vary_settings(Machine& m, int program, std::mt19937& rng)
{
    m.opt_unofficial = program % 2;
    m.opt_ff_defaults = std::uniform_int_distribution<int>(0, 1)(rng) != 0;
    m.opt_halt_stops = program % 4 >= 2;
}

}   // namespace core_test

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
