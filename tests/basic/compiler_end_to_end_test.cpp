#include <gtest/gtest.h>
#include <unistd.h>

#include "compiler_run_support.h"

// Compiled programs assembled by our assembler and run on our core to HALT.
namespace basic {
namespace {

using testing::address_of;
using testing::assemble_and_run;
using testing::assembled_end;
using testing::CompileFolder;
using testing::ProgramRun;

TEST(CompilerEndToEnd, MemoryPortAndBitStatementsLeaveTheExpectedBytes)
{
    CompileFolder f;
    f.host.code_end = assembled_end;
    f.compile(R"(Dim s As Short
Dim i As Integer
Dim l As Long
Dim t As Boolean
Dim pad(200) As Short
Dim far As Integer
Const OutPort = 11
Const Where = 16387
s = Peek(4000H)
i = Peek(s)
Poke 4001H, i
l = Get(10)
Put OutPort, l
SetBit s, 1
ResetBit s, 7
t = TestBit(2, s)
s = MakeBit(4, t)
Poke Where, s
far = Peek(4002H)
Poke 4004H, far
Poke VarAddr(pad(3)), 99
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, [](core::Machine& m) {
        m.memory[0x4000] = 0x85;   // negative as a Short: Peek(s) reads FF85H
        m.memory[0xFF85] = 0x42;
        m.memory[0x4002] = 0xE7;
        m.io_ports[10] = 0xC3;
    });
    ASSERT_TRUE(r.halted);
    const auto& mem = r.machine.memory;
    EXPECT_EQ(mem[0x4001], 0x42);
    EXPECT_EQ(r.machine.io_ports[11], 0xC3);
    EXPECT_EQ(mem[address_of(f.state, "s")], 0x17);   // 85 -> 87 -> 07, bit 4 made from t
    EXPECT_EQ(mem[0x4003], 0x17);
    EXPECT_EQ(mem[address_of(f.state, "t")], 0xFF);
    EXPECT_EQ(mem[address_of(f.state, "i")], 0x42);
    EXPECT_EQ(mem[address_of(f.state, "i") + 1], 0x00);
    EXPECT_EQ(mem[address_of(f.state, "l")], 0xC3);
    // far lies beyond the reach of IX and goes through its absolute address.
    EXPECT_EQ(mem[address_of(f.state, "far")], 0xE7);
    EXPECT_EQ(mem[0x4004], 0xE7);
    EXPECT_EQ(mem[address_of(f.state, "pad") + 3], 99);
}

TEST(CompilerEndToEnd, ArrayElementsByVariableAndConstantIndexMeet)
{
    CompileFolder f;
    f.compile(R"(Dim k As Short
Dim w As Integer
Dim a(4) As Integer
Dim q(3) As Long
k = Peek(4000H)
a(k) = Peek(4001H)
w = Peek(4000H)
q(w) = Get(7)
Poke 4010H, a(2)
Put 8, q(2)
SetBit k, 0
Poke 4011H, k
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, [](core::Machine& m) {
        m.memory[0x4000] = 2;
        m.memory[0x4001] = 0x5A;
        m.io_ports[7] = 0x6B;
    });
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(r.machine.memory[0x4010], 0x5A);
    EXPECT_EQ(r.machine.io_ports[8], 0x6B);
    EXPECT_EQ(r.machine.memory[0x4011], 3);
    EXPECT_EQ(r.machine.memory[address_of(f.state, "a") + 4], 0x5A);
    EXPECT_EQ(r.machine.memory[address_of(f.state, "q") + 8], 0x6B);
}

// With "Initialize Variables" on, a Dim clears exactly its own variables: an
// array's declared count must not pick the element past its end, which is
// where the variable declared before it lives.
TEST(CompilerEndToEnd, InitializedArrayClearsItselfAndNotItsNeighbour)
{
    CompileFolder f;
    f.options.opt_init_variables = true;
    f.compile(R"(Dim x As Long
x = Get(10)
Dim b(2) As Short
Poke 4007H, x
Poke 4008H, b(1)
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, [](core::Machine& m) {
        for (std::size_t a = 0x8000; a < 0x10000; ++a) m.memory[a] = 0x55;
        m.io_ports[10] = 0xC3;
    });
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(r.machine.memory[0x4007], 0xC3);
    EXPECT_EQ(r.machine.memory[0x4008], 0x00);
    EXPECT_EQ(r.machine.memory[address_of(f.state, "b")], 0x00);
}

TEST(CompilerEndToEnd, DefineRamendMovesVariablesAndStack)
{
    CompileFolder f;
    f.compile("Define RAMEND = 32767\nDim s As Short\ns = Get(3)\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f, [](core::Machine& m) { m.io_ports[3] = 0x99; });
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(r.machine.reg_ix, 0x7F00);
    EXPECT_EQ(r.machine.reg_sp, 0x7EFF);
    EXPECT_EQ(r.machine.memory[0x7EFF], 0x99);
}

// A program whose code would run into its variables and stack is refused
// instead of overwriting itself when it runs.
TEST(CompilerEndToEnd, CodeReachingTheVariablesIsRefused)
{
    CompileFolder f;
    f.host.code_end = assembled_end;
    std::string source = "Define RAMEND = 1023\nDim s As Short\n";
    for (int i = 0; i < 100; ++i) source += "Poke 4000H, 1\n";
    f.write("prog.asm", "old");
    EXPECT_EQ(f.compile(source), "");
    EXPECT_EQ(f.state.compile_error_line, 102);   // the last line of the program
    EXPECT_NE(f.last_message().find("leaves no room for the stack"), std::string::npos)
        << f.last_message();
    EXPECT_EQ(f.asm_text(), "old");

    source = "Define RAMEND = 1023\nDim s As Short\nPoke 4000H, 1\n";
    EXPECT_NE(f.compile(source), "");
    EXPECT_EQ(f.state.compile_error_line, 0) << f.last_message();
}

// A called Function that writes the assignment's target, or calls back into
// the function being assigned, finds no partial result parked in the target.
TEST(CompilerEndToEnd, ACallThatWritesTheTargetLeavesTheExpressionWhole)
{
    struct Case {
        const char* source;
        const char* printed;
    };
    const Case cases[] = {
        {R"(Dim a, b, c, x As Integer
a = 3
b = 4
c = 5
x = a * b + f(c)
Print 1, x
End
Function f(n As Integer) As Integer
x = 100
f = n
End Function
)",
         "17"},
        // The first call's result waits while the second call runs.
        {R"(Dim a, b, x As Integer
a = 3
b = 4
x = f(a) + f(b)
Print 1, x
End
Function f(n As Integer) As Integer
x = 100
f = n
End Function
)",
         "7"},
        // f's result waits in f while g leads back into f.
        {R"(Dim a, b, x As Integer
a = 3
b = 4
x = f(a) + g(b)
Print 1, x
End
Function f(n As Integer) As Integer
f = n
End Function
Function g(m As Integer) As Integer
g = f(m) + 1
End Function
)",
         "8"},
        // F(3) = 6 + F(2) = 6 + 4 + F(1) = 6 + 4 + 2 + F(0): G leads back into F.
        {R"(Dim x As Integer
x = F(3)
Print 1, x
End
Function F(n As Integer) As Integer
F = 0
If n > 0 Then
F = n * 2 + G(n)
Endif
End Function
Function G(m As Integer) As Integer
G = F(m - 1)
End Function
)",
         "12"},
        // A Boolean result waits as an argument while gz leads back into fz.
        {R"(Dim x As Integer
x = hb(fz(5), gz(1))
Print 1, x, " ", hb(fz(5), gz(1))
End
Function fz(n As Integer) As Boolean
fz = False
If n > 3 Then fz = True
End Function
Function gz(m As Integer) As Integer
Dim t As Boolean
t = fz(m)
gz = m
End Function
Function hb(p As Boolean, q As Integer) As Integer
hb = q
If p Then hb = q + 10
End Function
)",
         "11 11"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        CompileFolder f;
        EXPECT_EQ(testing::print_run(f, k.source, 1, 200000).sent, k.printed);
    }
}

