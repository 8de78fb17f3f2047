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
