#include <gtest/gtest.h>
#include <unistd.h>

#include "compiler_test_support.h"

namespace basic {
namespace {

using testing::CompileFolder;
using testing::crlf_lines;

TEST(CompilerDriver, CommentOnlySourceGivesTheBareFile) {
    CompileFolder f;
    const std::string result = f.compile("' just a comment");
    EXPECT_EQ(f.state.compile_error_line, 0);
    EXPECT_EQ(f.asm_text(), crlf_lines({"; Compiled with: Z80 Corvantis v11.673",
                                        "; Microprocessor model: Z80", "; Clock frequency: 4.0MHz",
                                        ";", "\tLD IX,0xFF00", "\tLD SP,0xFF00", "; User code start",
                                        "; 1: ' just a comment", "; End of user code", "\tHALT",
                                        "; End of listing", "\t.END"}));
    EXPECT_EQ(result, "The compilation process was successful.\r\nTotal 14 lines of assembler "
                      "source generated.\r\nOutput saved as " + f.path() + "prog.asm");
}

}  // namespace
}  // namespace basic
