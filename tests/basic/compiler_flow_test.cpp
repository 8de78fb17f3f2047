/*
 * Each test compiles a small BASIC program, assembles and runs it until HALT, then reads variables
 * back by name from the finished run. Counters show how often each body ran and which branch was
 * taken. Program keeps the compile folder and the run together, and its readers only see a run
 * once compile_and_run has stored it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "compiler_run_support.h"

// Loops, conditions, jumps and subroutines compiled and run to HALT; counters
// show how often each body ran and which branch was taken.
namespace basic {
namespace {

using testing::assemble_and_run;
using testing::CompileFolder;
using testing::ProgramRun;
using testing::value_of;

struct Program {
    CompileFolder folder;
    ProgramRun run;
    std::int64_t integer(const char* name)
    {
        // value_of returns the bytes unsigned, so the cast to a signed 16-bit type makes 0FFFFH
        // read back as -1.
        return static_cast<std::int16_t>(value_of(run, folder.state, name, 2));
    }
    std::int64_t small(const char* name)
    {
        // Reads Short variables as one signed byte.
        return static_cast<std::int8_t>(value_of(run, folder.state, name, 1));
    }
    std::int64_t wide(const char* name)
    {
        return static_cast<std::int32_t>(value_of(run, folder.state, name, 4));
    }
};

void compile_and_run(Program& r, const std::string& source, long max_steps = 2000000)
{
    r.folder.compile(source);
    // A nonzero compile_error_line marks a compile error, and the compiler's last message is
    // printed with the failure.
    ASSERT_EQ(r.folder.state.compile_error_line, 0) << r.folder.last_message();
    r.run = assemble_and_run(r.folder, {}, max_steps);
    // The counters are only final totals once the program has reached HALT.
    ASSERT_TRUE(r.run.halted) << "the program did not reach HALT";
}

TEST(CompiledFlow, ForLoopsInEveryTypeWithAndWithoutStep)
{
    Program r;
    compile_and_run(r, R"(Dim i, sum, down, none, wide, lim, k, stepped, exited As Integer
Dim n, shorts, sexit As Short
Dim l, longs As Long
Dim g As Single
Dim singles As Integer
For i = 1 To 10
sum = sum + i
Next i
For i = 10 To 1 Step -3
down = down + i
Next i
For i = 5 To 1
none = none + 1
Next i
For i = 0 To 40000
wide = wide + 1
Next i
lim = 20
k = 5
For i = 1 To lim Step k
stepped = stepped + 1
Next i
For i = 1 To 100
If i = 7 Then Exit For
Next i
exited = i
For n = -5 To 5 Step 5
shorts = shorts + 1
Next n
For n = 1 To 100
If n = 9 Then Exit For
Next n
sexit = n
For l = 1 To 100000 Step 25000
longs = longs + 1
Next l
For g = 0 To 1 Step 0.25
singles = singles + 1
Next g
)");
    // sum adds 1 to 10. down takes 10, 7, 4 and 1, then stops before -2. none stays 0 because a
    // loop that starts past its end never runs its body.
    EXPECT_EQ(r.integer("sum"), 55);
    EXPECT_EQ(r.integer("down"), 10 + 7 + 4 + 1);
    EXPECT_EQ(r.integer("none"), 0);
    EXPECT_EQ(r.integer("wide"), 0);   // 40000 is -25536 to the signed comparison
    // stepped counts 1, 6, 11 and 16, since 21 is past 20. exited is 7 because Exit For leaves i
    // at 7 and does not advance it.
    EXPECT_EQ(r.integer("stepped"), 4);
    EXPECT_EQ(r.integer("exited"), 7);
    // The Short loop runs at -5, 0 and 5. The Long loop runs at 1, 25001, 50001 and 75001. The
    // Single loop runs at 0, 0.25, 0.5, 0.75 and 1, so the end value is included.
    EXPECT_EQ(r.small("shorts"), 3);
    EXPECT_EQ(r.small("sexit"), 9);
    EXPECT_EQ(r.integer("longs"), 4);
    EXPECT_EQ(r.integer("singles"), 5);
}

// A loop whose end value is the last value of its type runs to it and stops,
// instead of wrapping round and running for ever.
TEST(CompiledFlow, ForLoopsEndAtTheLimitsOfTheirType)
{
    Program r;
    compile_and_run(r, R"(Dim i, lim, one, c1, c2, c3, c4, c5, c6, c7, c8, c9 As Integer
Dim n As Short
Dim l, lone As Long
For i = 32760 To 32767
c1 = c1 + 1
Next i
For i = -32760 To -32768 Step -1
c2 = c2 + 1
Next i
lim = 32767
one = 2
For i = 32760 To lim Step one
c3 = c3 + 1
Next i
For n = 120 To 127
c4 = c4 + 1
Next n
For n = -120 To -128 Step -1
c5 = c5 + 1
Next n
For l = 2147483640 To 2147483647
c6 = c6 + 1
Next l
For l = -2147483640 To -2147483648 Step -1
c7 = c7 + 1
Next l
lone = 3
For l = 2147483640 To 2147483647 Step lone
c8 = c8 + 1
Next l
For l = -2147483640 To -2147483648 Step -lone
c9 = c9 + 1
Next l
)");
    // 32760 to 32767 is 8 passes, and -32760 down to -32768 is 9. With step 2, the loop runs at
    // 32760, 32762, 32764 and 32766; the next value, 32768, cannot be held in an Integer.
    EXPECT_EQ(r.integer("c1"), 8);
    EXPECT_EQ(r.integer("c2"), 9);
    EXPECT_EQ(r.integer("c3"), 4);
    EXPECT_EQ(r.integer("c4"), 8);
    EXPECT_EQ(r.integer("c5"), 9);
    EXPECT_EQ(r.integer("c6"), 8);
    EXPECT_EQ(r.integer("c7"), 9);
    // The Long loops that step by 3 run at 2147483640, 2147483643 and 2147483646, and their
    // negatives, so each has 3 passes.
    EXPECT_EQ(r.integer("c8"), 3);
    EXPECT_EQ(r.integer("c9"), 3);
}

TEST(CompiledFlow, WhileLoopsAndConditionsTakeEachBranch)
{
    Program r;
    compile_and_run(r, R"(Dim x, w1, w2, w3 As Integer
Dim f, t As Boolean
Dim s, a, b, c, d, e As Short
Dim g As Single
Dim l As Long
While x < 10
x = x + 3
Wend
t = True
While f
w1 = 1
Wend
While Not f
f = True
w2 = w2 + 1
Wend
While True
w3 = w3 + 1
If w3 = 4 Then Goto out
Wend
out: s = 1
If t Then a = 1 Else a = 2
If Not t Then b = 1 Else b = 2
If f = True Then c = 1
If f <> t Then c = 2
g = 2.5
If g > 1.5 Then
d = 1
If g >= 3 Then
d = 2
Else
d = 3
Endif
Else
d = 4
Endif
l = -5
If l < 0 Then e = 1 Else e = 2
If t = False Then s = 5
)");
    // x goes 3, 6, 9, 12. w1 stays 0 because f is False on entry. w2 is 1 because its body sets f.
    // w3 leaves While True only through Goto out.
    EXPECT_EQ(r.integer("x"), 12);
    EXPECT_EQ(r.integer("w1"), 0);
    EXPECT_EQ(r.integer("w2"), 1);
    EXPECT_EQ(r.integer("w3"), 4);
    EXPECT_EQ(r.small("a"), 1);
    EXPECT_EQ(r.small("b"), 2);
    // c keeps 1 because f and t are both True by then. d is 3 because 2.5 passes the outer test
    // but fails g >= 3. e is 1 because the Long comparison is signed.
    EXPECT_EQ(r.small("c"), 1);
    EXPECT_EQ(r.small("d"), 3);
    EXPECT_EQ(r.small("e"), 1);
    EXPECT_EQ(r.small("s"), 1);
}

// A Boolean holding 80H is true to If, but not equal to True (0FFH).
TEST(CompiledFlow, ABooleanIsTestedByItsTopBit)
{
    CompileFolder f;
    // The ASM: lines write 80H straight into the Boolean's byte.
    f.compile(
        "Dim half As Boolean\nDim s, t As Short\nASM: ld a,80h\nASM: ld (half),a\n"
        "If half Then s = 5\nIf half = True Then t = 6\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    ProgramRun r = assemble_and_run(f);
    ASSERT_TRUE(r.halted);
    EXPECT_EQ(value_of(r, f.state, "s", 1), 5u);
    EXPECT_EQ(value_of(r, f.state, "t", 1), 0u);
}

TEST(CompiledFlow, GotoGosubAndReturn)
{
    Program r;
    compile_and_run(r, R"(Dim n, calls, skipped, early As Integer
Dim f As Boolean
again: n = n + 1
If n < 3 Then Goto again
Goto over
skipped = 1
over: Gosub addone
Gosub addone
f = True
Gosub maybe
End
addone: calls = calls + 1
Return
maybe: If f Then Return
early = 1
Return
)");
    // again runs for n = 1, 2 and 3. early stays 0 because maybe returns from inside the If.
    EXPECT_EQ(r.integer("n"), 3);
    EXPECT_EQ(r.integer("skipped"), 0);
    EXPECT_EQ(r.integer("calls"), 2);
    EXPECT_EQ(r.integer("early"), 0);
    // SP is back at the variable base minus the variable area, so every Gosub's return address was
    // popped, including the one left through the early Return.
    EXPECT_EQ(r.run.machine.reg_sp, r.folder.state.comp_var_base - r.folder.state.comp_var_bytes);
}

}   // namespace
}   // namespace basic
