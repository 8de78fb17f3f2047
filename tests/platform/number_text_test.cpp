/*
 * Checks leading_number, which reads whatever number begins a text and ignores the rest, under
 * both the default and a comma-decimal locale. It also checks number_text, which writes a double
 * in its shortest plain form, and the helpers round_half_even and rounded_int. One shared reading
 * table drives both locale runs, and the writing test feeds each written text back through
 * leading_number.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/comma_locale.h"

using platform::leading_number;
using platform::number_text;
using platform::round_half_even;
using platform::rounded_int;

namespace {

struct Case {
    const char* text;
    double value;
};
// One followed by 309 zeros exceeds the largest double even with an "e-0" exponent. The
// 324th-place fraction 1e-324 is below the smallest subnormal and reads as 0.
const std::string huge_whole = "1" + std::string(309, '0') + "e-0";     // above the range
const std::string tiny_fraction = "0." + std::string(323, '0') + "1";   // below it
// Blanks, tabs and line breaks are skipped anywhere, even after the sign, so " 1 2 3" is 123.
// Reading stops at the first character that cannot continue: "&O19" is 1, "1.2.3" is 1.2 and "1,5"
// is 1. An exponent letter without digits ("1E", "1E+", "1Ex") is ignored, and a doubled sign or a
// missing number gives 0.
const Case reading_cases[] = {
    {"4.0MHz", 4},
    {"2.5", 2.5},
    {"3.5", 3.5},
    {"&H10", 16},
    {"&hff", 255},
    {"&O17", 15},
    {"&O19", 1},
    {"&Hxyz", 0},
    {"A", 0},
    {"", 0},
    {"-", 0},
    {"&", 0},
    {" 1 2 3", 123},
    {"\t-4.5", -4.5},
    {"- 5", -5},
    {"1\n0", 10},
    {"+7", 7},
    {"--1", 0},
    {".5", 0.5},
    {"-.25x", -0.25},
    {"1.2.3", 1.2},
    {"5.", 5},
    {"1,5", 1},
    {"500", 500},
    {"1E3", 1000},
    {"1D2", 100},
    {"2e-1", 0.2},
    {"1E", 1},
    {"1E+", 1},
    {"1Ex", 1},
    {"0.01", 0.01},
    {"120MHz", 120},
    {"1e999", HUGE_VAL},
    {"1e-999", 0},
    {"-1e999", -HUGE_VAL},
    // Overflow and underflow are told apart by the value, not by "e-".
    {huge_whole.c_str(), HUGE_VAL},
    {tiny_fraction.c_str(), 0},
    {"1e-0999999999999999999999", 0},
    {"0.000e400", 0},
    {"10000e-308", 1e-304},
};

// Shared so that the same expectations are checked under the default locale and again under the
// comma locale.
void expect_reading_cases()
{
    for (const Case& c : reading_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leading_number(c.text), c.value);
    }
}

}   // namespace

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfTheText)
{
    expect_reading_cases();
}

// Settings and typed numbers are read and written with "." whatever the
// locale the desktop runs the program under.
TEST(LeadingNumber, NumbersIgnoreADecimalCommaLocale)
{
    // The comma locale stays set until the end of the test, so both reading and writing run under
    // it.
    const corvantis_test::CommaLocale comma;
    ASSERT_TRUE(comma.active()) << comma.missing_text();
    expect_reading_cases();
    EXPECT_EQ(number_text(3.579545), "3.579545");
    EXPECT_EQ(number_text(-0.25), "-0.25");
}

TEST(LeadingNumber, RoundsHalvesToTheEvenNeighbour)
{
    struct Case {
        double value;
        double rounded;
    };
    // Ties go to the even neighbour for both signs, so -2.5 gives -2 and -3.5 gives -4. 65535.5
    // goes up to 65536.
    const Case cases[] = {
        {2.5, 2},  {3.5, 4},  {0.5, 0},    {1.5, 2},         {-2.5, -2}, {-3.5, -4},
        {2.49, 2}, {2.51, 3}, {-2.51, -3}, {65535.5, 65536}, {4, 4},     {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(round_half_even(c.value), c.rounded);
    }
    EXPECT_EQ(round_half_even(leading_number("2.5")), 2);
    EXPECT_EQ(round_half_even(leading_number("4.0MHz")), 4);
}

TEST(LeadingNumber, RoundedIntIsHeldToTheRangeOfInt)
{
    // A hand-edited window place or address of "1e20" must not become an undefined
    // conversion: it stops at the ends of the range.
    EXPECT_EQ(rounded_int(leading_number("2.5")), 2);
    // rounded_int rounds halves to even like round_half_even. Out-of-range values, including
    // infinities and a 48-bit hex value, stop at the int limits, and NaN gives 0.
    EXPECT_EQ(rounded_int(leading_number("-3.5")), -4);
    EXPECT_EQ(rounded_int(leading_number("1e20")), std::numeric_limits<int>::max());
    EXPECT_EQ(rounded_int(leading_number("-1e999")), std::numeric_limits<int>::min());
    EXPECT_EQ(rounded_int(leading_number("&HFFFFFFFFFFFF")), std::numeric_limits<int>::max());
    EXPECT_EQ(rounded_int(std::nan("")), 0);
}

TEST(NumberText, WritesTheShortestDecimalForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // Negative zero writes as "0", and 1e6 is written in full, without an exponent.
    const Case cases[] = {
        {4, "4"},   {3.5, "3.5"},     {500, "500"}, {0.01, "0.01"},
        {-2, "-2"}, {1e6, "1000000"}, {-0.0, "0"},  {3.579545, "3.579545"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
        // Each written text reads back as the same value.
        EXPECT_EQ(leading_number(number_text(c.value)), c.value);
    }
}
