#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compiler_run_support.h"

// Procedures and functions: what compiled calls pass, return and print when
// run on our core, and the errors of headers, bodies and calls.
namespace basic {
namespace {

using testing::CompileFolder;
using testing::expect_compile_error;

// Compiles and runs source; what it sent to port 1.
std::string printed(const std::string& source)
{
    CompileFolder f;
    return testing::print_run(f, source, 1, 2000000).sent;
}

TEST(Procedures, ByValByRefAndByRefOutCopyInAndOutAsDeclared)
{
    // b takes y + 1; a goes in and back out; o only comes out, so the callee
    // first sees what o held after the previous call (0, then 31).
    EXPECT_EQ(printed(R"(Dim x, y As Integer
Dim l As Long
x = 5
y = 7
Call p(x, y + 1)
Print 1, x, " "
l = 1000
Call q(l, 15)
Print 1, l, " "
l = 1000
q l, 20
Print 1, l
End
Proc p(ByRef a As Integer, b As Integer)
a = a + b
b = 0
End Proc
Proc q(ByRefOut o As Long, ByVal v As Short)
Print 1, o, ":"
o = v * 2
o = o + 1
End Proc
)"),
              "13 0:31 31:41");
}

TEST(Procedures, MissingArgumentsKeepTheirLastValues)
{
    EXPECT_EQ(printed(R"(Call two(1, 2)
Call two(3)
Call two()
two 4, 5
two
End
Proc two(a As Integer, b As Short)
Print 1, a, ",", b, " "
End Proc
)"),
              "1,2 3,2 3,2 4,5 4,5 ");
}

TEST(Procedures, FunctionsInsideExpressionsAndNestedCalls)
{
    EXPECT_EQ(printed(R"(Dim x As Integer
Dim g As Single
x = sq(3) + 1
Print 1, x, " "
x = sq(sq(2))
Print 1, x, " "
x = sq(2) + sq(3)
Print 1, x, " "
x = 2 * sq(x - 10) - 1
Print 1, x, " "
Call sq(5)
Print 1, sq, " "
g = hyp(3, 4.0)
Print 1, g, " ", hyp(0.6, 0.8), " "
Call show(sum(1, 2), 4)
Dim arr(3) As Integer
arr(2) = 7
x = 1
g = sq(2) + arr(x + 1)
Print 1, " ", g
End
Proc show(a As Integer, b As Integer)
Print 1, a, ",", b
End Proc
Function sum(a As Integer, b As Integer) As Integer
sum = a + b
End Function
Function sq(n As Integer) As Integer
sq = n * n
End Function
Function hyp(a As Single, b As Single) As Single
Call square(a)
Call square(b)
hyp = Sqr(a + b)
End Function
Proc square(ByRef v As Single)
v = v * v
Exit
v = 0.0
End Proc
)"),
              "10 16 13 17 25 5.000000 1.000000 3,4 11.00000");
}

// Arguments are variables of the procedure, one set for every activation: a
// procedure that calls itself finds them changed when the inner call returns.
TEST(Procedures, RecursionSharesTheArgumentVariables)
{
    EXPECT_EQ(printed(R"(Call down(3)
End
Proc down(n As Integer)
If n > 0 Then
Call down(n - 1)
Endif
Print 1, n
End Proc
)"),
              "0000");
}

// A function body computes in the same temporaries as its caller: what the
// caller still holds when it calls, in every type and in an index, must come
// back unchanged. Each function's second product goes to a temporary.
TEST(Procedures, ACallInsideAnExpressionKeepsWhatTheCallerHolds)
{
    const std::string head = R"(Dim a, b, c, d, x As Integer
Dim s1, s2 As Short
Dim l1, l2 As Long
Dim h1, h2 As Single
Dim arr(3) As Integer
a = 3
b = 4
c = 5
d = 6
x = 1
s1 = 3
s2 = 4
l1 = 3
l2 = 4
h1 = 1.5
h2 = 2.0
arr(2) = 77
)";
    const std::string tail = R"(
End
Function f(n As Integer) As Integer
f = n * 2 + n * 3
End Function
Function g(p As Integer, q As Integer) As Integer
g = p * q + p * 2
End Function
Function fs(n As Short) As Short
fs = n * 2 + n * 3
End Function
Function fl(n As Long) As Long
fl = n * 2 + n * 3
End Function
Function fg(v As Single) As Single
fg = v * 2 + v * 3
End Function
Proc show(v As Integer)
Print 1, v
End Proc
)";
    struct Case {
        const char* statements;
        const char* expected;
    };
    const Case cases[] = {
        {"Print 1, a * b + f(c)", "37"},                   // Print item
        {"x = g(a, b) + g(c, d) + x\nPrint 1, x", "59"},   // two calls, target read
        {"Print 1, s1 * s2 + fs(s1)", "27"},               // Short
        {"Print 1, l1 * l2 + fl(l1)", "27"},               // Long
        {"Print 1, h1 * h2 + fg(h1)", "10.50000"},         // Single
        {"Print 1, arr(a * b - 10 + f(0))", "77"},         // an index waiting
        {"If a < b Then Print 1, a * b + f(c) Else Print 1, b", "37"},
        {"If a > b Then Print 1, b Else x = a * b + f(c) + x\nPrint 1, x", "38"},
        {"Call show(a * b + f(c))", "37"},                       // procedure argument
        {"x = a * b + g(c * d + f(a), 1)\nPrint 1, x", "147"},   // function argument
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.statements);
        EXPECT_EQ(printed(head + k.statements + tail), k.expected);
    }
}

