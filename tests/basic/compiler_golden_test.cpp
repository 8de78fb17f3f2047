#include <gtest/gtest.h>
#include <unistd.h>

#include "basic/compiler_internal.h"
#include "compiler_test_support.h"

// Whole generated files compared with hand-written expected files.
namespace basic {
namespace {

using testing::CompileFolder;

TEST(CompilerGolden, GeneratedFilesMatchToTheByte)
{
    struct Case {
        const char* name;
        bool init_variables;
    };
    const Case cases[] = {
        {"declarations", true},         // Const, Dim with clearing, Define RAMEND
        {"asm_lines", false},           // names, constants and VarAddr in ASM: lines
        {"memory_statements", false},   // Peek, Poke, Get, Put and the bit statements
        {"expressions", false},         // typed operations, conversions, temporaries, logic
        {"flow", false},                // For, While, If forms, comparisons, Goto, Gosub
        {"print", false},               // Print of literals and of every type's value
        {"procedures", false},          // headers, calls, argument copies, function results
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expect_golden_output(c.name, c.init_variables);
    }
}

// BASIC names spelled like a register, a condition or a mnemonic stay as
// written in ASM: lines; other names become addresses and values.
TEST(CompilerGolden, AsmLinesNeverReplaceZ80Words)
{
    CompileFolder f;
    f.compile(
        "Dim C As Short\nDim nz As Short\nDim Djnz As Short\nDim hl As Integer\n"
        "Dim total As Short\nConst IX = 5\nConst Step5 = 7\n"
        "ASM: out (C),a\nASM: jr NZ,Djnz\nASM: ld HL,(ix+Step5)\nASM: ld (total),a\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    const std::string text = f.asm_text();
    for (const char* line :
         {"\tOUT (C),a\r\n", "\tJR NZ,Djnz\r\n", "\tLD HL,(ix+0007H)\r\n", "\tLD (0FEFAH),a\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(CompilerGolden, DebugTablesAreWrittenOnRequest)
{
    CompileFolder f;
    f.options.dev_debug_files = true;
    f.compile("lbl: Poke 1, 2\n");
    EXPECT_EQ(f.read("z80_debug_adr_log_pass1.txt").substr(0, 70),
              "#      |xlistingline" + std::string(38, ' ') + " |\r\n" + std::string(8, '-'));
    const std::string lines = f.read("z80_debug_lin_log.txt");
    EXPECT_NE(lines.find("\r\nlbl              |L0001       |global           |Poke 1, 2"),
              std::string::npos)
        << lines;
    EXPECT_TRUE(f.exists("z80_debug_adr_log.txt"));
    EXPECT_TRUE(f.exists("z80_debug_declaration_optim_log.txt"));
}

// Flagged routines follow the user code in flag order, each once, and the
// marker pair after them vanishes when the lines are joined.
TEST(CompilerGolden, FlaggedRoutinesAreAppendedInFlagOrder)
{
    CompilerState st;
    st.comp_routine_used[7] = true;
    st.comp_routine_used[1] = true;
    emit_runtime_routines(st);
    ASSERT_GE(st.comp_out_lines.size(), 4u);
    EXPECT_EQ(st.comp_out_lines.front(), "; Integer Multiplication Routine");
    EXPECT_EQ(
        std::count(st.comp_out_lines.begin(), st.comp_out_lines.end(), "; Long Division Routine"),
        1);
    EXPECT_EQ(std::count_if(st.comp_out_lines.begin(), st.comp_out_lines.end(),
                            [](std::string_view l) { return l.front() == ';'; }),
              4);   // two titles and the two markers
    EXPECT_EQ(st.comp_out_lines[st.comp_out_lines.size() - 2], ";crypt_start");
    EXPECT_EQ(st.comp_out_lines.back(), ";crypt_stop");
}

// With the developer's debug comments on, an assignment shows its conversions
// and then its trace, each step with the value stack from column 80.
TEST(CompilerGolden, DebugCommentsTraceAnAssignment)
{
    CompileFolder f;
    f.options.dev_debug_comments = true;
    f.compile("Dim x As Integer\nDim s As Short\nx = x * 2 + s\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    const std::string step1 = ";       quillmarn_temp_integer_1 = x * 2";
    const std::string step2 = ";       x = quillmarn_temp_integer_1 + s";
    const std::string expected = testing::crlf_lines({
        ";       x = s",
        ";       x = quillmarn_temp_integer_1 + x",
        "\tLD L,(IX-05H)",
        "\tLD H,(IX-04H)",
        "\tLD E,(IX-02H)",
        "\tLD D,(IX-01H)",
        "\tADD HL,DE",
        "\tLD (IX-02H),L",
        "\tLD (IX-01H),H",
        ";       Original: x = x * 2 + s",
        ";       Infix: x * 2 + s",
        ";       Postfix: x 2 * s +",
        ";       Execution:",
        step1 + std::string(79 - step1.size(), ' ') + "stack:quillmarn_temp_integer_1",
        step2 + std::string(79 - step2.size(), ' ') + "stack:x",
    });
    EXPECT_NE(f.asm_text().find(expected), std::string::npos) << f.asm_text();
}

// A math function names its holders and result; a user function's call and
// the copy of its result into a temporary are steps of the trace.
TEST(CompilerGolden, DebugTraceShowsFunctionSteps)
{
    CompileFolder f;
    f.options.dev_debug_comments = true;
    f.compile(
        "Dim i As Integer\nDim g As Single\ni = f(g) + f(i) + Ln(i)\nEnd\n"
        "Function f(a As Single) As Integer\nEnd Function\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    const std::string text = f.asm_text();
    for (const std::string line : {
             ";       quillmarn_temp_single_2 = i",
             ";       quillmarn_temp_single_2 = Ln(quillmarn_temp_single_2)",
             ";       i = quillmarn_temp_single_2",
             ";       Postfix: g f() i f() + i Ln +",
             ";       Call f(g)",
         })
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
    const std::string copy = ";       quillmarn_temp_integer_1 = f";
    EXPECT_NE(
        text.find(copy + std::string(79 - copy.size(), ' ') + "stack:quillmarn_temp_integer_1"),
        std::string::npos)
        << text;
}

}   // namespace
}   // namespace basic
