#include <gtest/gtest.h>

#include <string>

#include "compiler_test_support.h"
#include "tests/support/comma_locale.h"

// The compiler reads and writes numbers the same way whatever the process
// locale: the desktop may run it under one with a decimal comma.
namespace basic {
namespace {

using testing::CompileFolder;

// A constant used where an Integer is expected once read back as
// "5,0000000000" and was refused.
TEST(CompilerLocale, ConstantsReadBackUnderADecimalComma)
{
    const corvantis_test::CommaLocale comma;
    ASSERT_TRUE(comma.active()) << comma.missing_text();
    CompileFolder f;
    f.compile(
        "Const N = 5\nConst R = 2.5\nDefine RAMEND = 40000\nPoke N, 1\n"
        "ASM: ld hl,R\n");
    ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
    const std::string text = f.asm_text();
    EXPECT_EQ(text.find("5,0"), std::string::npos);
    EXPECT_EQ(text.find("2,5"), std::string::npos);
}

TEST(CompilerLocale, GeneratedFilesAreTheSameUnderADecimalComma)
{
    const corvantis_test::CommaLocale comma;
    ASSERT_TRUE(comma.active()) << comma.missing_text();
    for (const char* name : {"declarations", "asm_lines", "memory_statements"}) {
        SCOPED_TRACE(name);
        testing::expect_golden_output(name, std::string(name) == "declarations");
    }
}

}   // namespace
}   // namespace basic