// The index of an element target is held until the element is stored; a
// function result must not take its place.
TEST(Procedures, AnElementTargetKeepsItsIndexAcrossFunctionResults)
{
    CompileFolder f;
    const std::string sent = testing::print_run(f, R"(Dim i As Integer
Dim a(3) As Integer
i = 0
a(i + 1) = f(2) + a(0) + f(3)
Print 1, a(1), ",", a(2)
End
Function f(n As Integer) As Integer
f = n
End Function
)",
                                                1, 100000)
                                 .sent;
    EXPECT_EQ(sent, "5,0");
}

// Conditions and For bounds take a variable or a constant; a function call
// written there is refused rather than read as an element beside its result.
TEST(Procedures, ACallWhereOnlyAVariableIsTakenIsRefused)
{
    const std::string head = "Dim i, x As Integer\nDim g As Single\n";
    const std::string tail =
        "\nEnd\nFunction f(n As Integer) As Integer\nf = n\nEnd Function\n"
        "Function ok(n As Integer) As Boolean\nEnd Function\n"
        "Function fg(n As Single) As Single\nEnd Function\n";
    struct Case {
        const char* statement;
        const char* operand;
    };
    const Case cases[] = {
        {"If f(i) > 30 Then x = 1", "f(i)"},
        {"If 30 = f(i) Then x = 1", "f(i)"},
        {"If ok(i) Then x = 1", "ok(i)"},
        {"If Not ok(1) Then x = 1", "ok(1)"},
        {"While f(i) < x", "f(i)"},
        {"While ok(i)", "ok(i)"},
        {"For i = f(1) To 10", "f(1)"},
        {"For i = 1 To f(3)", "f(3)"},
        {"For i = 1 To 10 Step f(1)", "f(1)"},
        {"For g = 1 To 10 Step -fg(1)", "fg(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        expect_compile_error(head + c.statement + tail, 3,
                             std::string("Incorrect argument: '") + c.operand + "'.");
    }
}

