#include "editor/source_text_rules.h"

#include <gmock/gmock.h>

namespace {

using namespace editor;

TEST(SourceTextRules, CommentGoesAfterTheTabsAndComesOffWhenEveryLineHasIt)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"\tLD A,1\r\n\r\n\t\t; x", "\t;LD A,1\r\n\r\n\t\t;; x"},
        {"\t;LD A,1\r\n\r\n\t\t;; x", "\tLD A,1\r\n\r\n\t\t; x"},
        {"  NOP", ";  NOP"},        // blanks are no indentation
        {"\r\n\t", "\r\n\t"},       // empty lines come back unchanged
        {";a\r\nb", ";;a\r\n;b"},   // one line without ";" comments them all
        // Lines by the one rule, each keeping its own line end.
        {"a\nb\r\tc\r\n", ";a\n;b\r\t;c\r\n"},
        {";a\n;b\r\t;c\r\n", "a\nb\r\tc\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(toggle_comment(c.in), c.out) << c.in;
}

TEST(SourceTextRules, NameRules)
{
    EXPECT_EQ(save_as_name("prog.txt"), "prog.txt.asm");
    EXPECT_EQ(save_as_name("PROG.ASM"), "PROG.asm");
    EXPECT_EQ(save_as_name("prog"), "prog.asm");
    EXPECT_EQ(leading_tabs("\t\tLD A,1"), "\t\t");
    EXPECT_EQ(leading_tabs("  \tLD"), "");
}

}   // namespace
