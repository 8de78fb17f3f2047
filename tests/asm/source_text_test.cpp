#include "asm/source_text.h"

#include <gtest/gtest.h>

namespace {

TEST(SourceText, StripCommentKeepsSemicolonsInsideStrings)
{
    struct Case {
        const char* line;
        const char* stripped;
    };
    const Case cases[] = {
        {"\tLD A,';' ; load", " LD A,';'"},
        {"\tEX AF,AF' ; swap", " EX AF,AF'"},
        {"\tex af,af' ; swap", " ex af,af'"},
        {"\tDB \"a;b\" ;c", " DB \"a;b\""},
        {"\tDB \"it's;\" ;c", " DB \"it's;\""},
        {"LABEL\t\t", "LABEL"},
        {"; only a comment", ""},
        {"  NOP   ", "  NOP"},
        {"", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(assembler::strip_comment(k.line), k.stripped);
    }
}

TEST(SourceText, BlankStringsHidesQuotedCommas)
{
    struct Case {
        const char* line;
        const char* blanked;
    };
    const Case cases[] = {
        {"1,2", "1,2"},
        {"',',1", "  ',1"},
        {"\"a,b\",'c'", "    \",  '"},
        {"AF',1", "AF',1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(assembler::blank_strings(k.line), k.blanked);
    }
    EXPECT_EQ(assembler::collapse_blanks("\t LD  A,\t5  "), "LD A, 5");
}

}   // namespace
