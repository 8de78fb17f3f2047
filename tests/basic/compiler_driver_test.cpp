/*
 * Drives whole compilations through a CompileFolder, which compiles source text in a folder and
 * exposes the written listing, the returned result text, the error line and the shown messages.
 * Hooks on its host observe progress, and its options change how the compiler runs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "compiler_test_support.h"

namespace basic {
namespace {

using testing::CompileFolder;
using testing::crlf_lines;

TEST(CompilerDriver, CommentOnlySourceGivesTheBareFile)
{
    CompileFolder f;
    const std::string result = f.compile("' just a comment");
    EXPECT_EQ(f.state.compile_error_line, 0);
    // A comment-only program still gets the full frame: the header, IX and SP set to 0xFF00, the
    // source line echoed as a comment, then HALT.
    EXPECT_EQ(f.asm_text(),
              crlf_lines({"; Compiled with: Z80 Corvantis v11.673", "; Microprocessor model: Z80",
                          "; Clock frequency: 4.0MHz", ";", "\tLD IX,0xFF00", "\tLD SP,0xFF00",
                          "; User code start", "; 1: ' just a comment", "; End of user code",
                          "\tHALT", "; End of listing", "\t.END"}));
    EXPECT_EQ(result,
              "The compilation process was successful.\r\nTotal 14 lines of assembler "
              "source generated.\r\nOutput saved as "
                  + f.path() + "prog.asm");
}

TEST(CompilerDriver, OutputNameDropsOnlyABasExtension)
{
    // Only a .BAS suffix, in any case, is stripped: "Prog.BAS" gives "Prog.asm", while "prog.txt"
    // keeps its suffix and becomes "prog.txt.asm".
    const std::pair<const char*, const char*> cases[] = {
        {"Prog.BAS", "Prog.asm"}, {"Prog", "Prog.asm"}, {"prog.txt", "prog.txt.asm"}};
    for (const auto& [source, output] : cases) {
        SCOPED_TRACE(source);
        CompileFolder f;
        const std::string result = f.compile("Poke 1, 2", source);
        EXPECT_TRUE(f.exists(output));
        // The result's last space-separated word is the saved path.
        EXPECT_EQ(result.substr(result.rfind(' ') + 1), f.path() + output);
    }
}

TEST(CompilerDriver, ProgressReachesEveryPhaseOfBothPasses)
{
    CompileFolder f;
    std::vector<std::string> shown;
    // substr(27) drops a fixed 27-character prefix from each status text, keeping only the
    // percentage.
    f.host.compile_status = [&](const std::string& t) { shown.push_back(t.substr(27)); };
    f.compile("Poke 1, 2");
    EXPECT_EQ(shown, (std::vector<std::string>{"5%", "10%", "15%", "45%", "50%", "55%", "60%",
                                               "65%", "95%", "100%"}));
}

// Variables below address 0000H would wrap round onto the program.
TEST(CompilerDriver, VariablesLargerThanTheMemoryAreRefused)
{
    CompileFolder f;
    f.write("prog.asm", "old");
    // 40000 Integers at 2 bytes each need 80000 bytes; an empty result means the compile failed.
    EXPECT_EQ(f.compile("Dim a(40000) As Integer\nPoke VarAddr(a(1)), 1\n"), "");
    EXPECT_EQ(f.state.compile_error_line, 2);
    EXPECT_EQ(f.last_message(),
              "Program structure error!\r\nThe variables need 80000 bytes, more than the memory "
              "below the variable base 0FF00H holds.");
    // The refusal writes nothing, so the earlier prog.asm stays unchanged.
    EXPECT_EQ(f.asm_text(), "old");

    // Refused before any code is made: clearing them would never end.
    f.options.opt_init_variables = true;
    // 900000000 Longs at 4 bytes each need 3600000000 bytes.
    EXPECT_EQ(f.compile("Poke 1, 1\nDim b(900000000) As Long\n"), "");
    EXPECT_EQ(f.state.compile_error_line, 2);
    EXPECT_EQ(f.last_message(),
              "Program structure error!\r\nThe variables need 3600000000 bytes, more than the "
              "memory below the variable base 0FF00H holds.");
}

}   // namespace
}   // namespace basic
