#include <gtest/gtest.h>
#include <unistd.h>

#include "compiler_test_support.h"
#include "tests/support/file_size_limit.h"

// Every compile error: its message, the line it names and the source line it
// quotes; the first error ends the compilation and writes no file.
namespace basic {
namespace {

using testing::CompileFolder;

TEST(CompileErrors, MessageNamesTheLineAndQuotesItAsWritten)
{
    struct Case {
        const char* source;
        long line;
        const char* message;
    };
    const std::string long_line = "Poke" + std::string(300, ' ') + "1";
    const Case cases[] = {
        {"Dim  As Integer", 1, "Variable name(s) missing in Dim statement."},
        {"dim x As Integer", 1, "Syntax error."},
        {"Poke 100,5", 1, "Syntax error."},
        {"Dim i As Integer\nNext", 2, "Syntax error."},
        {long_line.c_str(), 1, "Line too long."},
        {"Poke 1, \"a", 1, "Bad expression: Improper use of double quotes."},
        {"Include x.bas", 1, "Incorrect argument: 'x.bas'."},
        {"Include \"\"", 1, "Incorrect argument: '\"\"'."},
        {"Include \"x.txt\"", 1, "Include file must have .BAS extension."},
        {"IncludeASM \"x.bas\"", 1, "Include file must have .ASM extension."},
        {"' first\nInclude \"missing.bas\"", 2, "Include file not found."},
        {"Dim a(0) As Short", 1, "Incorrect array declaration.\r\n'a(0)'"},
        {"Dim a(-1) As Short", 1, "Incorrect array declaration.\r\n'a(-1)'"},
        {"Dim a(07) As Short", 1, "Incorrect array declaration.\r\n'a(07)'"},
        {"Dim a(&H10) As Short", 1, "Incorrect array declaration.\r\n'a(&H10)'"},
        {"Const N = 4\nDim a(N) As Short", 2, "Incorrect array declaration.\r\n'a(N)'"},
        {"Dim 1x As Short", 1, "Incorrect variable name.\r\n'1x'"},
        {"Dim a,b As Long", 1, "Incorrect variable name.\r\n'a,b'"},
        {"Dim x As Short\nDim x As Long", 2, "Incorrect variable name.\r\n'x'"},
        {"Dim Print As Short", 1, "Incorrect variable name.\r\n'Print'"},
        {"Const 1x = 5", 1, "Incorrect constant name."},
        {"Const x = abc", 1, "Argument 'abc' is not a valid Single type constant."},
        {"Define RAMEND = 1022", 1, "Invalid value of parameter [1023-65535 allowed range]."},
        {"Define RAMEND = 65536", 1, "Invalid value of parameter [1023-65535 allowed range]."},
        {"#define RAMFREE = 2000", 1, "Unrecognized parameter."},
        {"Define RAMEND = 32767\nDefine RAMEND = 32767\nDefine RAMEND = 40000", 3,
         "RAMEND is already defined with another value."},
        {"Dim v As Short\nDefine RAMEND = v", 2, "Constant argument expected here: 'v'."},
        {"Poke VarAddr(zz), 1", 1, "Error in 'VarAddr'. Incorrect variable name: 'zz'."},
        {"Poke VarAddr x, 1", 1, "Syntax error in 'VarAddr'. Improper use of parentheses."},
        {"Dim a(4) As Short\nDim k As Short\nPoke VarAddr(a(k)), 1", 3,
         "Error in 'VarAddr'. The index of an array element must be a constant: 'a(k)'."},
        {": Poke 1, 1", 1, "Label name missing."},
        {"1x: Poke 1, 1", 1, "Incorrect line label name."},
        {"Proc p(a As Integer, b As Long, c As Long, d As Long, e As Long, f As Long)\nEnd Proc", 1,
         "Too many arguments of the procedure (5 max)."},
        {"Proc p(a As Integer,b As Long)\nEnd Proc", 1, "Incorrect argument name: ''."},
        {"Proc p(a As Byte)\nEnd Proc", 1, "Incorrect argument declaration: 'As Byte'."},
        {"Function f(a As Integer)\nEnd Function", 1, "Incorrect function declaration: ''."},
        {"Proc p a As Short\nEnd Proc", 1, "Incorrect procedure declaration."},
        {"Proc 9p(a As Short)\nEnd Proc", 1, "Incorrect procedure name."},
        {"p: Poke 1, 1\nProc p(a As Short)\nEnd Proc", 2, "Incorrect procedure name."},
        {"Function f As Short\nEnd Function", 1, "Incorrect function declaration."},
        {"Function 9f(a As Short) As Short\nEnd Function", 1, "Incorrect function name."},
        {"Function f(a As Short, b As Short, c As Short, d As Short, e As Short, g As Short) "
         "As Short\nEnd Function",
         1, "Too many arguments of the function (5 max)."},
        {"here: Poke 1, 1\nhere: Poke 2, 2", 2, "Incorrect line label name."},
        {"Const Print = 5", 1, "Incorrect constant name."},
        {"Dim b As Boolean\nb = Get(1)", 2, "Boolean data type is not allowed in this statement."},
        {"Dim g As Single\nPut 1, g", 2, "Single data type is not allowed in this statement."},
        {"Put 256, 1", 1, "Incorrect port number."},
        {"Put 10, 300", 1, "Argument '300' is not a valid Short type constant."},
        {"Dim s As Short\nSetBit s, 8", 2, "Incorrect bit number."},
        {"Dim s As Short\nSetBit s, -1", 2, "Incorrect bit number."},
        {"Dim i As Integer\nSetBit i, 3", 2,
         "The first argument of SetBit statement must be short data type variable."},
        {"Dim i As Integer\nResetBit i, 3", 2,
         "The first argument of ResetBit statement must be short data type variable."},
        {"Dim s As Short\nDim f As Boolean\nf = TestBit(s, 7)", 3,
         "Argument 's' is not a valid Short type constant."},
        {"Dim f As Boolean\nf = TestBit(1, f)", 2,
         "The argument of TestBit function must be short data type."},
        {"Dim s As Short\ns = TestBit(1, s)", 2,
         "The result of TestBit function must be boolean data type."},
        {"Dim f As Boolean\nf = MakeBit(1, f)", 2,
         "The result of MakeBit function must be short data type."},
        {"Dim s As Short\nDim i As Integer\ns = MakeBit(1, i)", 3,
         "The argument of MakeBit function must be boolean data type."},
        {"Dim s As Short\ns = MakeBit(0, 2)", 2,
         "Argument '2' is not a valid Boolean type constant."},
        {"Dim g As Single\ng = Peek(1)", 2, "Incorrect argument: 'g'."},
        {"Dim s As Short\nDim f As Boolean\ns = Peek(f)", 3, "Incorrect argument: 'f'."},
        {"Dim s As Short\nPoke s, 1.5", 2, "Argument '1.5' is not a valid Integer type constant."},
        {"Dim s As Short\nPoke \"ab\", s", 2,
         "Argument '\"ab\"' is not a valid Integer type constant."},
        {"Dim g As Single\nDim f As Boolean\ng = Sqr(f) + 1", 3,
         "Boolean data type variable can not be used here: 'f'."},
        {"Dim g As Single\nDim f As Boolean\nf = Cos(g)", 3,
         "Boolean data type variable can not be used here: 'f'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        testing::expect_compile_error(c.source, c.line, c.message);
    }
}

// An assignment whose element target cannot be stored shows the same error
// whether its right side is a constant or calls a Function, which runs after
// the index is made: each names the target and its operands as the source
// writes them, never a temporary the compiler chose.
TEST(CompileErrors, AnAssignmentNamesItsTargetAsWrittenWhateverItsRightSide)
{
    const std::string declarations =
        "Dim a(9) As Integer\nDim b(9) As Integer\nDim p As Boolean\nDim x As Integer\n";
    constexpr long line = 5;
    const std::string functions = R"(
End
Proc pr(n As Integer)
Dim c(4) As Integer
c(1) = n
End Proc
Function f(n As Integer) As Integer
f = n
End Function
Function g(m As Integer) As Integer
g = f(m) + 1
End Function
Function fh(n As Integer) As Single
fh = n
End Function
Function fb(n As Integer) As Boolean
fb = True
End Function
)";
    const std::string not_variable =
        "The result of complex math expression must be a valid variable.\r\nArgument: ";
    const std::pair<const char*, std::string> cases[] = {
        // an element is no index
        {"a(b(f(2)))", not_variable + "a(b(f))"},
        {"a(b(b(f(2))))", not_variable + "a(b(b(f)))"},
        // an index must be Short, Integer or Long
        {"a(fh(2))", not_variable + "a(fh)"},
        {"a(fb(2))", not_variable + "a(fb)"},
        // no array of that name here
        {"zz(f(2))", not_variable + "zz(f)"},
        {"c(f(2))", not_variable + "c(f)"},
        // a Function's result taken by an operation of the index
        {"a(fb(2) + 1)", "Boolean data type variable can not be used here: 'fb'."},
        {"a(fb(2) + p)", "Bad expression: Incorrect argument(s) in the expression.\r\nfb + p"},
        {"a(b(fh(2)) + 1)", "Argument 'b(fh)' is not a valid Integer type constant."},
    };
    for (const auto& [target, message] : cases) {
        for (const char* right : {"5", "g(3)", "x + f(1)"}) {
            const std::string source = declarations + target + " = " + right + functions;
            SCOPED_TRACE(source);
            testing::expect_compile_error(source, line, message);
        }
    }
}

// A Function's result that waits while a later call runs names what the source
// holds when the statement fails: a Boolean taken by an operation, an index of
// the wrong type or into an array of another scope, an element that cannot be
// used where it goes. The same in the main program, in a procedure and in a
// Function body (the target x becomes the Function's own h there). A temporary
// the compiler makes for a built-in function, or for a result that a second call
// of its own Function would overwrite, is still named.
TEST(CompileErrors, ARightSideNamesWhatTheSourceHoldsAcrossLaterCalls)
{
    const std::string declarations =
        "Dim a(9) As Integer\nDim ba(9) As Boolean\n"
        "Dim v As Integer\nDim x As Integer\n";
    const std::string functions = R"(
Proc pr(n As Integer)
Dim c(4) As Integer
c(1) = n
End Proc
Function f(n As Integer) As Integer
f = n
End Function
Function g(m As Integer) As Integer
g = f(m) + 1
End Function
Function g2(p As Integer, q As Integer) As Integer
g2 = p + q
End Function
Function fh(n As Integer) As Single
fh = n
End Function
Function fb(n As Integer) As Boolean
fb = True
End Function
Function fc(n As Integer) As Boolean
fc = False
End Function
)";
    const std::string boolean = "Boolean data type variable can not be used here: ";
    const std::string integer_constant = "' is not a valid Integer type constant.";
    const std::string no_type = "Bad expression: Incorrect argument(s) in the expression.\r\n";
    const std::pair<const char*, std::string> cases[] = {
        // a Boolean result as an operand
        {"Print 1, fb(1) + g(3)", boolean + "'fb'."},
        {"Print 1, fb(1) * fc(2)", no_type + "fb * fc"},
        {"x = fb(1) * fc(2)", boolean + "'fb'."},
        {"x = v + fb(1) * g(3)", boolean + "'fb'."},
        // an index made by a Boolean or Single Function
        {"x = a(fb(v)) + g(3)", "Argument 'a(fb)" + integer_constant},
        {"Print 1, a(fh(v)) + g(v)", "Argument 'a(fh)" + integer_constant},
        {"x = g2(a(fh(1)), g(3))", "Argument 'a(fh)" + integer_constant},
        // an array of another procedure's scope
        {"Print 1, c(f(v)) + g(v)", "Argument 'c(f)" + integer_constant},
        {"x = c(f(1)) * g(3)", "Argument 'c(f)" + integer_constant},
        // an element that cannot be used where it goes
        {"x = ba(f(1)) + g(3)", boolean + "'ba(f)'."},
        {"x = a(a(f(1))) + g(3)", "Argument 'a(a(f))" + integer_constant},
        // the built-in function's temporary, as with no later call
        {"x = a(Sqr(4)) + g(3)", "Argument 'a(quillmarn_temp_single_1)" + integer_constant},
        // a result moved before a second call of its own Function
        {"x = fb(1) + fb(2)", boolean + "'quillmarn_temp_boolean_1'."},
        {"x = a(fh(1)) + fh(2)", "Argument 'a(quillmarn_temp_single_1)" + integer_constant},
        {"Print 1, fb(1) + fb(2)", no_type + "quillmarn_temp_boolean_1 + fb"},
    };
    for (const auto& [statement, message] : cases) {
        std::string in_function = statement;
        if (in_function.rfind("x = ", 0) == 0) in_function.replace(0, 1, "h");
        const std::pair<std::string, long> sources[] = {
            {declarations + statement + "\nEnd" + functions, 5},
            {declarations + "End\nProc pq(k As Integer)\n" + statement + "\nEnd Proc" + functions,
             7},
            {declarations + "End\nFunction h(k As Integer) As Integer\n" + in_function
                 + "\nEnd Function" + functions,
             7},
        };
        for (const auto& [source, line] : sources) {
            SCOPED_TRACE(source);
            testing::expect_compile_error(source, line, message);
        }
    }
}

TEST(CompileErrors, UnclosedBlocksAreStructureErrorsWithoutLinePrefix)
{
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"End\nsub1:\nPoke 1, 1", "Return statement is missing."},
        {"Proc p(a As Short)\nPoke 1, a", "End Proc statement is missing."},
        {"Function f(a As Short) As Short\nPoke 1, a", "End Function statement is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CompileFolder f;
        f.compile(c.source);
        EXPECT_EQ(f.state.compile_error_line, 1);
        EXPECT_EQ(f.last_message(), std::string("Error in code compilation:\r\nIncorrect program "
                                                "structure. ")
                                        + c.message);
    }
}

