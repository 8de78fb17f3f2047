/*
 * Checks the compile errors of assignments, expressions, conditions, loops and jumps, each with
 * its message and the line it names. Table cases append a faulty body to fixed declarations and
 * hand the whole source to expect_compile_error. Further tests cover blocks left open at the end,
 * operations called directly on a bare CompilerState, scope warnings for Goto and Gosub, and which
 * temporaries a complex expression creates under the byte-temporary setting.
 */
#include <gtest/gtest.h>

#include "basic/compiler_internal.h"
#include "compiler_test_support.h"

// The errors of assignments, expressions, conditions, loops and jumps: each
// with its message and the line it names; no file is written.
namespace basic {
namespace {

using testing::CompileFolder;

// These declarations take exactly declaration_lines lines. Adding or removing one without changing
// that constant shifts every expected error line.
const char* const declarations =
    "Dim s, t As Short\nDim i, j As Integer\nDim l As Long\nDim g As Single\n"
    "Dim f, p As Boolean\nDim arr(3) As Integer\n";
// Used to turn a body's own line count into the source line number the error must name.
constexpr long declaration_lines = 6;

TEST(StatementErrors, EachMessageNamesItsLine)
{
    struct Case {
        const char* body;   // after the declarations; the last line is the faulty one
        const char* message;
    };
    // Each body ends on its faulty line; the lines before it only open the block, such as an If or
    // a For, that the error depends on.
    const Case cases[] = {
        // typed operations and conversions
        {"g = g Mod 2", "Incorrect floating point operation."},
        {"s = f", "Boolean variables can not be used in data type conversions."},
        {"f = s", "Boolean variables can not be used in data type conversions."},
        {"s = f + 1", "Boolean data type variable can not be used here: 'f'."},
        {"i = 2 * p", "Boolean data type variable can not be used here: 'p'."},
        {"s = s + 300", "Argument '300' is not a valid Short type constant."},
        {"g = g * 1.2.3", "Argument '1.2.3' is not a valid Single type constant."},
        // expressions and assignment
        {"i = (i + j",
         "Bad expression: Improper use of parentheses.\r\n"
         "Numbers of occurrences for '(' and ')' symbols must be equal.\r\n(i + j"},
        {"i = s(1) + 1",
         "Bad expression: Improper variable use.\r\n"
         "Variable 's' not declared as array."},
        {"i = i ) + ( j", "Bad expression: Improper use of parentheses.\r\ni ) + ( j"},
        {"i = i , j", "Bad expression: Improper use of parentheses or commas.\r\ni , j"},
        {"i = arr ( )", "Bad expression: Array index missing.\r\nArray variable: arr"},
        {"i = - 5", "Bad expression: Arguments missing somewhere...\r\n- 5"},
        {"i = j * + 2", "Bad expression: Arguments missing somewhere...\r\nj * + 2"},
        {"s = f + p", "Bad expression: Incorrect argument(s) in the expression.\r\nf + p"},
        {"i = i j", "Bad expression: Too many arguments somewhere...\r\ni j"},
        {"Sqr(i) = 5",
         "Bad expression: Improper function call.\r\n"
         "Function call can not be used as the result of the expression.\r\n"
         "Function: Sqr"},
        {"s(2) = 5",
         "Bad expression: Improper variable use.\r\nVariable 's' not declared as array."},
        {"q = 5", "The result of complex math expression must be a valid variable.\r\nArgument: q"},
        {"i = Sqr()", "Bad expression: Arguments missing.\r\nFunction: Sqr"},
        {"g = Ln(2.5) + Log", "Bad expression: Arguments missing somewhere...\r\nLn(2.5) + Log"},
        // logic operations and conditions
        {"i = Not 5", "The result of NOT operation must be boolean or short data type."},
        {"s = Not f", "The argument of NOT operation must be of the same type as result."},
        {"i = i And j", "The result of logic operation must be boolean or short data type."},
        {"s = f Nand 1", "The first argument must be of the same type as result."},
        {"s = 1 Or f", "The second argument must be of the same type as result."},
        {"f = p Xor 2", "Argument '2' is not a valid Boolean type constant."},
        {"While s", "Argument must be boolean data type."},
        {"If s Then", "Argument must be a Boolean variable."},
        {"If Not True Then", "Argument must be a Boolean variable."},
        {"If 1 = 1 Then", "There has to be at least one variable in the test expression."},
        {"While s = i", "Arguments in test expression must be of the same type."},
        {"If f > p Then", "Comparison operator not allowed for boolean data type."},
        {"If g < 1e99 Then", "Argument '1e99' is not a valid Single type constant."},
        {"Wend", "Wend without While."},
        {"Else", "Else without If."},
        {"If f Then\nElse\nElse", "Duplicate Else."},
        {"Endif", "Endif without If."},
        {"If f Then s = 1\nEndif", "Endif without If."},
        {"If f Then End", "Invalid statement in IF THEN line."},
        {"If f Then s = 1 Else While p", "Invalid statement in IF THEN line."},
        // loops, jumps and subroutines
        {"For f = 1 To 2",
         "The running variable in For statement must be Short, Integer, Long "
         "or Single data type."},
        {"For s = 1 To i",
         "Variables in For statement must be of the same data type as running "
         "variable."},
        {"For i = 1 To 5 Step s",
         "Variables in For statement must be of the same data type as "
         "running variable."},
        {"Next i", "Next without For."},
        {"For i = 1 To 2\nFor j = 1 To 2\nNext i", "Incorrect argument: 'i'."},
        {"Exit For", "Exit For without For."},
        {"If f Then Exit For", "Exit For without For."},
        {"For i = 1 To 2\nWhile f\nNext i",
         "Loops can not cross: Next found inside an open "
         "While loop."},
        {"While f\nFor s = 1 To 2\nWend",
         "Loops can not cross: Wend found inside an open For "
         "loop."},
        {"Goto nowhere", "Incorrect line label name."},
        {"Gosub nowhere", "Incorrect subroutine name."},
        {"Return", "Subroutines must be placed after END statement in program."},
        {"End\nEnd", "Duplicate END statement."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string body = c.body;
        // The body's line ends count its extra lines. For example, "If f Then\nElse\nElse" has
        // two, so 6 + 1 + 2 = 9, which is the second Else.
        const long line = declaration_lines + 1 + std::count(body.begin(), body.end(), '\n');
        // expect_compile_error receives the whole source, the line it must stop at and the exact
        // message.
        testing::expect_compile_error(declarations + body, line, c.message);
    }
}

TEST(StatementErrors, OpenBlocksAreReportedAtTheEnd)
{
    // Each source ends with a block still open, so the error only surfaces once the end of the
    // program is reached.
    const std::pair<const char*, const char*> cases[] = {
        {"Dim f As Boolean\nWhile f", "Wend is missing."},
        {"Dim i As Integer\nFor i = 1 To 2", "Next is missing."},
        {"Dim f As Boolean\nIf f Then", "Endif is missing."},
    };
    for (const auto& [source, message] : cases) {
        SCOPED_TRACE(source);
        CompileFolder f;
        // An empty result means the compile failed. The test only checks that the structure error
        // prefix and the message appear somewhere in the last message.
        EXPECT_EQ(f.compile(source), "");
        EXPECT_NE(f.last_message().find(std::string("Program structure error!\r\n") + message),
                  std::string::npos)
            << f.last_message();
    }
}

// Errors no statement of the language reaches: the operations refuse them all
// the same.
TEST(StatementErrors, OperationsRefuseWhatTheirCallersNeverPass)
{
    CompilerState st;
    // The first argument is not a type name the conversion accepts, so it is named as an incorrect
    // argument.
    EXPECT_FALSE(compile_conversion(st, "nothing", "1", "", ""));
    // An expression without '=' cannot be split into target and value.
    EXPECT_FALSE(compile_assignment(st, "x", ""));
    // A routine the library lacks is an error, never a file that calls it.
    EXPECT_FALSE(use_routine(st, 27));
    // The failed request leaves the routine unmarked, so no output would call it.
    EXPECT_FALSE(st.comp_routine_used[27]);
    // A routine comes with the routines it calls.
    EXPECT_TRUE(use_routine(st, 26));
    // Routine 26 marks itself together with routines 7, 10, 11, 18 and 19.
    for (int flag : {26, 7, 10, 11, 18, 19}) EXPECT_TRUE(st.comp_routine_used[flag]) << flag;
    // Routine 9 is not pulled in alongside them.
    EXPECT_FALSE(st.comp_routine_used[9]);
    // Each of the three failures shows one message, and the successful use_routine adds none.
    ASSERT_EQ(st.shown_messages.size(), 3u);
    EXPECT_EQ(st.shown_messages[0], "Error in line 0:\r\n\r\nIncorrect argument: 'nothing'.");
    EXPECT_EQ(st.shown_messages[1], "Error in line 0:\r\n\r\nBad expression: '=' symbol missing.");
    EXPECT_EQ(st.shown_messages[2],
              "Error in line 0:\r\n\r\nCompiler error: the run-time routine number 27 is not "
              "available.");
}

TEST(StatementWarnings, JumpsOutOfTheirScopeCompileWithAWarning)
{
    CompileFolder f;
    f.compile(
        "Dim s As Short\nhere: s = 1\nGosub here\nGosub sub1\nEnd\nsub1: s = 2\n"
        "Goto here\nReturn\n");
    // Scope warnings do not stop the compile, so no error line is set.
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    EXPECT_EQ(f.state.compile_warnings,
              "Line 3: Gosub call to a label with an incorrect scope: here\r\n"
              "Line 7: Goto branch to a label with an incorrect scope: here\r\n");
    // Goto from the main program to a subroutine's first line is in scope.
    f.compile("Dim s As Short\nGoto sub1\nEnd\nsub1: s = 2\nReturn\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    EXPECT_EQ(f.state.compile_warnings.find("Goto"), std::string::npos) << f.state.compile_warnings;
}

// With "Complex Expressions - Allow Byte Temp Results" at 0 no step result is
// held in a Short: the products go to Integer temporaries, and only the last
// step, done in the Short target, converts one of them into a Short holder.
TEST(StatementTemporaries, ByteTemporariesFollowTheSetting)
{
    const std::string source = "Dim x, a, b, c As Short\nx = (a * b) + (c * a)\n";
    // Allowing byte temporaries first, then forbidding them, with the same source.
    for (long allow : {1L, 0L}) {
        SCOPED_TRACE(allow);
        CompileFolder f;
        f.options.allow_byte_temp_results = allow;
        f.compile(source);
        ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
        std::vector<std::string> temps;
        for (const Variable& v : f.state.comp_vars)
            if (v.name.rfind("quillmarn_temp_", 0) == 0) temps.push_back(v.name);
        // With the setting at 1, a single Short temporary is made. At 0 there are three Integers
        // and then one Short, and the number suffix counts up across both kinds in creation order.
        if (allow) EXPECT_EQ(temps, std::vector<std::string>{"quillmarn_temp_short_1"});
        else
            EXPECT_EQ(temps, (std::vector<std::string>{
                                 "quillmarn_temp_integer_1", "quillmarn_temp_integer_2",
                                 "quillmarn_temp_integer_3", "quillmarn_temp_short_4"}));
    }
}

}   // namespace
}   // namespace basic
