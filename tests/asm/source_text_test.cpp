#include "asm/source_text.h"
#include "platform/plain_text.h"
#include "platform/source_marks.h"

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

// The assembler counted the line end the editor puts before its marks line: a text
// ending in a line end gained an empty line, so a source of 1,000,000 lines saved with
// its marks had 1,000,001. It reads the text the editor wrote, as the editor reads it back.
TEST(SourceText, TheAssemblyReadsTheTextTheEditorSavedBeforeItsMarksLine)
{
    const platform::SourceMarks marks{{1}, {2}};
    for (std::string_view text :
         {"", "\tNOP", "\tNOP\r\n", "\tNOP\r\n\r\n", "\r\n", "a\nb\n", "a\rb\r", "a\r\nb"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        for (const platform::SourceMarks& m : {marks, platform::SourceMarks{}}) {
            const std::string file = platform::with_marks_line(text, m);
            EXPECT_EQ(assembler::assembled_text(file), text);
            EXPECT_EQ(assembler::assembled_text(file), platform::split_marks_line(file).text);
        }
        // A file without a marks line is read whole.
        EXPECT_EQ(assembler::assembled_text(text), text);
    }
    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        // A marks line ending in a line end, and one after a bare LF: the editor's too.
        {"\tNOP\r\n'quillmarn_bookmarks_and_breakpoints_info:1,1|\r\n", "\tNOP"},
        {"\tNOP\n\n'quillmarn_bookmarks_and_breakpoints_info:", "\tNOP\n"},
        // The tag anywhere in the last line drops it; in an earlier line it is text.
        {"\tNOP\r\n; 'quillmarn_bookmarks_and_breakpoints_info:", "\tNOP"},
        {"'quillmarn_bookmarks_and_breakpoints_info:\r\n\tNOP", nullptr},
        {"'quillmarn_bookmarks_and_breakpoints_info:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.file)));
        EXPECT_EQ(assembler::assembled_text(c.file), c.text ? c.text : c.file);
    }
}

TEST(SourceText, TheSeenSizeCountsEveryLineEndOnce)
{
    struct Case {
        const char* text;
        std::size_t seen;
    };
    const Case cases[] = {{"", 0},         {"ab", 2},         {"a\r\nb", 3}, {"a\nb\rc", 5},
                          {"\r\r\n\n", 3}, {"\r\n\r\n\r", 3}, {"\n\r", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(text::seen_size(c.text), c.seen);
        // The same text with its line ends made CR LF, as an editor opens it.
        EXPECT_EQ(text::seen_size(text::crlf_line_ends(c.text)), c.seen);
    }
}

}   // namespace
