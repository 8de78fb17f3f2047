#include "platform/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/comma_locale.h"

namespace {

// Case changes touch A-Z and a-z only: a Latin-1 byte of a source keeps its
// value whatever the locale, so names compare the same on every desktop.
TEST(PlainText, CaseChangesTouchOnlyAsciiLetters)
{
    const corvantis_test::CommaLocale comma;
    ASSERT_TRUE(comma.active()) << comma.missing_text();
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string upper = text::to_upper(all), lower = text::to_lower(all);
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char c = static_cast<char>(b);
        const std::size_t i = static_cast<std::size_t>(b - 1);
        EXPECT_EQ(upper[i], b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c);
        EXPECT_EQ(lower[i], b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c);
    }
    EXPECT_TRUE(text::equals_ignore_case("Ld A,(iX+5)", "LD a,(Ix+5)"));
    EXPECT_FALSE(text::equals_ignore_case("\xE9", "\xC9"));   // Latin-1 e and E acute
    EXPECT_EQ(text::find_ignore_case("Dim X As Short", " as "), 5u);
    EXPECT_EQ(text::find_ignore_case("ab", "abc"), std::string::npos);
    EXPECT_EQ(text::find_ignore_case("ab", "b", 3), std::string::npos);
}

// The one rule for lines: CR LF, a lone LF or a lone CR ends a line, and text after
// the last line end is one more line. Every reader that splits or counts lines
// agrees with this (ReadersOfLines.EachSplitsAndCountsLinesByTheOneRule).
TEST(PlainText, CrLfALoneLfOrALoneCrEndsALine)
{
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
        std::size_t ends;
        std::string crlf;   // every line end made CR LF
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, 2, "a\r\nb\r\n"},
        {"LF", "a\nb\n", {"a", "b"}, 2, "a\r\nb\r\n"},
        {"CR", "a\rb\r", {"a", "b"}, 2, "a\r\nb\r\n"},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}, 2, "a\r\n\r\nb"},
        {"LF CR", "a\n\rb", {"a", "", "b"}, 2, "a\r\n\r\nb"},
        {"no final end", "a\r\nb\nc", {"a", "b", "c"}, 2, "a\r\nb\r\nc"},
        {"empty", "", {}, 0, ""},
        {"line ends only", "\n\r\n\r", {"", "", ""}, 3, "\r\n\r\n\r\n"},
        {"every byte kept",
         std::string("\0\xff\n", 3),
         {std::string("\0\xff", 2)},
         1,
         std::string("\0\xff\r\n", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines seen;
        text::for_each_line(c.text, [&seen](std::string_view l) { seen.emplace_back(l); });
        EXPECT_EQ(seen, c.lines);
        EXPECT_EQ(text::line_count(c.text), c.lines.size());
        EXPECT_EQ(text::line_end_count(c.text), c.ends);
        EXPECT_EQ(text::crlf_line_ends(c.text), c.crlf);
        EXPECT_EQ(text::last_line(c.text), c.lines.empty() ? std::string() : c.lines.back());
        // The walk by memchr ends each line where line_end does, from every place.
        text::LineEnds walk(c.text);
        for (std::size_t at = 0; at <= c.text.size(); ++at)
            EXPECT_EQ(walk.line_end(at), text::line_end(c.text, at)) << at;
        // The same rule over UTF-16 text.
        const std::u16string wide(c.text.begin(), c.text.end());
        Lines wide_seen;
        for (std::size_t at = 0; at < wide.size();) {
            const std::u16string_view l = text::next_line(wide, at);
            wide_seen.emplace_back(l.begin(), l.end());
        }
        EXPECT_EQ(wide_seen, c.lines);
    }
}

TEST(PlainText, TrimAndSplit)
{
    EXPECT_EQ(text::trim("  a b  "), "a b");
    EXPECT_EQ(text::trim("\ta\t"), "\ta\t");   // blanks only
    EXPECT_EQ(text::trim("   "), "");
    using Parts = std::vector<std::string>;
    EXPECT_EQ(text::split_on("a, b,, c", ", "), (Parts{"a", "b,", "c"}));
    EXPECT_EQ(text::split_on("a,,b", ","), (Parts{"a", "", "b"}));
    EXPECT_EQ(text::split_on("", ","), (Parts{""}));
    EXPECT_EQ(text::split_on("abc", ""), (Parts{"abc"}));   // an empty separator ends
}

}   // namespace
