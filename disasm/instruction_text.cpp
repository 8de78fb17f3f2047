/*
 * Decodes one Z80 instruction from up to four bytes into its text and length. decode_instruction
 * picks a decoder by the first byte: CB, ED, DD or FD with or without a following CB, or the
 * unprefixed table. Each decoder splits the opcode into the x, y, z, p and q fields and indexes
 * the name tables with them. An empty DecodedInstruction means the bytes form no instruction under
 * the current unofficial setting. Jumps and calls also carry their kind, their raw target and
 * where the target's text starts, so a caller can replace that text with a label.
 * decode_instruction_text wraps all of this for callers that want only text, turning an empty
 * result into a fallback string.
 */
#include "disasm/instruction_text.h"

#include "core/hex_text.h"
#include "disasm/operand_text.h"

#include <array>

namespace disasm {
namespace {

// Opcode fields:  x = bits 7-6, y = bits 5-3, z = bits 2-0, p = bits 5-4, q = bit 3.
constexpr std::array<const char*, 8> reg8 = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
// ADD, ADC and SBC name A explicitly. SUB, AND, XOR, OR and CP take only the operand.
constexpr std::array<const char*, 8> alu_op = {"ADD A,", "ADC A,", "SUB ", "SBC A,",
                                               "AND ",   "XOR ",   "OR ",  "CP "};
constexpr std::array<const char*, 8> rot_op = {"RLC ", "RRC ", "RL ",  "RR ",
                                               "SLA ", "SRA ", "SLL ", "SRL "};
// Indexed by y for RET, JP and CALL, and by y - 4 for JR.
constexpr std::array<const char*, 8> condition = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr std::array<const char*, 4> reg16 = {"BC", "DE", "HL", "SP"};
// PUSH and POP name AF in the slot where the other 16-bit forms name SP.
constexpr std::array<const char*, 4> reg16_af = {"BC", "DE", "HL", "AF"};
// Indexed by x. Entry 0 is never used, because in both CB decoders x = 0 is taken by rot_op before
// this table is reached.
constexpr std::array<const char*, 4> bit_op = {"", "BIT ", "RES ", "SET "};
constexpr std::array<const char*, 8> bit_digit = {"0", "1", "2", "3", "4", "5", "6", "7"};

// ED A0-BB, indexed by (y - 4) * 4 + z.
constexpr std::array<const char*, 16> block_op = {"LDI",  "CPI",  "INI",  "OUTI", "LDD",  "CPD",
                                                  "IND",  "OUTD", "LDIR", "CPIR", "INIR", "OTIR",
                                                  "LDDR", "CPDR", "INDR", "OTDR"};

// Which mode ED 46+8y sets; the duplicates are undocumented.
constexpr std::array<const char*, 8> im_mode = {"0", "0", "1", "2", "0", "0", "1", "2"};

std::string byte_text(int n)
{
    return core::asm_hex2(n) + "H";
}
std::string word_text(int lo, int hi)
{
    // Little-endian: lo 0x34 and hi 0x12 form 0x1234 before formatting.
    return core::asm_hex4(lo + 256 * hi) + "H";
}

DecodedInstruction make(std::string text, int length)
{
    DecodedInstruction d;
    d.text = std::move(text);
    d.length = length;
    return d;
}

// The target operand is always last, so its text runs to the end of the text.
DecodedInstruction make_jump(const std::string& head, JumpKind kind, int target, int length)
{
    DecodedInstruction d;
    // The head is everything before the target. For "JR NZ," the target text starts at position 6.
    d.target_position = head.size();
    d.text =
        head + (kind == JumpKind::absolute ? core::asm_hex4(target) : relative_text(target)) + "H";
    d.length = length;
    d.jump = kind;
    d.target = target;
    return d;
}

DecodedInstruction decode_main(int op, int b1, int b2)
{
    // Example: 0x78 is 01 111 000, so x = 1, y = 7 and z = 0, which decodes as LD A,B.
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    // 0x76 would be LD (HL),(HL), and that slot is HALT.
    if (x == 1) return make(op == 0x76 ? "HALT" : std::string("LD ") + reg8[y] + "," + reg8[z], 1);
    if (x == 2) return make(std::string(alu_op[y]) + reg8[z], 1);
    if (x == 0) {
        switch (z) {
        case 0:
            switch (y) {
            case 0: return make("NOP", 1);
            case 1: return make("EX AF,AF'", 1);
            case 2: return make_jump("DJNZ ", JumpKind::relative, b1, 2);
            case 3: return make_jump("JR ", JumpKind::relative, b1, 2);
            default:
                // y 4 to 7 select NZ, Z, NC and C.
                return make_jump(std::string("JR ") + condition[y - 4] + ",", JumpKind::relative,
                                 b1, 2);
            }
        case 1:
            if (q == 0) return make(std::string("LD ") + reg16[p] + "," + word_text(b1, b2), 3);
            return make(std::string("ADD HL,") + reg16[p], 1);
        case 2:
            switch (y) {
            case 0: return make("LD (BC),A", 1);
            case 1: return make("LD A,(BC)", 1);
            case 2: return make("LD (DE),A", 1);
            case 3: return make("LD A,(DE)", 1);
            case 4: return make("LD (" + word_text(b1, b2) + "),HL", 3);
            case 5: return make("LD HL,(" + word_text(b1, b2) + ")", 3);
            case 6: return make("LD (" + word_text(b1, b2) + "),A", 3);
            default: return make("LD A,(" + word_text(b1, b2) + ")", 3);
            }
        case 3: return make(std::string(q == 0 ? "INC " : "DEC ") + reg16[p], 1);
        case 4: return make(std::string("INC ") + reg8[y], 1);
        case 5: return make(std::string("DEC ") + reg8[y], 1);
        case 6: return make(std::string("LD ") + reg8[y] + "," + byte_text(b1), 2);
        default: {
            constexpr std::array<const char*, 8> names = {"RLCA", "RRCA", "RLA", "RRA",
                                                          "DAA",  "CPL",  "SCF", "CCF"};
            return make(names[y], 1);
        }
        }
    }
    // Little-endian operand for the x = 3 forms that take a word.
    const int nn = b1 + 256 * b2;
    switch (z) {
    case 0: return make(std::string("RET ") + condition[y], 1);
    case 1:
        if (q == 0) return make(std::string("POP ") + reg16_af[p], 1);
        switch (p) {
        case 0: return make("RET", 1);
        case 1: return make("EXX", 1);
        case 2: return make("JP (HL)", 1);
        default: return make("LD SP,HL", 1);
        }
    case 2: return make_jump(std::string("JP ") + condition[y] + ",", JumpKind::absolute, nn, 3);
    case 3:
        switch (y) {
        case 0: return make_jump("JP ", JumpKind::absolute, nn, 3);
        case 2: return make("OUT (" + byte_text(b1) + "),A", 2);
        case 3: return make("IN A,(" + byte_text(b1) + ")", 2);
        case 4: return make("EX (SP),HL", 1);
        case 5: return make("EX DE,HL", 1);
        case 6: return make("DI", 1);
        case 7: return make("EI", 1);
        default: return {};   // CB prefix, decoded by the caller
        }
    case 4: return make_jump(std::string("CALL ") + condition[y] + ",", JumpKind::absolute, nn, 3);
    case 5:
        if (q == 0) return make(std::string("PUSH ") + reg16_af[p], 1);
        if (p == 0) return make_jump("CALL ", JumpKind::absolute, nn, 3);
        return {};   // DD, ED and FD prefixes, decoded by the caller
    case 6: return make(std::string(alu_op[y]) + byte_text(b1), 2);
    // The restart address is y * 8, so y = 7 gives 38H.
    default: return make("RST " + core::hex2(y * 8) + "H", 1);
    }
}

DecodedInstruction decode_cb(int op, bool unofficial)
{
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (x == 0) {
        // y = 6 in the rotate row is SLL, which is undocumented. Every other CB opcode decodes as
        // a 2-byte instruction.
        if (y == 6 && !unofficial) return {};
        return make(std::string(rot_op[y]) + reg8[z], 2);
    }
    return make(std::string(bit_op[x]) + bit_digit[y] + "," + reg8[z], 2);
}

DecodedInstruction decode_ed(int op, int lo, int hi, bool unofficial)
{
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    // Example: ED B0 is 10 110 000, so y = 6 and z = 0, giving index 8, LDIR.
    if (x == 2 && y >= 4 && z <= 3) return make(block_op[(y - 4) * 4 + z], 2);
    // No x other than 1 is an instruction outside the block row.
    if (x != 1) return {};
    switch (z) {
    case 0:
        // ED 70 and ED 71, the (HL) slot of IN and OUT, are undocumented.
        if (y == 6) return unofficial ? make("IN (C)", 2) : DecodedInstruction{};
        return make(std::string("IN ") + reg8[y] + ",(C)", 2);
    case 1:
        if (y == 6) return unofficial ? make("OUT (C),0", 2) : DecodedInstruction{};
        return make(std::string("OUT (C),") + reg8[y], 2);
    case 2: return make(std::string(q == 0 ? "SBC HL," : "ADC HL,") + reg16[p], 2);
    case 3:
        // The address word is the third and fourth bytes, which makes this a 4-byte instruction.
        if (q == 0) return make("LD (" + word_text(lo, hi) + ")," + reg16[p], 4);
        return make(std::string("LD ") + reg16[p] + ",(" + word_text(lo, hi) + ")", 4);
    // NEG is documented only at ED 44 (y = 0). The other y values repeat it.
    case 4: return (y == 0 || unofficial) ? make("NEG", 2) : DecodedInstruction{};
    case 5:
        if (y == 1) return make("RETI", 2);
        // RETI is ED 4D and RETN is ED 45. The other y values repeat RETN.
        return (y == 0 || unofficial) ? make("RETN", 2) : DecodedInstruction{};
    case 6: {
        const bool documented = y == 0 || y == 2 || y == 3;
        return (documented || unofficial) ? make(std::string("IM ") + im_mode[y], 2)
                                          : DecodedInstruction{};
    }
    default:
        switch (y) {
        case 0: return make("LD I,A", 2);
        case 1: return make("LD R,A", 2);
        case 2: return make("LD A,I", 2);
        case 3: return make("LD A,R", 2);
        case 4: return make("RRD", 2);
        case 5: return make("RLD", 2);
        // y = 6 and y = 7 in this column are not instructions.
        default: return {};
        }
    }
}

// DD CB d op and FD CB d op.
DecodedInstruction decode_index_cb(const std::string& index, int d, int op, bool unofficial)
{
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    // The displacement byte d comes before op in these encodings.
    const std::string mem = "(" + index + displacement_text(d) + "H)";
    // The documented forms are the (HL) column, minus the SLL slot.
    const bool documented = z == 6 && !(x == 0 && y == 6);
    if (!documented && !unofficial) return {};
    // Off the (HL) column the chip also copies the result into register z; BIT has no result.
    const std::string copy = (z == 6 || x == 1) ? "" : std::string(",") + reg8[z];
    // Example: op C0 has x = 3, y = 0 and z = 0, so it reads as SET 0 on the indexed address with
    // ",B" appended.
    if (x == 0) return make(rot_op[y] + mem + copy, 4);
    return make(std::string(bit_op[x]) + bit_digit[y] + "," + mem + copy, 4);
}

// DD op ... and FD op ...: index is "IX" or "IY".
DecodedInstruction decode_index(const std::string& index, int op, int b2, int b3, bool unofficial)
{
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    const std::string high = index + "h", low = index + "l";
    // b2 is the displacement byte that follows the opcode.
    auto mem = [&] { return "(" + index + displacement_text(b2) + "H)"; };
    // H and L read as the index halves in the undocumented register forms.
    auto half = [&](int r) -> std::string {
        return r == 4 ? high : r == 5 ? low : std::string(reg8[r]);
    };

    if (x == 1) {
        // DD 76 and FD 76 are not an indexed HALT. They decode as nothing.
        if (op == 0x76) return {};
        // The plain register keeps H or L here: only the memory operand uses the index.
        if (z == 6) return make(std::string("LD ") + reg8[y] + "," + mem(), 3);
        if (y == 6) return make("LD " + mem() + "," + reg8[z], 3);
        // Example: DD 44 has y = 0 and z = 4, giving LD B,IXh.
        if ((y == 4 || y == 5 || z == 4 || z == 5) && unofficial)
            return make("LD " + half(y) + "," + half(z), 2);
        return {};
    }
    if (x == 2) {
        if (z == 6) return make(alu_op[y] + mem(), 3);
        if ((z == 4 || z == 5) && unofficial) return make(alu_op[y] + half(z), 2);
        return {};
    }
    if (x == 0) {
        if (z == 1 && q == 1)
            return make("ADD " + index + "," + (p == 2 ? index : std::string(reg16[p])), 2);
        switch (op) {
        case 0x21: return make("LD " + index + "," + word_text(b2, b3), 4);
        case 0x22: return make("LD (" + word_text(b2, b3) + ")," + index, 4);
        case 0x2A: return make("LD " + index + ",(" + word_text(b2, b3) + ")", 4);
        case 0x23: return make("INC " + index, 2);
        case 0x2B: return make("DEC " + index, 2);
        case 0x34: return make("INC " + mem(), 3);
        case 0x35: return make("DEC " + mem(), 3);
        // The displacement is b2 and the immediate value is b3, so this takes 4 bytes.
        case 0x36: return make("LD " + mem() + "," + byte_text(b3), 4);
        default: break;
        }
        // Only y = 4 and y = 5 give the index-half forms. For example, DD 24 reads INC IXh.
        if (!unofficial || (y != 4 && y != 5)) return {};
        switch (z) {
        case 4: return make("INC " + half(y), 2);
        case 5: return make("DEC " + half(y), 2);
        case 6: return make("LD " + half(y) + "," + byte_text(b2), 3);
        default: return {};
        }
    }
    // Only these five x = 3 opcodes use the index. Any other byte, including a second prefix,
    // decodes as nothing.
    switch (op) {
    case 0xE1: return make("POP " + index, 2);
    case 0xE3: return make("EX (SP)," + index, 2);
    case 0xE5: return make("PUSH " + index, 2);
    case 0xE9: return make("JP (" + index + ")", 2);
    case 0xF9: return make("LD SP," + index, 2);
    default: return {};
    }
}

}   // namespace

DecodedInstruction decode_instruction(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                      std::uint8_t b3, bool unofficial)
{
    switch (b0) {
    case 0xCB: return decode_cb(b1, unofficial);
    case 0xED: return decode_ed(b1, b2, b3, unofficial);
    case 0xDD:
    case 0xFD: {
        const std::string index = b0 == 0xDD ? "IX" : "IY";
        // Only a CB after DD or FD switches to the form where the displacement comes before the
        // opcode.
        if (b1 == 0xCB) return decode_index_cb(index, b2, b3, unofficial);
        return decode_index(index, b1, b2, b3, unofficial);
    }
    // Every unprefixed byte decodes here, because the bytes decode_main leaves empty are the
    // prefixes handled above.
    default: return decode_main(b0, b1, b2);
    }
}

std::string decode_instruction_text(int b0, int b1, int b2, int b3, int opt_unofficial)
{
    // Keeps the low eight bits only, so 0x1FF counts as 0xFF.
    const auto byte = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const bool unofficial = opt_unofficial != 0;
    DecodedInstruction d = decode_instruction(byte(b0), byte(b1), byte(b2), byte(b3), unofficial);
    if (!d.text.empty()) return std::move(d.text);
    // With unofficial off, undocumented forms and unknown prefixed opcodes share this one text.
    if (!unofficial) return "UNRECOGNIZED";
    switch (byte(b0)) {
    case 0xDD: return "DD NOP";
    case 0xFD: return "FD NOP";
    case 0xED: return "ED NOP NOP";
    default: return "CB NOP NOP";
    }
}

}   // namespace disasm
