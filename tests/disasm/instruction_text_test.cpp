/*
 * Tests decode_instruction_text, which takes four byte values and an unofficial setting and
 * returns the upper-case assembler text of the Z80 instruction they begin. expect_texts runs a
 * table of cases with a trace of the bytes. Cases cover documented operand forms, then
 * undocumented forms that decode only when the setting is non-zero and give UNRECOGNIZED when it
 * is 0. They also check that only the low eight bits of each argument count. A sweep over every
 * opcode of each prefix space checks the text's shape and counts how many opcodes fall back to a
 * placeholder under each setting.
 */
#include "disasm/instruction_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using disasm::decode_instruction_text;

namespace {

// unofficial is passed through unchanged; any non-zero value, including -1, enables undocumented
// forms.
struct TextCase {
    std::array<int, 4> bytes;
    int unofficial;
    const char* text;
};

void expect_texts(const TextCase* begin, const TextCase* end)
{
    for (const TextCase* k = begin; k != end; ++k) {
        // The trace prints the four bytes in hex so a failing row can be found in the table.
        SCOPED_TRACE(testing::Message()
                     << std::hex << k->bytes[0] << ' ' << k->bytes[1] << ' ' << k->bytes[2] << ' '
                     << k->bytes[3] << " unofficial " << k->unofficial);
        EXPECT_EQ(decode_instruction_text(k->bytes[0], k->bytes[1], k->bytes[2], k->bytes[3],
                                          k->unofficial),
                  k->text);
    }
}

}   // namespace

TEST(InstructionText, OperandFormsOfDocumentedInstructions)
{
    // Relative jumps print the distance from the jump's own address, which is 2 plus the signed
    // offset. FE gives $+00H, 7F gives +129 = $+81H, and 80 gives -126 = $-7EH. Hex numbers take
    // an H suffix, two or four digits wide, with a 0 in front when they would begin with a letter
    // (0C000H, 0A0H).
    static constexpr TextCase cases[] = {
        {{0x18, 0xFE, 0, 0}, 0, "JR $+00H"},   // a jump to itself
        {{0x18, 0x7F, 0, 0}, 0, "JR $+81H"},   // farthest forward
        {{0x18, 0x80, 0, 0}, 0, "JR $-7EH"},   // farthest back
        {{0x10, 0xFB, 0, 0}, 0, "DJNZ $-03H"},
        {{0x20, 0x00, 0, 0}, 0, "JR NZ,$+02H"},
        {{0x38, 0xFD, 0, 0}, 0, "JR C,$-01H"},
        {{0xC3, 0x00, 0xC0, 0}, 0, "JP 0C000H"},   // leading letter gets a 0
        {{0x21, 0x00, 0x00, 0}, 0, "LD HL,0000H"},
        {{0x3E, 0xA0, 0, 0}, 0, "LD A,0A0H"},
        {{0xD3, 0xFE, 0, 0}, 0, "OUT (0FEH),A"},
        {{0xDB, 0x10, 0, 0}, 0, "IN A,(10H)"},
        {{0xFF, 0, 0, 0}, 0, "RST 38H"},
        {{0xC7, 0, 0, 0}, 0, "RST 00H"},
        {{0x08, 0, 0, 0}, 0, "EX AF,AF'"},
        {{0x76, 0, 0, 0}, 0, "HALT"},
        {{0x70, 0, 0, 0}, 0, "LD (HL),B"},
        {{0x7E, 0, 0, 0}, 0, "LD A,(HL)"},
        {{0x96, 0, 0, 0}, 0, "SUB (HL)"},
        {{0xBF, 0, 0, 0}, 0, "CP A"},
        {{0xFE, 0x05, 0, 0}, 0, "CP 05H"},
        {{0xCE, 0xFF, 0, 0}, 0, "ADC A,0FFH"},
        {{0x22, 0x34, 0x12, 0}, 0, "LD (1234H),HL"},
        {{0x3A, 0xFF, 0xFF, 0}, 0, "LD A,(0FFFFH)"},
        {{0xF1, 0, 0, 0}, 0, "POP AF"},
        {{0x31, 0x00, 0x80, 0}, 0, "LD SP,8000H"},
        {{0xE2, 0x01, 0x02, 0}, 0, "JP PO,0201H"},
        {{0xFC, 0x34, 0x12, 0}, 0, "CALL M,1234H"},
        {{0xE9, 0, 0, 0}, 0, "JP (HL)"},
        {{0xCB, 0x7E, 0, 0}, 0, "BIT 7,(HL)"},
        {{0xCB, 0xC7, 0, 0}, 0, "SET 0,A"},
        {{0xCB, 0x3E, 0, 0}, 0, "SRL (HL)"},
        {{0xDD, 0x36, 0x80, 0xFF}, 0, "LD (IX-80H),0FFH"},
        {{0xFD, 0x7E, 0x00, 0}, 0, "LD A,(IY+00H)"},
        {{0xDD, 0x86, 0xFB, 0}, 0, "ADD A,(IX-05H)"},
        {{0xFD, 0x96, 0x7F, 0}, 0, "SUB (IY+7FH)"},
        {{0xDD, 0x74, 0x0A, 0}, 0, "LD (IX+0AH),H"},   // H stays H beside a memory operand
        {{0xFD, 0x6E, 0xF6, 0}, 0, "LD L,(IY-0AH)"},
        {{0xDD, 0x29, 0, 0}, 0, "ADD IX,IX"},
        {{0xFD, 0x19, 0, 0}, 0, "ADD IY,DE"},
        {{0xFD, 0x22, 0x00, 0xC0}, 0, "LD (0C000H),IY"},
        {{0xDD, 0xE3, 0, 0}, 0, "EX (SP),IX"},
        {{0xFD, 0xE9, 0, 0}, 0, "JP (IY)"},
        {{0xED, 0x43, 0x00, 0x80}, 0, "LD (8000H),BC"},
        {{0xED, 0x7B, 0xFE, 0xFF}, 0, "LD SP,(0FFFEH)"},
        {{0xED, 0x63, 0x34, 0x12}, 0, "LD (1234H),HL"},   // second encodings of 22h and 2Ah
        {{0xED, 0x6B, 0x34, 0x12}, 0, "LD HL,(1234H)"},
        {{0xED, 0x5E, 0, 0}, 0, "IM 2"},
        {{0xED, 0x4D, 0, 0}, 0, "RETI"},
        {{0xED, 0xB3, 0, 0}, 0, "OTIR"},
        {{0xED, 0x78, 0, 0}, 0, "IN A,(C)"},
        {{0xDD, 0xCB, 0x05, 0x06}, 0, "RLC (IX+05H)"},
        {{0xFD, 0xCB, 0xFF, 0x46}, 0, "BIT 0,(IY-01H)"},
        {{0xFD, 0xCB, 0x80, 0xFE}, 0, "SET 7,(IY-80H)"},
    };
    expect_texts(std::begin(cases), std::end(cases));
}

