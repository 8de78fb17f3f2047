/*
 * Tests disasm_instruction on a Disassembler: the caller puts bytes in dis_image and sets
 * dis_addr, and the call leaves dis_text and dis_length. decode_all steps through a byte run by
 * dis_length, so with unofficial forms off an undocumented sequence appears as a .DB row, and
 * decoding goes on from the next address. Jump and call targets are kept in dis_label_addrs and
 * named L0001, L0002 and so on in order of first use. label_number_text and disasm_label_ref give
 * the label number text.
 */
#include "disasm/listing_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using disasm::Disassembler;

namespace {

// Defaulted equality lets vectors of rows be compared whole; the operator below prints a row as
// "text"/length in failure messages.
struct Decoded {
    std::string text;
    int length;
    bool operator==(const Decoded&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Decoded& d)
{
    return os << '"' << d.text << "\"/" << d.length;
}

// Decodes instruction after instruction from address `at` until the bytes are used up.
std::vector<Decoded> decode_all(Disassembler& d, const std::vector<int>& bytes, int at = 0)
{
    // Bytes are stored modulo 64 KiB, so a run that starts near FFFFh continues at 0000h.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        d.dis_image[(at + i) & 0xFFFF] = static_cast<std::uint8_t>(bytes[i]);
    std::vector<Decoded> out;
    // The loop stops once dis_addr reaches or passes the end of the run; the last instruction may
    // take bytes beyond it.
    for (d.dis_addr = at; d.dis_addr < at + static_cast<int>(bytes.size());
         d.dis_addr += d.dis_length) {
        disasm::disasm_instruction(d);
        out.push_back({d.dis_text, d.dis_length});
    }
    return out;
}

}   // namespace

TEST(ListingDecoder, TextsAndLengthsUnderBothSettings)
{
    struct Case {
        std::vector<int> bytes;
        bool unofficial;
        std::vector<Decoded> expected;
    };
    // With unofficial off, a lone DD or FD becomes a one-byte .DB row, and the rest decodes as
    // plain instructions: DD 24 gives .DB 0DDH, then INC H. ED and CB pairs become two-byte .DB
    // rows.
    const Case cases[] = {
        {{0xCB, 0x30}, true, {{"SLL B", 2}}},
        {{0xCB, 0x30}, false, {{".DB 0CBH,30H ;UNRECOGNIZED", 2}}},
        {{0xDD, 0x24}, false, {{".DB 0DDH ;UNRECOGNIZED", 1}, {"INC H", 1}}},
        {{0xDD, 0x24}, true, {{"INC IXh", 2}}},
        {{0xDD, 0xCB, 0x05, 0x06}, false, {{"RLC (IX+05H)", 4}}},
        {{0xDD, 0xCB, 0x05, 0x07}, true, {{"RLC (IX+05H),A", 4}}},
        {{0xDD, 0xCB, 0x05, 0x07},
         false,
         {{".DB 0DDH ;UNRECOGNIZED", 1}, {"RLC L", 2}, {"RLCA", 1}}},
        {{0xDD, 0x36, 0x80, 0xFF}, true, {{"LD (IX-80H),0FFH", 4}}},
        {{0xED, 0x63, 0x34, 0x12},
         true,
         {{".DB 0EDH,63H ;ED NOP NOP", 2}, {"INC (HL)", 1}, {"LD (DE),A", 1}}},
        {{0xED, 0x6B}, false, {{".DB 0EDH,6BH ;UNRECOGNIZED", 2}}},
        {{0xED, 0x4C}, false, {{".DB 0EDH,4CH ;UNRECOGNIZED", 2}}},
        {{0xED, 0x77}, true, {{".DB 0EDH,77H ;ED NOP NOP", 2}}},
        {{0xFD, 0xFD, 0x21, 0x00, 0xC0}, true, {{".DB 0FDH ;FD NOP", 1}, {"LD IY,0C000H", 4}}},
        {{0xED, 0x43, 0x00, 0x80}, false, {{"LD (8000H),BC", 4}}},
        {{0xFD, 0x26, 0x05}, true, {{"LD IYh,05H", 3}}},
        {{0xDD, 0x34, 0xFB}, false, {{"INC (IX-05H)", 3}}},
        {{0x3E, 0xA0, 0xD3, 0xFE, 0xFF, 0x08},
         false,
         {{"LD A,0A0H", 2}, {"OUT (0FEH),A", 2}, {"RST 38H", 1}, {"EX AF,AF'", 1}}},
        // Only jump and call targets become labels.
        {{0x21, 0x34, 0x12, 0x3A, 0x34, 0x12, 0xDD, 0xE9},
         false,
         {{"LD HL,1234H", 3}, {"LD A,(1234H)", 3}, {"JP (IX)", 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.bytes[0] << ' ' << k.bytes[1]
                                        << " unofficial " << k.unofficial);
        Disassembler d;
        d.opt_unofficial = k.unofficial;
        EXPECT_EQ(decode_all(d, k.bytes), k.expected);
        // No case has a jump or call with a fixed target, so no label is made.
        EXPECT_EQ(d.dis_label_count(), 0);
    }
}

TEST(ListingDecoder, JumpTargetsBecomeLabelsNumberedInOrderOfDiscovery)
{
    Disassembler d;
    const std::vector<Decoded> rows = decode_all(
        d,
        {0xC3, 0x00, 0xC0, 0xC4, 0x12, 0x00, 0x18, 0xFE, 0xCD, 0x00, 0xC0, 0x10, 0xF3, 0x38, 0x7F},
        0x1000);
    // The run starts at 1000h. JR FE at 1006h targets 1006h. DJNZ F3 at 100Bh targets 100Dh - 13 =
    // 1000h. JR C,7F at 100Dh targets 100Fh + 7Fh = 108Eh. The second call to C000h reuses L0001.
    const std::vector<Decoded> expected = {{"JP L0001", 3},   {"CALL NZ,L0002", 3},
                                           {"JR L0003", 2},     // its own address
                                           {"CALL L0001", 3},   // a known target
                                           {"DJNZ L0004", 2}, {"JR C,L0005", 2}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(d.dis_label_addrs, (std::vector<int>{0xC000, 0x0012, 0x1006, 0x1000, 0x108E}));
}

TEST(ListingDecoder, RelativeTargetsPastEitherEndAreNotWrapped)
{
    Disassembler d;
    // Both runs use the same Disassembler, so their labels share one list. JR 80 at 0 targets 2 -
    // 128 = -126, and JR NZ,7F at FFFEh targets 1007Fh; neither is folded into 0000h to FFFFh.
    decode_all(d, {0x18, 0x80});
    decode_all(d, {0x20, 0x7F}, 0xFFFE);
    EXPECT_EQ(d.dis_label_addrs, (std::vector<int>{-126, 0xFFFE + 2 + 0x7F}));
}

// An instruction that starts in the last bytes of the image takes its other bytes from
// the start of the image, as the processor's fetch does; nothing is read past FFFFh.
TEST(ListingDecoder, InstructionAtTheTopOfTheImageWraps)
{
    Disassembler d;
    d.dis_image[0x0000] = 0x34;
    d.dis_image[0x0001] = 0x12;
    d.dis_image[0xFFFE] = 0xDD;
    d.dis_image[0xFFFF] = 0x21;
    d.dis_addr = 0xFFFE;
    disasm::disasm_instruction(d);
    EXPECT_EQ(d.dis_text, "LD IX,1234H");
    EXPECT_EQ(d.dis_length, 4);
}

TEST(ListingDecoder, LabelNumbersKeepAllTheirDigitsPastFourDigits)
{
    // Label numbers are padded to four digits and keep a fifth digit when they need one.
    EXPECT_EQ(disasm::label_number_text(7), "0007");
    EXPECT_EQ(disasm::label_number_text(9999), "9999");
    EXPECT_EQ(disasm::label_number_text(10000), "10000");
    Disassembler d;
    // Each of the 10001 distinct addresses gets the next number, so address 9999 is the 10000th
    // label and address 0 the first. Looking up a known address returns its number without adding
    // a label.
    for (int a = 0; a < 10001; ++a) disasm::disasm_label_ref(d, a);
    EXPECT_EQ(disasm::disasm_label_ref(d, 9999), "10000");
    EXPECT_EQ(disasm::disasm_label_ref(d, 0), "0001");
    EXPECT_EQ(d.dis_label_count(), 10001);
}