// f returns its argument in the type given; g leads back into f.
std::string f_and_g(const std::string& type)
{
    return "Function f(n As " + type + ") As " + type + R"(
f = n
End Function
Function g(m As Integer) As Integer
g = m * 0 + f(m) + 1
End Function
)";
}

// An element target indexed by a bare Function call keeps its element while the
// right side calls the same Function again, or one that calls it: the index
// must not wait in the Function's result variable. Every array type, since
// each stores through its own code.
TEST(CompilerEndToEnd, AnElementTargetKeepsItsIndexAcrossLaterCalls)
{
    struct Case {
        const char* statement;
        const char* whole;    // a(1) to a(5) after it, in an Integer, Long or Short array
        const char* single;   // the same in a Single array
    };
    const Case cases[] = {
        {"a(f(4)) = f(5)", "11 22 33 5 0", "11.00000 22.00000 33.00000 5.000000 0.000000"},
        {"a(f(4)) = f(5) + 1", "11 22 33 6 0", "11.00000 22.00000 33.00000 6.000000 0.000000"},
        {"a(f(4)) = f(5) + a(f(1))", "11 22 33 16 0",
         "11.00000 22.00000 33.00000 16.00000 0.000000"},
        // g leads back into f, and its own first step reuses the temporary that
        // holds the index meanwhile.
        {"a(f(2)) = g(3)", "11 4 33 0 0", "11.00000 4.000000 33.00000 0.000000 0.000000"},
    };
    for (const std::string type : {"Integer", "Long", "Short", "Single"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(type + ": " + c.statement);
            const std::string source = "Dim a(9) As " + type + R"(
a(1) = 11
a(2) = 22
a(3) = 33
)" + c.statement + R"(
Print 1, a(1), " ", a(2), " ", a(3), " ", a(4), " ", a(5)
End
)" + f_and_g("Integer");
            CompileFolder f;
            EXPECT_EQ(testing::print_run(f, source, 1, 200000).sent,
                      type == "Single" ? c.single : c.whole);
        }
    }
}

