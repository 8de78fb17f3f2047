/*
 * Tests the compiler's unused-declaration and unused-block warnings, variable placement below IX,
 * and the two text reports. Most tests compile a source through CompileFolder, then read
 * compile_warnings, the offsets in comp_vars and the generated assembler text. The block tests
 * instead call each warn function on a bare CompilerState, setting comp_second_pass between calls
 * to step through both passes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "compiler_test_support.h"

// Unused-declaration warnings, variable placement and the two reports.
namespace basic {
namespace {

using testing::CompileFolder;

// Looks a name up in the last compile's variable list and returns its offset from IX. A missing
// name gives 0, which fails every check here because all the expected offsets are negative.
long offset_of(const CompilerState& st, const std::string& name)
{
    for (const Variable& v : st.comp_vars)
        if (v.name == name) return v.offset;
    return 0;
}

TEST(Warnings, UnusedDeclarationIsWarnedAndOptionallyLeftOut)
{
    const std::string source =
        "Dim used As Short\nDim a, b As Integer\n\n\n\n\nDim x As Integer\nPoke 1, used\n";
    // Only the wording of the warning, and whether x gets an address line or a NOT COMPILED echo,
    // change with opt_skip_unused.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        CompileFolder f;
        f.options.opt_skip_unused = skip;
        ASSERT_NE(f.compile(source), "") << f.last_message();
        EXPECT_EQ(f.state.compile_warnings, std::string("Line 7: Unused declaration")
                                                + (skip ? ". Not compiled: " : ": ")
                                                + "Dim x As Integer\r\n");
        const std::string text = f.asm_text();
        // With skipping on, x gets no address comment and its source line is echoed as NOT
        // COMPILED; with skipping off it is the other way round.
        EXPECT_EQ(text.find("The address of 'x'") == std::string::npos, skip);
        EXPECT_EQ(text.find("; 7: 'NOT COMPILED: Dim x As Integer") != std::string::npos, skip);
    }
}

// Subroutines, procedures and functions are warned about like variables,
// each with its own word, in pass 2 only and only when pass 1 never used them.
TEST(Warnings, UnusedBlocksAreNamedByKind)
{
    struct Case {
        bool (*warn)(CompilerState&, bool, long);
        const char* word;
    };
    const Case cases[] = {{warn_unused_subroutine, "subroutine"},
                          {warn_unused_procedure, "procedure"},
                          {warn_unused_function, "function"}};
    for (const Case& c : cases) {
        for (bool skip : {false, true}) {
            SCOPED_TRACE(std::string(c.word) + (skip ? " skipped" : ""));
            CompilerState st;
            st.options.opt_skip_unused = skip;
            st.comp_lines.resize(3);
            st.line(3).source = "body";
            // In pass 1 no warning is written even for an unused block. In pass 2 a used block
            // writes nothing. An unused block is warned about and returns false only when
            // skipping, which tells the caller to leave the block out.
            EXPECT_TRUE(c.warn(st, false, 3));   // pass 1
            st.comp_second_pass = true;
            EXPECT_TRUE(c.warn(st, true, 3));
            EXPECT_TRUE(st.compile_warnings.empty());
            EXPECT_EQ(c.warn(st, false, 3), !skip);
            EXPECT_EQ(st.compile_warnings, "Line 3: Unused " + std::string(c.word)
                                               + (skip ? ". Not compiled: " : ": ") + "body\r\n");
        }
    }
}

// A left-out declaration keeps its place in the list, so the declarations
// after it still find their own use counts from the first pass.
TEST(Warnings, LeftOutDeclarationKeepsTheOthersInOrder)
{
    CompileFolder f;
    f.options.opt_skip_unused = true;
    f.options.opt_optimize_variables = true;
    // u is never used and is left out. q is a Short and still lands at IX-1, and p at IX-5, yet
    // the address lines keep the declaration order, with p before q.
    f.compile("Dim u As Short\nDim p As Long\nDim q As Short\nPoke 1, q\nPoke 2, p\n");
    const std::string text = f.asm_text();
    const std::size_t p = text.find(";       The address of 'p' (long) (global) is 0xFEFB (IX-5)");
    const std::size_t q = text.find(";       The address of 'q' (short) (global) is 0xFEFF (IX-1)");
    EXPECT_NE(p, std::string::npos);
    EXPECT_NE(q, std::string::npos);
    EXPECT_LT(p, q);
    EXPECT_EQ(text.find("'u'"), std::string::npos);
}

TEST(Allocation, OptimisationPutsBusyAndSmallVariablesNearestIx)
{
    std::string source = "Dim s As Short\nDim l As Long\nDim t As Short\n";
    for (int i = 0; i < 20; ++i) source += "Poke l, 1\n";   // two look-ups each: 40 uses
    source += "Poke s, 1\nPoke t, 1\n";
    for (bool optimize : {false, true}) {
        SCOPED_TRACE(optimize);
        CompileFolder f;
        f.options.opt_optimize_variables = optimize;
        ASSERT_NE(f.compile(source), "") << f.last_message();
        // l scores 10 + 21, s and t 1 + 24 each and keep their source order.
        EXPECT_EQ(offset_of(f.state, "l"), optimize ? -4 : -5);
        EXPECT_EQ(offset_of(f.state, "s"), optimize ? -5 : -1);
        EXPECT_EQ(offset_of(f.state, "t"), -6);
        const std::string text = f.asm_text();
        // The address comments follow source order, s before l, whatever the placement.
        EXPECT_LT(text.find("The address of 's'"), text.find("The address of 'l'"));
    }
}

TEST(Reports, UserVariablesTableLinesUpItsColumns)
{
    CompileFolder f;
    // With RAMEND at 32767, s sits at 7EFFH (IX-1) and the Integer two bytes lower at 7EFDH.
    f.compile("Define RAMEND = 32767\nDim s As Short\nDim averyverylongname As Integer\n");
    // Each column is padded to 10 characters ("s" plus 9 spaces). A name of 10 or more characters
    // gets a single space instead, so its row stops lining up.
    EXPECT_EQ(user_variables_text(f.state), "Name      Type      Address   Scope\r\n" +
                                                std::string(40, '-') +
                                                "\r\ns         Short     7EFFH     global\r\n"
                                                "averyverylongname Integer 7EFDH global\r\n");
    EXPECT_NE(f.asm_text().find(";       The address of 's' (short) (global) is 0x7EFF (IX-1)"),
              std::string::npos);
}

TEST(Reports, InstructionStatisticsListUsedMnemonicsFirst)
{
    CompileFolder f;
    // Before any compile every mnemonic is listed with a count of 0; the 28 characters are the
    // total line up to its CR.
    const std::string before = instruction_usage_text(f.state);
    EXPECT_EQ(before.substr(0, 28), "Total: 0 instructions used.\r");
    EXPECT_EQ(count_occurrences(before, " 0\r\n"), 67);

    // Get, SetBit and the inline ldir add up to 9 instructions: 1 HALT, 1 IN, 5 LD, 1 LDIR and 1
    // SET.
    f.compile("Dim s As Short\ns = Get(1)\nSetBit s, 2\nASM: ldir\n");
    const std::string text = instruction_usage_text(f.state);
    // Used mnemonics come first, here in alphabetical order, with the mnemonic column 15 wide. The
    // unused ones follow with 0, starting at ADC.
    const std::string head = "Total: 9 instructions used.\r\n" + std::string(40, '-') +
                             "\r\nInstruction    Number\r\n" + std::string(26, '-') +
                             "\r\nHALT           1\r\nIN             1\r\nLD             5\r\n"
                             "LDIR           1\r\nSET            1\r\nADC            0\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\r\nLDI            0\r\n"), std::string::npos);   // LDIR is not LDI
    // Four header lines (total, dashes, column titles, dashes) plus one CR LF row for each of the
    // 67 mnemonics.
    EXPECT_EQ(count_occurrences(text, "\r\n"), 4 + 67);
}

}   // namespace
}   // namespace basic
