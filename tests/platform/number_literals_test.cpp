/*
 * Checks the literal readers and the single-precision pattern helpers. parse_literal16 and
 * parse_literal32 read one integer literal written in any of several prefix, suffix or quoted
 * notations, and return their error value for anything else. parse_real reads a plain decimal
 * numeral, and parse_real_bits gives that numeral's 32-bit single pattern as a double.
 * single_to_bits and bits_to_single convert between a double and a sign, 8-bit exponent (bias 127)
 * and 23-bit fraction pattern in which no exponent is special. Each table case is traced by its
 * text or value, so a failure names it.
 */
#include "platform/number_literals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/comma_locale.h"

using namespace text;

TEST(NumberLiterals, Literal16ReadsEveryNotation)
{
    struct Case {
        const char* text;
        int value;
    };
    // An H suffix wins over a 0B prefix, so "0BH" is hex 11, while "0B1" and "1B" are binary. ".5"
    // reads as decimal 5, not a fraction. A quoted character gives its byte value unsigned, so
    // '\xE9' gives 0xE9. Leading zeros never count toward the 16-bit limit.
    const Case cases[] = {
        {"65535", 65535},
        {"0", 0},
        {"0000012", 12},
        {"#10", 10},
        {"0FFFFH", 65535},
        {"$ffff", 65535},
        {"0xFFFF", 65535},
        {"&HFFFF", 65535},
        {"&FFFF", 65535},
        {"H'FFFF'", 65535},
        {"1fh", 31},
        {"%1010", 10},
        {"1010B", 10},
        {"0B1010", 10},
        {"B'1010'", 10},
        {"b'101'", 5},
        {"D'12'", 12},
        {"d'12'", 12},
        {".5", 5},
        {"'A'", 65},
        {"'a'", 97},
        {"a'x'", 120},
        {"A'x'", 120},
        {"\"c\"", 99},
        {"'''", 39},
        {"#'A'", 65},
        {"'\xE9'", 0xE9},
        {"0BH", 11},
        {"0B1", 1},
        {"1B", 1},
        {"$1B", 27},
        {"0x1B", 27},
        {"000000000000FFH", 255},
        {"%0000000000000000001", 1},
        {"1111111111111111B", 65535},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(parse_literal16(k.text), k.value);
    }
}

TEST(NumberLiterals, Literal16RefusesBareFormsSignsAndOverflow)
{
    // Bare prefixes and suffixes with no digits, signs, values above 65535, blanks on either side,
    // unclosed or two-character quotes and a leading letter without a prefix ("FFFF") are all
    // refused. "##10" is refused here, but the 32-bit reader accepts it.
    const char* refused[] = {
        "",
        "\"",
        "\"\"",
        "'",
        "''",
        "A'",
        "A''",
        "H'",
        "H''",
        "B'",
        "B''",
        "D'",
        "D''",
        "0X",
        "0B",
        "$",
        "%",
        "&",
        "&H",
        "H",
        "B",
        ".",
        "-5",
        "+5",
        "65536",
        "123456",
        "10000H",
        "1E3",
        "12A",
        "'ab'",
        "11111111111111111B",
        "1.5",
        "..5",
        " 5",
        "5 ",
        "0FFG",
        "FFFF",
        "D'12",
        "##10",
    };
    for (const char* t : refused) {
        SCOPED_TRACE(t);
        // Every refused form gives the same literal16_error value rather than a partial or wrapped
        // number.
        EXPECT_EQ(parse_literal16(t), literal16_error);
    }
}

TEST(NumberLiterals, Literal32WidensLimits)
{
    struct Case {
        const char* text;
        double value;
    };
    // The limit becomes 4294967295, and "#$10000" and "##10" are now read. One past the limit, a
    // 33-bit binary value or an eleven-digit decimal give literal32_error rather than wrapping.
    const Case cases[] = {
        {"10000H", 65536.0},
        {"0FFFFFFFFH", 4294967295.0},
        {"4294967295", 4294967295.0},
        {"65536", 65536.0},
        {"'A'", 65.0},
        {"#$10000", 65536.0},
        {"##10", 10.0},
        {"%11111111111111111111111111111111", 4294967295.0},
        {"0000000000004294967295", 4294967295.0},
        {"4294967296", literal32_error},
        {"100000000H", literal32_error},
        {"%111111111111111111111111111111111", literal32_error},
        {"'AB'", literal32_error},
        {"", literal32_error},
        {"H''", literal32_error},
        {"&H", literal32_error},
        {"-1", literal32_error},
        {"12345678901", literal32_error},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Every value up to 2^32-1 is exact in a double, so exact equality is used.
        EXPECT_EQ(parse_literal32(k.text), k.value);
    }
}