// The index keeps its element for every Function type an index may have, and
// for an array of a procedure's own: g calls f again before d(f(n)) is stored.
TEST(CompilerEndToEnd, AnIndexOfAnyWholeTypeKeepsItsElementAcrossLaterCalls)
{
    for (const std::string type : {"Short", "Integer", "Long"}) {
        SCOPED_TRACE(type);
        const std::string source = R"(Call p(2)
End
Proc p(n As Integer)
Dim d(9) As Integer
d(1) = 11
d(2) = 22
d(3) = 33
d(f(n)) = g(3)
Print 1, d(1), " ", d(2), " ", d(3)
End Proc
)" + f_and_g(type);
        CompileFolder f;
        EXPECT_EQ(testing::print_run(f, source, 1, 200000).sent, "11 4 33");
    }
}

// An index is the same whatever receives the element: s1 * s2 is 400, which a
// Short computation would wrap to 144.
TEST(CompilerEndToEnd, AnIndexIsComputedInAWholeTypeUnderEveryTarget)
{
    const std::string head = R"(Dim s1, s2, k As Short
Dim t As Boolean
Dim sh As Short
Dim i As Integer
Dim l As Long
Dim h As Single
Dim a(402) As Short
Dim b(402) As Boolean
s1 = 20
s2 = 20
k = 1
a(144) = 1
a(145) = 2
a(400) = 5
a(401) = 6
b(400) = True
)";
    struct Case {
        const char* statements;
        const char* printed;
    };
    const Case cases[] = {
        {"t = b(s1 * s2)\nIf t Then Print 1, \"yes\"", "yes"},
        {"sh = a(s1 * s2)\nPrint 1, sh", "5"},
        {"i = a(s1 * s2)\nPrint 1, i", "5"},
        {"l = a(s1 * s2)\nPrint 1, l", "5"},
        {"h = a(s1 * s2)\nPrint 1, h", "5.000000"},
        // Two steps in the index.
        {"t = b(s1 * s2 + k - k)\nIf t Then Print 1, \"yes\"", "yes"},
        {"sh = a(s1 * s2 + k)\nPrint 1, sh", "6"},
        {"i = a(s1 * s2 + k)\nPrint 1, i", "6"},
        {"l = a(s1 * s2 + k)\nPrint 1, l", "6"},
        {"h = a(s1 * s2 + k)\nPrint 1, h", "6.000000"},
        // A Single operand is taken as a whole number.
        {"h = 200.0\ni = a(h * 2)\nPrint 1, i", "5"},
        // No target at all, and an element as the target.
        {"Print 1, a(s1 * s2 + k)", "6"},
        {"a(s1 * s2 + k) = 9\nPrint 1, a(401)", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        CompileFolder f;
        EXPECT_EQ(testing::print_run(f, head + c.statements + "\nEnd\n", 1, 200000).sent,
                  c.printed);
    }
}

// F8 and F9 ask where the assembled code ends: a program that runs into its
// variables, or past FFFFh, is refused with both addresses and what to do.
TEST(CompilerEndToEnd, AProgramTooLargeForItsMemoryIsRefusedWithItsAddresses)
{
    std::string into_variables = "Define RAMEND = 4095\nDim a, b As Integer\n";
    for (int n = 0; n < 500; ++n) into_variables += "a = a + 1\n";
    into_variables += "Print 1, a\n";
    std::string past_memory = "Dim a As Long\n";
    for (int n = 0; n < 5000; ++n) past_memory += "a = a * 3 + 1\n";
    struct Case {
        const std::string& source;
        const char* message;
    };
    const Case cases[] = {
        {into_variables,
         "Program structure error!\r\nThe program code ends at 1FE9H and leaves no room for the "
         "stack below the variables at 0EFCH. Set a higher RAMEND or make the program smaller."},
        {past_memory,
         "Program structure error!\r\nThe program code ends at 55796H, past the end of the memory "
         "at FFFFH, and leaves no room for the stack below the variables at 0FEF8H. Make the "
         "program smaller."},
    };
    for (const Case& c : cases) {
        CompileFolder f;
        f.host.code_end = assembled_end;
        EXPECT_EQ(f.compile(c.source), "");
        EXPECT_GT(f.state.compile_error_line, 0);
        EXPECT_EQ(f.last_message(), c.message);
        EXPECT_EQ(f.state.shown_messages.size(), 1u);
    }
}

}   // namespace
}   // namespace basic
