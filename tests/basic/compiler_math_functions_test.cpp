/*
 * Each test compiles BASIC lines that call the math functions, runs them, and compares each stored
 * Single with an exact 32-bit pattern and the routines' error word. Results also pass through
 * Integer, Long and Short variables. The last test fixes the exact call sequence: the argument
 * goes on the stack as a Single, and the result comes back in BCDE.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "compiler_run_support.h"

// The seven math functions reached from BASIC: the bit patterns of their
// results, the error word, and IX and SP as the program left them.
namespace basic {
namespace {

using testing::assemble_and_run;
using testing::CompileFolder;
using testing::error_word;
using testing::ProgramRun;
using testing::value_of;

TEST(MathFunctions, ListedValuesComeBackBitForBit)
{
    CompileFolder f;
    f.compile(R"(Dim a, b, c, d, e, g, h, k, m As Single
Dim i As Integer
Dim l As Long
Dim s As Short
a = Sqr(2)
b = Cos(1)
c = Exp(1)
d = Ln(10)
e = Log(100)
g = Tan(1)
h = Sin(1.5707964)
i = Sqr(100) + 1
l = 1
k = Exp(l)
s = 10
m = Log(s) + Cos(3.1415927)
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    // The routine flag is set at compile time, so it can be checked before the run.
    EXPECT_TRUE(f.state.comp_routine_used[14]);
    const ProgramRun r = assemble_and_run(f, {}, 3000000);
    ASSERT_TRUE(r.halted);
    struct Case {
        const char* name;
        std::uint32_t bits;
    };
    // The patterns are IEEE 754 singles. e must be exactly 2.0 and h exactly 1.0. k must equal c
    // even though Exp gets a Long there. m must be exactly 0, because Log(10) is 1 and
    // Cos(3.1415927) comes out as -1.
    const Case cases[] = {{"a", 0x3FB504F3}, {"b", 0x3F0A5140}, {"c", 0x402DF855},
                          {"d", 0x40135D8E}, {"e", 0x40000000}, {"g", 0x3FC75923},
                          {"h", 0x3F800000}, {"k", 0x402DF855}, {"m", 0x00000000}};
    for (const Case& c : cases) EXPECT_EQ(value_of(r, f.state, c.name, 4), c.bits) << c.name;
    // i holds 11, which is Sqr(100) plus 1 stored into an Integer.
    EXPECT_EQ(value_of(r, f.state, "i", 2), 11u);
    EXPECT_EQ(error_word(r), 0);
    // Every call leaves IX as the variable base and SP where the program set it.
    EXPECT_EQ(r.machine.reg_ix, 0xFF00);
    EXPECT_EQ(r.machine.reg_sp, 0xFF00 - f.state.comp_var_bytes);
}

TEST(MathFunctions, FailuresSetTheErrorWordAndGiveTheirResult)
{
    struct Case {
        const char* call;
        std::uint32_t bits;
        std::uint16_t error;
    };
    // Exp(89) yields the largest finite single and sets the error word. Exp(-89) yields 0 without
    // setting it.
    const Case cases[] = {
        {"Ln(0)", 0xFF7FFFFF, 2},   {"Ln(-1.0)", 0xFF7FFFFF, 1}, {"Sqr(-1.0)", 0, 1},
        {"Exp(89)", 0x7F7FFFFF, 2}, {"Exp(-89)", 0, 0},          {"Log(0)", 0xFF7FFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh folder for each case keeps one program's error word and routine flags out of the
        // next.
        CompileFolder f;
        f.compile(std::string("Dim r As Single\nr = ") + c.call + "\n");
        ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
        const ProgramRun run = assemble_and_run(f, {}, 1000000);
        ASSERT_TRUE(run.halted);
        EXPECT_EQ(value_of(run, f.state, "r", 4), c.bits);
        EXPECT_EQ(error_word(run), c.error);
    }
}

// The argument goes to the routine as a Single and the result comes back
// through a Single holder: the exact call sequence and its conversions.
TEST(MathFunctions, CallSequenceConvertsOperandAndResult)
{
    CompileFolder f;
    f.compile("Dim i As Integer\nDim g As Single\ni = Ln(i)\ng = Sqr(g)\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    const std::string text = f.asm_text();
    const std::size_t from = text.find("; 3: ");
    // i is loaded into HL, moved to DE, and CALL X201 leaves it in BCDE, which goes to a holder at
    // IX-0AH. The argument is pushed high word first, and the two POP HL drop it after the call.
    // The result goes through the holder again before CALL X001 and the store into i. The Single g
    // needs neither step.
    EXPECT_EQ(text.substr(from, text.find("; End of user code") - from),
              "; 3: i = Ln(i)\r\n"
              "\tLD L,(IX-02H)\r\n\tLD H,(IX-01H)\r\n\tEX DE,HL\r\n\tCALL X201\r\n"
              "\tLD (IX-0AH),E\r\n\tLD (IX-09H),D\r\n\tLD (IX-08H),C\r\n\tLD (IX-07H),B\r\n"
              "\tLD E,(IX-0AH)\r\n\tLD D,(IX-09H)\r\n\tLD C,(IX-08H)\r\n\tLD B,(IX-07H)\r\n"
              "\tPUSH BC\r\n\tPUSH DE\r\n\tCALL F006\r\n\tPOP HL\r\n\tPOP HL\r\n"
              "\tLD (IX-0AH),E\r\n\tLD (IX-09H),D\r\n\tLD (IX-08H),C\r\n\tLD (IX-07H),B\r\n"
              "\tLD E,(IX-0AH)\r\n\tLD D,(IX-09H)\r\n\tLD C,(IX-08H)\r\n\tLD B,(IX-07H)\r\n"
              "\tCALL X001\r\n\tEX DE,HL\r\n\tLD (IX-02H),L\r\n\tLD (IX-01H),H\r\n"
              "; 4: g = Sqr(g)\r\n"
              "\tLD E,(IX-06H)\r\n\tLD D,(IX-05H)\r\n\tLD C,(IX-04H)\r\n\tLD B,(IX-03H)\r\n"
              "\tPUSH BC\r\n\tPUSH DE\r\n\tCALL F001\r\n\tPOP HL\r\n\tPOP HL\r\n"
              "\tLD (IX-06H),E\r\n\tLD (IX-05H),D\r\n\tLD (IX-04H),C\r\n\tLD (IX-03H),B\r\n");
    // Both statements together must set these routine flags.
    for (int flag : {14, 18, 20}) EXPECT_TRUE(f.state.comp_routine_used[flag]) << flag;
}

}   // namespace
}   // namespace basic
