/*
 * Checks the shell's register editing. register_edit_length gives the width of the entry box for a
 * register label. commit_register_edit reads hex text into the Machine field that the label names
 * and reports whether it wrote anything. Every test walks a table of cases, and SCOPED_TRACE names
 * the failing label and text.
 */
#include "core/machine.h"
#include "shell/register_edit.h"

#include <gmock/gmock.h>

using shell::commit_register_edit;
using shell::register_edit_length;

TEST(RegisterEdit, BoxLengthFollowsTheLabel)
{
    struct Case {
        const char* label;
        int length;
    };
    // Byte registers and their q-prefixed alternates take 2 digits, while flags, IFF1 and the
    // interrupt mode take 1 and 16-bit registers take 4. Labels the function does not know, such
    // as "qinst", "qf" or "qfq", give 0.
    const Case cases[] = {{"qa", 2},    {"qql", 2},          {"qi", 2},     {"qr", 2},  {"qfs", 1},
                          {"qqfc", 1},  {"qiff1", 1},        {"qimode", 1}, {"qix", 4}, {"qpc", 4},
                          {"qinst", 0}, {"qinstrukcija", 0}, {"qf", 0},     {"qfq", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(register_edit_length(c.label), c.length);
    }
}

TEST(RegisterEdit, BytesAndWordsArePaddedAndRead)
{
    struct Case {
        const char* label;
        const char* text;
        bool written;
        int value;
    };
    // Short text is padded on the left with zeros, so "5" reads as 0x05 in a byte and 0x0005 in a
    // word. A non-hex digit, empty text or a leading space makes the call return false and leaves
    // the register as seeded.
    const Case cases[] = {
        {"qa", "ff", true, 0xFF},      {"qa", "5", true, 0x05},    {"qa", "a5", true, 0xA5},
        {"qa", "G", false, 0x3C},      {"qa", "", false, 0x3C},    {"qa", " 1", false, 0x3C},
        {"qqh", "7e", true, 0x7E},     {"qr", "80", true, 0x80},   {"qi", "0", true, 0x00},
        {"qpc", "8000", true, 0x8000}, {"qpc", "5", true, 0x0005}, {"qpc", "abc", true, 0x0ABC},
        {"qsp", "12G4", false, 0x3C},  {"qix", "", false, 0x3C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label << " " << c.text);
        core::Machine m;
        // No passing case writes 0x3C, so seeding every tested register with it tells an untouched
        // register apart from a write.
        m.reg_a = m.alt_h = m.reg_r = m.reg_i = 0x3C;
        m.reg_pc = m.reg_sp = m.reg_ix = 0x3C;
        EXPECT_EQ(commit_register_edit(m, c.label, c.text), c.written);
        const std::string l = c.label;
        // Labels missing from the chain fall through to reg_ix, which is how the "qix" case is
        // checked.
        const int now = l == "qa"    ? m.reg_a
                        : l == "qqh" ? m.alt_h
                        : l == "qr"  ? m.reg_r
                        : l == "qi"  ? m.reg_i
                        : l == "qpc" ? m.reg_pc
                        : l == "qsp" ? m.reg_sp
                                     : m.reg_ix;
        EXPECT_EQ(now, c.value);
    }
}

TEST(RegisterEdit, FlagsIffAndModeTakeOnlyTheirValues)
{
    struct Case {
        const char* label;
        const char* text;
        bool written;
        std::uint8_t f, alt_f;
        bool iff1, iff2;
        int mode;
    };
    // Each flag label sets one bit of f, or of alt_f when the q is doubled; here S is 0x80, C
    // 0x01, Y 0x20 and X 0x08. A refused text leaves the default-constructed Machine at the zeros
    // the table expects.
    const Case cases[] = {
        {"qfs", "1", true, 0x80, 0x00, false, false, 0},
        {"qfc", "1", true, 0x01, 0x00, false, false, 0},
        {"qfy", "1", true, 0x20, 0x00, false, false, 0},
        {"qqfx", "1", true, 0x00, 0x08, false, false, 0},
        {"qfz", "2", false, 0x00, 0x00, false, false, 0},   // a flag above 1
        {"qiff1", "1", true, 0x00, 0x00, true, false, 0},   // IFF1 only
        {"qiff2", "1", true, 0x00, 0x00, false, true, 0},
        {"qimode", "2", true, 0x00, 0x00, false, false, 2},
        {"qimode", "3", false, 0x00, 0x00, false, false, 0},
        {"qfn", "x", false, 0x00, 0x00, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label << " " << c.text);
        core::Machine m;
        EXPECT_EQ(commit_register_edit(m, c.label, c.text), c.written);
        EXPECT_EQ(m.f, c.f);
        EXPECT_EQ(m.alt_f, c.alt_f);
        EXPECT_EQ(m.iff1, c.iff1);
        EXPECT_EQ(m.iff2, c.iff2);
        EXPECT_EQ(m.int_mode, c.mode);
    }
    core::Machine m;   // a 0 clears one bit and leaves the rest
    m.f = 0xFF;
    // Starting from 0xFF, the result 0xEF shows that "qfh" clears only bit 4 (0x10).
    EXPECT_TRUE(commit_register_edit(m, "qfh", "0"));
    EXPECT_EQ(m.f, 0xEF);
}
