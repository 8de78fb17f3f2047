#include "platform/source_marks.h"
#include "platform/source_tokens.h"

#include <gmock/gmock.h>

namespace {

using namespace platform;

TEST(SourceMarks, MarkListHasTheCountFirstAndIsEmptyWithoutLines)
{
    EXPECT_EQ(mark_list({}), "");
    EXPECT_EQ(mark_list({3, 17}), "2,3,17");
    EXPECT_EQ(parse_mark_list("2,3,17"), (std::vector<int>{3, 17}));
    // Field 0 is never a line; junk and non-positive fields are skipped.
    EXPECT_EQ(parse_mark_list("9,4,x,-2,0,12"), (std::vector<int>{4, 12}));
    EXPECT_EQ(parse_mark_list(""), std::vector<int>{});
}

TEST(SourceMarks, SplittingAMarkedFileGivesBackTheTextExactly)
{
    const SourceMarks marks{{1, 3}, {2}};
    // With and without a final line end, empty, and a text that is only a line end.
    for (std::string_view text : {"LD A,1\r\nNOP", "LD A,1\r\nNOP\r\n", "", "\r\n"}) {
        SCOPED_TRACE(std::string(text));
        const std::string file = with_marks_line(text, marks);
        EXPECT_THAT(file,
                    testing::EndsWith("\r\n'quillmarn_bookmarks_and_breakpoints_info:2,1,3|1,2"));
        const SplitSource s = split_marks_line(file);
        EXPECT_EQ(s.text, text);
        ASSERT_TRUE(s.marks.has_value());
        EXPECT_EQ(*s.marks, marks);
    }
}

// A file whose lines end in a bare CR kept its marks line as text, and so did one whose
// marks line another editor closed with a line end: the last line is found by the one
// rule of lines, as the assembler finds it.
TEST(SourceMarks, TheMarksLineIsTheLastLineWhateverTheLineEnds)
{
    const std::string_view line = "'quillmarn_bookmarks_and_breakpoints_info:1,2|1,1";
    struct Case {
        const char* what;
        std::string file;
        std::string_view text;
    };
    const Case cases[] = {
        {"CR LF", "NOP\r\nHALT\r\n" + std::string(line), "NOP\r\nHALT"},
        {"bare LF", "NOP\nHALT\n" + std::string(line), "NOP\nHALT"},
        {"bare CR", "NOP\rHALT\r" + std::string(line), "NOP\rHALT"},
        {"a blank line before it, LF then CR", "NOP\n\r" + std::string(line), "NOP\n"},
        {"closed by CR LF", "NOP\r\n" + std::string(line) + "\r\n", "NOP"},
        {"closed by a bare LF", "NOP\n" + std::string(line) + "\n", "NOP"},
        {"closed by a bare CR", "NOP\r" + std::string(line) + "\r", "NOP"},
        {"alone", std::string(line), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SplitSource s = split_marks_line(c.file);
        EXPECT_EQ(s.text, c.text);
        ASSERT_TRUE(s.marks.has_value());
        EXPECT_EQ(s.marks->bookmarks, std::vector<int>{2});
        EXPECT_EQ(s.marks->breakpoints, std::vector<int>{1});
    }
    // After the last line there is no line: an empty line closing the file ends the
    // search there.
    const std::string blank_after = "NOP\r\n" + std::string(line) + "\r\n\r\n";
    EXPECT_EQ(split_marks_line(blank_after).text, blank_after);
    EXPECT_FALSE(split_marks_line(blank_after).marks.has_value());
}

TEST(SourceMarks, AFileWithoutAMarksLineIsLeftWhole)
{
    for (std::string_view file :
         {"NOP\r\n", "NOP", "; 'quillmarn_bookmarks_and_breakpoints_info:1,1|"}) {
        const SplitSource s = split_marks_line(file);
        EXPECT_EQ(s.text, file);
        EXPECT_FALSE(s.marks.has_value());
    }
    // A marks line written by hand with a bare line feed and no breakpoint part.
    const SplitSource s = split_marks_line("NOP\n'quillmarn_bookmarks_and_breakpoints_info:1,1");
    EXPECT_EQ(s.text, "NOP");
    EXPECT_EQ(s.marks->bookmarks, std::vector<int>{1});
    EXPECT_TRUE(s.marks->breakpoints.empty());
}

// One letter per byte: t text, k keyword, c comment, n number, s string, a ASM: line.
std::string letters_of(std::string_view line, const std::vector<StyledRun>& runs)
{
    std::string out(line.size(), '?');
    int covered = 0;
    for (const StyledRun& r : runs) {
        EXPECT_EQ(r.start, covered);
        covered += r.length;
        out.replace(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.length),
                    static_cast<std::size_t>(r.length), "tkcnsa"[static_cast<int>(r.style)]);
    }
    EXPECT_EQ(covered, static_cast<int>(line.size()));
    return out;
}

std::string styles_of(std::string_view line)
{
    KeywordSet k;
    for (const char* w : {"LD", "EX", "ORG", "DB", "#DEFINE"}) k.add(w);
    std::vector<StyledRun> runs;
    style_asm_line(line, k, runs);
    return letters_of(line, runs);
}

std::string basic_styles_of(std::string_view line)
{
    KeywordSet k(false);
    for (const char* w : {"Dim", "As", "Integer", "If", "Then", "Print", "#define", "ASM"})
        k.add(w);
    std::vector<StyledRun> runs;
    style_basic_line(line, k, runs);
    return letters_of(line, runs);
}

TEST(SourceTokens, LineIsColouredByKindOfToken)
{
    struct Case {
        const char* line;
        const char* styles;
    };
    // t text, k keyword, c comment, n number, s string.
    const Case cases[] = {
        {"\tld a,0FFh ; x", "tkktttnnnntccc"},
        {"start: ORG $8000", "tttttttkkktnnnnn"},
        {"\tDB \"a;b\",'c'", "tkktssssstsss"},
        {"\tEX AF,AF'", "tkkttttttt"},   // AF' is no string start
        {"\tJP $", "ttttt"},             // $ alone is no number; JP not listed
        {"#define x %101", "kkkkkkktttnnnn"},
        {"lda: ldir", "ttttttttt"},   // keywords are whole words only
        {"\tDB 'unclosed", "tkktsssssssss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(styles_of(c.line), c.styles);
    }
}

TEST(SourceTokens, BasicLineIsColouredByKindOfToken)
{
    struct Case {
        const char* line;
        const char* styles;
    };
    const Case cases[] = {
        {"Dim a As Integer", "kkktttkktkkkkkkk"},
        {"dim a as integer", "tttttttttttttttt"},   // the compiler reads only "Dim"
        {"\tIf x = &HFF Then ' x", "tkktttttnnnntkkkktccc"},
        {"Print \"a ' b\" // c", "kkkkktssssssstcccc"},
        {"\t\tASM: LD A,0FFH ; x", "ttaaaaaaaaaaaaaaaaaa"},
        {"asm: LD A,1", "ttttttttttn"},   // only "ASM:" carries assembler text
        {"#define RAMEND = 1.5", "kkkkkkkttttttttttnnn"},
        {"x1 = %101 + $1F + 0x2", "tttttnnnntttnnntttnnn"},
        {"Print \"open", "kkkkktsssss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(basic_styles_of(c.line), c.styles);
    }
}

}   // namespace
