/*
 * Checks ieee754_convert, which rounds a double to single precision and returns the hex bytes, a
 * two-row bit string with a legend, the exact decimal of the stored float, a resolution text and
 * the number text. read_real_answer is also checked: it turns a typed answer into the double fed
 * to the conversion.
 */
#include "debug/ieee754.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using debug::ieee754_convert;

std::string field(const debug::Ieee754View& v)   // the exponent field's eight bits
{
    // Skips the legend row and its CR LF so that only the bit row is left.
    const std::string b = v.bits.substr(v.bits.find("\r\n") + 2);
    // The sign takes column 0, so the exponent is columns 1 to 7 plus column 10, after the two
    // blanks between groups: "00111111  11000000" gives "0111111" + "1".
    return b.substr(1, 7) + b[10];
}

TEST(Ieee754, EdgeTable)
{
    struct Case {
        double x;
        const char* bytes;
        const char* exact;
        const char* resolution;
    };
    // The resolution is 0 when the input has an exact single, and otherwise the spacing of singles
    // at the input's own exponent. For example, 0.99999998 shows 2^-24 (5.960464E-08) even though
    // it rounds up to 1, and 16777217 shows 2.
    const Case cases[] = {
        {1.5, "3F C0 00 00", " 1.5", " 0"},
        {0.1, "3D CC CC CD", " .100000001490116", " 7.450581E-09"},   // rounded up
        {-0.1, "BD CC CC CD", "-.100000001490116", " 7.450581E-09"},
        {0.99999998, "3F 80 00 00", " 1", " 5.960464E-08"},   // carry through all 23 bits
        {1.000000178813934326171875, "3F 80 00 01", " 1.00000011920929", " 1.192093E-07"},   // tie
        {1.0000000596046447753906250, "3F 80 00 00", " 1", " 1.192093E-07"},   // tie kept low
        {16777217, "4B 80 00 00", " 16777216", " 2"},
        // Near the bottom of the range: the smallest normal exponent, then below it the
        // subnormal patterns, whose last bit stays at 2^-149.
        {std::ldexp(1.0, -126), "00 80 00 00", " 1.17549435082229E-38", " 0"},
        {std::ldexp(1.5, -127), "00 60 00 00", " 8.81620763116716E-39", " 0"},
        {std::ldexp(1.0 + std::ldexp(1.0, -30), -110), "08 80 00 00", " 7.70371977754894E-34",
         " 9.18355E-41"},
        {std::ldexp(1.0 + std::ldexp(1.0, -30), -126), "00 80 00 00", " 1.17549435082229E-38",
         " 1.401298E-45"},
        {std::ldexp(1.0 + std::ldexp(1.0, -30), -127), "00 40 00 00", " 5.87747175411144E-39",
         " 1.401298E-45"},
        {1e-45, "00 00 00 01", " 1.40129846432482E-45", " 1.401298E-45"},   // rounded up
        {-1e-45, "80 00 00 01", "-1.40129846432482E-45", " 1.401298E-45"},
        {std::ldexp(1.0, -149), "00 00 00 01", " 1.40129846432482E-45", " 0"},
        {std::ldexp(3.0, -151), "00 00 00 01", " 1.40129846432482E-45", " 1.401298E-45"},
        {std::ldexp(1.0, -150), "00 00 00 00", " 0", " 1.401298E-45"},   // a tie kept low
        {std::ldexp(1.0, -126) - std::ldexp(1.0, -151), "00 80 00 00",   // up to the normal
         " 1.17549435082229E-38", " 1.401298E-45"},
        // At the top: 2^128 and a value rounding up to it keep the field at 11111111.
        {std::ldexp(1.0, 128), "7F 80 00 00", " 3.40282366920938E+38", " 0"},
        {std::ldexp(1.0, 128) - std::ldexp(1.0, 100), "7F 80 00 00", " 3.40282366920938E+38",
         " 2.028241E+31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x);
        const auto v = ieee754_convert(c.x);
        EXPECT_EQ(v.bytes, c.bytes);
        EXPECT_EQ(v.exact, c.exact);
        EXPECT_EQ(v.resolution_text, c.resolution);
    }
}

TEST(Ieee754, BitsShowTheLegendAndByteGroups)
{
    const auto v = ieee754_convert(1.5);
    EXPECT_EQ(v.bits,
              "SEEEEEEE  EMMMMMMM  MMMMMMMM  MMMMMMMM\r\n"
              "00111111  11000000  00000000  00000000");
    EXPECT_EQ(v.number, " 1.5");
    // 2^130 lies above the range, so the exponent field shows all ones.
    EXPECT_EQ(field(ieee754_convert(std::ldexp(1.0, 130))), "11111111");
    // 2^-130 lies below the smallest normal, so the field shows all zeros.
    EXPECT_EQ(field(ieee754_convert(std::ldexp(1.0, -130))), "00000000");
}

TEST(Ieee754, AnswersThatAreNoNumberGiveTheZeroDisplay)
{
    // Zero, an empty answer and a non-number all give the same display, with no leading blank
    // before the 0.
    for (const char* answer : {"0", "", "abc"}) {
        SCOPED_TRACE(answer);
        const auto v = ieee754_convert(debug::read_real_answer(answer));
        EXPECT_EQ(v.number, "0");
        EXPECT_EQ(v.bytes, "00 00 00 00");
        EXPECT_EQ(v.exact, "0");
        EXPECT_EQ(v.resolution_text, "0");
        EXPECT_EQ(v.bits,
                  "SEEEEEEE  EMMMMMMM  MMMMMMMM  MMMMMMMM\r\n"
                  "00000000  00000000  00000000  00000000");
    }
    // Blanks between digits are dropped and reading stops at the x, so " 1 2.5x" reads as 12.5.
    EXPECT_DOUBLE_EQ(debug::read_real_answer(" 1 2.5x"), 12.5);   // blanks inside ignored
}

TEST(Ieee754, MinusZeroHasTheSignBitAlone)
{
    // The minus sign survives, so the sign bit alone makes 80h and the number and exact texts show
    // "-0".
    const auto v = ieee754_convert(debug::read_real_answer("  -0"));
    EXPECT_EQ(v.bytes, "80 00 00 00");
    EXPECT_EQ(v.bits,
              "SEEEEEEE  EMMMMMMM  MMMMMMMM  MMMMMMMM\r\n"
              "10000000  00000000  00000000  00000000");
    EXPECT_EQ(v.number, "-0");
    EXPECT_EQ(v.exact, "-0");
    EXPECT_EQ(v.resolution_text, "0");
}

}   // namespace
