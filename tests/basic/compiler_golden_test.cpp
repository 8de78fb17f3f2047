#include <gtest/gtest.h>
#include <unistd.h>

#include "compiler_test_support.h"

// Whole generated files compared with hand-written expected files.
namespace basic {
namespace {

using testing::CompileFolder;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(CORVANTIS_FIXTURES) + "/compiler/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CompilerGolden, GeneratedFilesMatchToTheByte) {
    struct Case {
        const char* name;
        bool init_variables;
    };
    const Case cases[] = {
        {"declarations", true},        // Const, Dim with clearing, Define RAMEND
        {"asm_lines", false},          // names, constants and VarAddr in ASM: lines
        {"memory_statements", false},  // Peek, Poke, Get, Put and the bit statements
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompileFolder f;
        f.options.opt_init_variables = c.init_variables;
        f.compile(fixture(std::string(c.name) + ".bas"));
        ASSERT_EQ(f.state.compile_error_line, 0) << f.last_message();
        EXPECT_EQ(f.asm_text(), fixture(std::string(c.name) + ".asm"));
    }
}

}  // namespace
}  // namespace basic