TEST(InstructionText, UndocumentedFormsDependOnTheSetting)
{
    // With the setting on, IXh, IXl, IYh and IYl replace H and L. A DD or FD prefix before an
    // opcode without an HL operand becomes "DD NOP" or "FD NOP", and an unassigned ED opcode
    // becomes "ED NOP NOP". DD CB and FD CB forms other than the documented (HL) column add the
    // register that receives a copy of the result, except BIT. With the setting at 0, all of these
    // give UNRECOGNIZED.
    static constexpr TextCase cases[] = {
        {{0xDD, 0x26, 0xA5, 0}, 1, "LD IXh,0A5H"},
        {{0xDD, 0x26, 0xA5, 0}, 0, "UNRECOGNIZED"},
        {{0xFD, 0x2D, 0, 0}, 1, "DEC IYl"},
        {{0xDD, 0x64, 0, 0}, 1, "LD IXh,IXh"},
        {{0xFD, 0x6F, 0, 0}, 1, "LD IYl,A"},
        {{0xDD, 0x7D, 0, 0}, 1, "LD A,IXl"},
        {{0xFD, 0x9C, 0, 0}, 1, "SBC A,IYh"},
        {{0xDD, 0x95, 0, 0}, 1, "SUB IXl"},
        {{0xDD, 0x95, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xDD, 0x40, 0, 0}, 1, "DD NOP"},   // no index operand: prefix ignored
        {{0xDD, 0x40, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xDD, 0xDD, 0, 0}, 1, "DD NOP"},
        {{0xFD, 0xED, 0, 0}, 1, "FD NOP"},
        {{0xFD, 0x76, 0, 0}, 1, "FD NOP"},
        {{0xDD, 0xEB, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xED, 0x77, 0, 0}, 1, "ED NOP NOP"},
        {{0xED, 0x7F, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xED, 0x00, 0, 0}, 1, "ED NOP NOP"},
        {{0xED, 0xA4, 0, 0}, 1, "ED NOP NOP"},
        {{0xED, 0x4C, 0, 0}, 1, "NEG"},
        {{0xED, 0x4C, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xED, 0x6E, 0, 0}, 1, "IM 0"},
        {{0xED, 0x76, 0, 0}, 1, "IM 1"},
        {{0xED, 0x7E, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xED, 0x55, 0, 0}, 1, "RETN"},
        {{0xED, 0x70, 0, 0}, 1, "IN (C)"},
        {{0xED, 0x71, 0, 0}, 1, "OUT (C),0"},
        {{0xED, 0x71, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xCB, 0x30, 0, 0}, 1, "SLL B"},
        {{0xCB, 0x36, 0, 0}, 0, "UNRECOGNIZED"},
        {{0xDD, 0xCB, 0x05, 0x00}, 1, "RLC (IX+05H),B"},
        {{0xDD, 0xCB, 0x05, 0x00}, 0, "UNRECOGNIZED"},
        {{0xDD, 0xCB, 0x05, 0x37}, 1, "SLL (IX+05H),A"},
        {{0xDD, 0xCB, 0x05, 0x36}, 1, "SLL (IX+05H)"},
        {{0xDD, 0xCB, 0x05, 0x36}, 0, "UNRECOGNIZED"},
        {{0xFD, 0xCB, 0xFF, 0x40}, 1, "BIT 0,(IY-01H)"},   // BIT copies nothing
        {{0xFD, 0xCB, 0xFF, 0x40}, 0, "UNRECOGNIZED"},
        {{0xDD, 0xCB, 0x05, 0x80}, 1, "RES 0,(IX+05H),B"},
        {{0xFD, 0xCB, 0x80, 0xFF}, 1, "SET 7,(IY-80H),A"},
        {{0xDD, 0xCB, 0x7F, 0xBF}, 1, "RES 7,(IX+7FH),A"},
        {{0xED, 0x4C, 0, 0}, 2, "NEG"},   // any non-zero setting enables them
        {{0xDD, 0x40, 0, 0}, -1, "DD NOP"},
    };
    expect_texts(std::begin(cases), std::end(cases));
}