// A Return after Then does not close a subroutine, and neither does a
// comment after a Return: the line must hold Return alone.
TEST(CompileErrors, OnlyALoneReturnClosesASubroutine)
{
    CompileFolder f;
    f.compile("End\nsub1:\nIf 1 = 1 Then Return\n");
    EXPECT_EQ(f.last_message(),
              "Error in code compilation:\r\nIncorrect program structure. Return statement is "
              "missing.");
}

TEST(CompileErrors, ReservedNameShowsBothMessages)
{
    CompileFolder f;
    f.compile("Dim dim As Short");
    ASSERT_EQ(f.state.shown_messages.size(), 2u);
    EXPECT_EQ(f.state.shown_messages[0],
              "Error in line 1:\r\nDim dim As Short\r\nReserved system keyword 'Dim' used for "
              "user element name.");
}

TEST(CompileErrors, FailedCompilationKeepsTheEarlierFileAndDropsWarnings)
{
    CompileFolder f;
    std::vector<bool> box;
    f.host.show_warnings_box = [&](bool visible) { box.push_back(visible); };
    ASSERT_NE(f.compile("Dim x As Short\n"), "");
    ASSERT_FALSE(f.state.compile_warnings.empty());   // x is never used
    const std::string before = f.asm_text();
    f.compile("Dim x As Short\n\n\n\n\n\n\n\n\n\n\nPoke 1, \"ab\"\n");
    EXPECT_EQ(f.state.compile_error_line, 12);
    EXPECT_EQ(f.asm_text(), before);
    EXPECT_TRUE(f.state.compile_warnings.empty());
    EXPECT_EQ(box, (std::vector<bool>{true, false}));
}

// The final write of the .asm fails (the disk fills up): the earlier file stays
// whole, nothing is left beside it and the failure is reported, not success.
TEST(CompileErrors, FailedFinalWriteKeepsTheEarlierFileAndReports)
{
    CompileFolder f;
    ASSERT_NE(f.compile("Poke 1, 2\n"), "");
    const std::string before = f.asm_text();
    std::string result = "unset";
    {
        const corvantis_test::FileSizeLimit limit(before.size() / 2);
        result = f.compile("Poke 1, 2\nPoke 3, 4\nPoke 5, 6\n");
    }
    EXPECT_EQ(result, "");
    // The reason follows on the next line, in the form every writer's refusal takes.
    EXPECT_EQ(f.last_message().rfind("The file " + f.path() + "prog.asm could not be written.\r\n"
                                         + f.path() + "prog.asm: ",
                                     0),
              0u)
        << f.last_message();
    EXPECT_EQ(f.state.compile_error_line, 1);
    EXPECT_EQ(f.asm_text(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}   // namespace
}   // namespace basic