TEST(NumberLiterals, RealAcceptsPlainNumeralsOnly)
{
    struct Case {
        const char* text;
        double value;
    };
    // Only an optional leading minus, digits and at most one point are taken. A lone "." reads as
    // 0 and "3." as 3. A comma, an exponent, a plus, a doubled minus, a trailing blank or an
    // eleven-digit whole are refused.
    const Case cases[] = {
        {"0.5", 0.5},
        {".5", 0.5},
        {"000.500", 0.5},
        {"-1.25", -1.25},
        {".", 0.0},
        {"3.", 3.0},
        {"007.50", 7.5},
        {"1234567890", 1234567890.0},
        {"100", 100.0},
        {"0", 0.0},
        {".000001", 0.000001},
        {"1.2.3", real_error},
        {"1,5", real_error},
        {"12345678901", real_error},
        {"", real_error},
        {"-", real_error},
        {"1e5", real_error},
        {"+1", real_error},
        {"--1", real_error},
        {"1 ", real_error},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(parse_real(k.text), k.value);
    }
    // -2.5 is -1.25 x 2^1: the sign bit 0x80000000, the exponent 128 shifted to 0x40000000 and the
    // fraction 0.25 x 2^23 = 0x200000 make 0xC0200000.
    EXPECT_EQ(parse_real_bits("-2.5"), double(0xC0200000u));
    EXPECT_EQ(parse_real_bits("1.2.3"), real_error);
}

// A desktop application runs under the user's LC_NUMERIC, where the decimal
// separator may be a comma; the literal's point must still be read.
TEST(NumberLiterals, RealIgnoresTheNumericLocale)
{
    // The results are stored inside the block, so the comma locale lasts only for the two parses
    // and the checks run after it is gone.
    double half = 0, bits = 0;
    {
        const corvantis_test::CommaLocale comma;
        ASSERT_TRUE(comma.active()) << comma.missing_text();
        half = parse_real("0.5");
        bits = parse_real_bits("-2.5");
    }
    EXPECT_EQ(half, 0.5);
    EXPECT_EQ(bits, double(0xC0200000u));
}

TEST(NumberLiterals, SingleEncodingRoundsTiesDown)
{
    struct Case {
        double value;
        std::uint32_t bits;
    };
    // At 2^24 (0x4B800000) one fraction step is 2. 16777219 lies midway between 16777218
    // (0x4B800001) and 16777220 (0x4B800002), and the lower pattern is kept even though its last
    // bit is odd. Negative zero loses its sign.
    const Case cases[] = {
        {1.0, 0x3F800000u},
        {0.1, 0x3DCCCCCDu},
        {-2.5, 0xC0200000u},
        {16777219.0, 0x4B800001u},   // the tie keeps the lower pattern
        {16777215.7, 0x4B800000u},   // rounding carries into the exponent
        {0.999999999, 0x3F800000u},
        {1e-9, 0x3089705Fu},
        {0.0, 0u},
        {-0.0, 0u},
        {9999999999.0, 0x501502F9u},
        {-std::ldexp(1.0, -127), 0x80000000u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(single_to_bits(k.value), k.bits);
    }
}

// Magnitudes beyond the largest pattern keep their sign and saturate; those
// below the smallest read as zero.
TEST(NumberLiterals, SingleEncodingOutsideTheRange)
{
    // 2^128 still has a pattern (exponent field 255), but 2^129 and larger saturate to the largest
    // magnitude with the sign kept.
    EXPECT_EQ(single_to_bits(1e300), 0x7FFFFFFFu);
    EXPECT_EQ(single_to_bits(-std::numeric_limits<double>::infinity()), 0xFFFFFFFFu);
    EXPECT_EQ(single_to_bits(std::ldexp(1.0, 129)), 0x7FFFFFFFu);
    EXPECT_EQ(single_to_bits(std::ldexp(1.0, 128)), 0x7F800000u);
    EXPECT_EQ(single_to_bits(1e-300), 0u);
    // NaN encodes as the zero pattern, like an underflow.
    EXPECT_EQ(single_to_bits(std::nan("")), 0u);
}

TEST(NumberLiterals, SingleDecodingTreatsEveryExponentAsOrdinary)
{
    EXPECT_EQ(bits_to_single(0x3F800000u), 1.0);
    EXPECT_EQ(bits_to_single(0), 0.0);
    // Only the all-zero pattern decodes to zero. With the sign bit set, a zero exponent field
    // still carries the implicit one and gives -2^-127.
    EXPECT_EQ(bits_to_single(0x80000000u), -std::ldexp(1.0, -127));
    EXPECT_EQ(bits_to_single(0x00000001u), std::ldexp(1.0 + std::ldexp(1.0, -23), -127));
    EXPECT_EQ(bits_to_single(0x7F800000u), std::ldexp(1.0, 128));
    // These patterns, including the extremes, come back unchanged after a decode and re-encode.
    for (std::uint32_t p : {0x3DCCCCCDu, 0xC0200000u, 0x4B800001u, 0x00000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(single_to_bits(bits_to_single(p)), p);
    }
}
