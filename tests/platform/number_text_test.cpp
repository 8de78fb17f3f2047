#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::leading_number;
using platform::rounded_int;
using platform::number_text;
using platform::round_half_even;

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfTheText)
{
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"4.0MHz", 4},      {"2.5", 2.5},       {"3.5", 3.5},       {"&H10", 16},
        {"&hff", 255},      {"&O17", 15},       {"&O19", 1},        {"&Hxyz", 0},
        {"A", 0},           {"", 0},            {"-", 0},           {"&", 0},
        {" 1 2 3", 123},    {"\t-4.5", -4.5},   {"- 5", -5},        {"1\n0", 10},
        {"+7", 7},          {"--1", 0},         {".5", 0.5},        {"-.25x", -0.25},
        {"1.2.3", 1.2},     {"5.", 5},          {"1,5", 1},         {"500", 500},
        {"1E3", 1000},      {"1D2", 100},       {"2e-1", 0.2},      {"1E", 1},
        {"1E+", 1},         {"1Ex", 1},         {"0.01", 0.01},     {"120MHz", 120},
        {"1e999", HUGE_VAL}, {"1e-999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leading_number(c.text), c.value);
    }
}

TEST(LeadingNumber, RoundsHalvesToTheEvenNeighbour)
{
    struct Case { double value; double rounded; };
    const Case cases[] = {
        {2.5, 2},  {3.5, 4},   {0.5, 0},    {1.5, 2},      {-2.5, -2}, {-3.5, -4},
        {2.49, 2}, {2.51, 3},  {-2.51, -3}, {65535.5, 65536}, {4, 4},  {0, 0},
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
    EXPECT_EQ(rounded_int(leading_number("-3.5")), -4);
    EXPECT_EQ(rounded_int(leading_number("1e20")), std::numeric_limits<int>::max());
    EXPECT_EQ(rounded_int(leading_number("-1e999")), std::numeric_limits<int>::min());
    EXPECT_EQ(rounded_int(leading_number("&HFFFFFFFFFFFF")), std::numeric_limits<int>::max());
    EXPECT_EQ(rounded_int(std::nan("")), 0);
}

TEST(NumberText, WritesTheShortestDecimalForm)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {4, "4"}, {3.5, "3.5"}, {500, "500"}, {0.01, "0.01"}, {-2, "-2"},
        {1e6, "1000000"}, {-0.0, "0"}, {3.579545, "3.579545"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
        EXPECT_EQ(leading_number(number_text(c.value)), c.value);
    }
}