TEST(InstructionText, OnlyTheLowEightBitsOfEachByteCount)
{
    // 1C3h, 100h and 2C0h are read as C3h, 00h and C0h, giving the same text as C3 00 C0.
    EXPECT_EQ(decode_instruction_text(0x1C3, 0x100, 0x2C0, 0, 0), "JP 0C000H");
    // 0xDD - 256 is -35, whose low eight bits are DDh; 112h likewise counts as 12h.
    EXPECT_EQ(decode_instruction_text(0xDD - 256, 0x21, 0x34, 0x112, 0), "LD IX,1234H");
}

// The number of bytes per prefix space that stay undecoded under each setting, and the
// longest text: any other count means an opcode landed in the wrong group.
TEST(InstructionText, EveryOpcodeOfEverySpaceGetsAText)
{
    // For single-prefix spaces b1 is -1 and the swept opcode follows b0. For DDCB and FDCB, b1 is
    // CBh and the opcode is the fourth byte after displacement 05h.
    struct Space {
        const char* name;
        int b0, b1;   // b1 < 0: the opcode is b1 itself, else b3 with d = 05h
        const char* fallback;
        int undecoded_on, undecoded_off;
    };
    // Main opcodes always decode, so both of its counts are 0. CB loses only 8 opcodes with the
    // setting off, and DDCB and FDCB lose 225 of their 256.
    const Space spaces[] = {
        {"main", -1, -1, "", 0, 0},
        {"CB", 0xCB, -1, "CB NOP NOP", 0, 8},
        {"ED", 0xED, -1, "ED NOP NOP", 178, 198},
        {"DD", 0xDD, -1, "DD NOP", 170, 216},
        {"FD", 0xFD, -1, "FD NOP", 170, 216},
        {"DDCB", 0xDD, 0xCB, "DD NOP", 0, 225},
        {"FDCB", 0xFD, 0xCB, "FD NOP", 0, 225},
    };
    for (const Space& s : spaces) {
        SCOPED_TRACE(s.name);
        int fallback_on = 0, unrecognized_off = 0;
        for (int op = 0; op < 256; ++op) {
            // In the main space the opcode is first and 34h 12h supply any immediate operand, so
            // immediates read 1234H.
            std::array<int, 4> b{op, 0x34, 0x12, 0x05};
            if (s.b0 >= 0 && s.b1 < 0) {
                // After DD or FD, CBh is skipped because the DDCB and FDCB rows sweep it; after CB
                // or ED it stays in the sweep.
                if (s.b0 != 0xCB && s.b0 != 0xED && op == 0xCB)
                    continue;   // DD CB and FD CB have spaces of their own
                b = {s.b0, op, 0x34, 0x12};
            } else if (s.b0 >= 0) b = {s.b0, s.b1, 0x05, op};
            else if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) continue;
            for (int setting : {0, 1}) {
                const std::string t = decode_instruction_text(b[0], b[1], b[2], b[3], setting);
                SCOPED_TRACE(testing::Message() << "op " << std::hex << op << " -> " << t);
                EXPECT_FALSE(t.empty());
                // Sixteen characters is the longest text any opcode may give.
                EXPECT_LE(t.size(), 16u);
                for (std::size_t i = 0; i < t.size(); ++i) {
                    // The only lower-case letters allowed are the h or l of IXh, IXl, IYh and IYl,
                    // found as a letter two places after an I.
                    const bool index_half =
                        i >= 2 && (t[i] == 'h' || t[i] == 'l') && t[i - 2] == 'I';
                    EXPECT_TRUE(index_half || !(t[i] >= 'a' && t[i] <= 'z'));
                }
                // The placeholder is counted only with the setting on, and UNRECOGNIZED only with
                // it off.
                if (setting == 1 && t == s.fallback) ++fallback_on;
                if (setting == 0 && t == "UNRECOGNIZED") ++unrecognized_off;
            }
        }
        EXPECT_EQ(fallback_on, s.undecoded_on);
        EXPECT_EQ(unrecognized_off, s.undecoded_off);
    }
}