TEST(Procedures, HeaderBodyAndCallErrorsNameTheirLine)
{
    struct Case {
        const char* source;
        long line;
        std::string message;
    };
    const std::string tail =
        "End\nProc p(ByRef a As Integer, b As Integer)\nEnd Proc\n"
        "Function f(n As Integer) As Integer\nf = n\nEnd Function\n"
        "Function f2(m As Integer, k As Integer) As Integer\nEnd Function\n";
    const Case cases[] = {
        {"Dim x, y As Integer\nCall p(y + 1, x)\n", 2, "Incorrect argument: 'y + 1'."},
        {"Call p(1, 2, 3)\n", 1, "Too many arguments (2 max)."},
        {"Call f(1, 2)\n", 1, "Too many arguments (1 max)."},
        {"Dim x As Integer\nx = f(1, 2)\n", 2,
         "Bad expression: Too many arguments somewhere...\r\nf(1, 2)"},
        {"Call nothing(1)\n", 1, "Incorrect procedure or function name."},
        {"Call p\n", 1, "Incorrect procedure or function call.\r\nParentheses '()' missing."},
        {"Dim x As Integer\nx = f()\n", 2, "Bad expression: Arguments missing.\r\nFunction: f"},
        {"Dim x As Integer\nx = x + f2()\n", 2,
         "Bad expression: Arguments missing.\r\nFunction: f2"},
        {"Dim x As Integer\nx = x + x + f2()\n", 2,
         "Bad expression: Arguments missing somewhere...\r\nx + x + f2()"},
        {"Exit\n", 1, "Exit without Proc or Function declaration."},
        {"Dim t As Boolean\nIf t Then Exit\n", 2, "Exit without Proc or Function declaration."},
        {"End Proc\n", 1, "End Proc without Proc declaration."},
        {"End Function\n", 1, "End Function without Function declaration."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        expect_compile_error(c.source + tail, c.line, c.message);
    }
}

TEST(Procedures, MisplacedHeadersAndReturnsNameTheirLine)
{
    struct Case {
        const char* source;
        long line;
        std::string message;
    };
    const Case cases[] = {
        {"Proc p(a As Integer)\nEnd Proc\nEnd\n", 1,
         "Procedures must be placed after END statement in program."},
        {"Function f(a As Integer) As Integer\nEnd Function\nEnd\n", 1,
         "Functions must be placed after END statement in program."},
        {"End\nProc p(a As Integer)\nProc q(b As Integer)\nEnd Proc\n", 3, "End Proc is missing."},
        {"End\nFunction f(a As Integer) As Integer\nProc q(b As Integer)\nEnd Proc\n", 3,
         "End Function is missing."},
        {"End\nProc p(a As Integer)\nReturn\nEnd Proc\n", 3,
         "Return statement can not be used in procedures.\r\n"
         "Use End Proc to mark the end of the procedure."},
        {"End\nFunction f(a As Integer) As Integer\nIf a > 0 Then Return\nEnd Function\n", 3,
         "Return statement can not be used in functions.\r\n"
         "Use End Function to mark the end of the function."},
        {"End\nFunction f(a As Integer) As Integer\nf = f(a) + 1\nEnd Function\n", 3,
         "Bad expression: Improper function call.\r\n"
         "Function name can be used as a variable only in its own scope.\r\nFunction: f"},
        {"End\nsub1:\nExit\nReturn\n", 3, "Exit without Proc or Function declaration."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        expect_compile_error(c.source, c.line, c.message);
    }
}

// A call copies each argument in, calls the label, copies ByRef arguments
// back; a function's result stays in its variable unless a later call of the
// same function would overwrite it first.
TEST(Procedures, CallsEmitCopiesCallAndCopiesBack)
{
    CompileFolder f;
    f.compile(R"(Dim x, y As Integer
Call p(x, y)
x = f(x) + f(y)
End
Proc p(ByRef a As Integer, ByRefOut b As Integer)
End Proc
Function f(n As Integer) As Integer
End Function
)");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    EXPECT_EQ(f.state.compile_warnings, "");   // both are called
    const std::string text = f.asm_text();
    const std::string call =
        text.substr(text.find("; 2: "), text.find("; 3: ") - text.find("; 2: "));
    EXPECT_EQ(call,
              "; 2: Call p(x, y)\r\n"
              "\tLD L,(IX-02H)\r\n\tLD H,(IX-01H)\r\n\tLD (IX-06H),L\r\n\tLD (IX-05H),H\r\n"
              "\tCALL L0001\r\n"
              "\tLD L,(IX-06H)\r\n\tLD H,(IX-05H)\r\n\tLD (IX-02H),L\r\n\tLD (IX-01H),H\r\n"
              "\tLD L,(IX-08H)\r\n\tLD H,(IX-07H)\r\n\tLD (IX-04H),L\r\n\tLD (IX-03H),H\r\n");
    EXPECT_NE(text.find("\tCALL L0002\r\n\tLD L,(IX-0AH)\r\n\tLD H,(IX-09H)\r\n"),
              std::string::npos)
        << text;
}

}   // namespace
}   // namespace basic
