/*
 * Pins the text helpers' edge behaviour. Writers keep only the low digits, so negative numbers
 * wrap. The asm forms put a 0 before a leading letter digit. Parsers return -1 unless the text is
 * exactly the right length in upper-case digits. power_of_two returns 0 outside 0 to 23.
 */
#include "core/hex_text.h"

#include <gtest/gtest.h>

using namespace core;

TEST(HexText, WritersKeepLowDigitsAndPadWithZeros)
{
    EXPECT_EQ(hex2(0x0A), "0A");
    // 256 keeps its low byte, 00h, and -1 wraps to FFh.
    EXPECT_EQ(hex2(256), "00");
    EXPECT_EQ(hex2(-1), "FF");
    EXPECT_EQ(hex4(255), "00FF");
    EXPECT_EQ(hex4(65536), "0000");
    EXPECT_EQ(hex4(-2), "FFFE");
    EXPECT_EQ(hex4_0x(255), "0x00FF");
    // hex8 takes a double, which lets it cover the full 32-bit range.
    EXPECT_EQ(hex8(4294967295.0), "FFFFFFFF");
    EXPECT_EQ(hex8(65536.0), "00010000");
}

TEST(HexText, AsmFormsPutZeroBeforeLeadingLetter)
{
    struct Case {
        std::int64_t v;
        const char* two;
        const char* four;
    };
    // 40959 is 9FFFh, so asm_hex2 sees FFh and writes "0FF". 40960 is A000h, so asm_hex2 writes
    // "00" and asm_hex4 writes "0A000".
    constexpr Case cases[] = {{9, "09", "0009"},      {10, "0A", "000A"},    {159, "9F", "009F"},
                              {160, "0A0", "00A0"},   {255, "0FF", "00FF"},  {40959, "0FF", "9FFF"},
                              {40960, "00", "0A000"}, {49152, "00", "0C000"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.v);
        EXPECT_EQ(asm_hex2(k.v), k.two);
        EXPECT_EQ(asm_hex4(k.v), k.four);
    }
}

TEST(HexText, ParsersAcceptOnlyExactUpperCaseDigits)
{
    struct Case {
        const char* text;
        int v2;
        int v4;
    };
    // Length is checked exactly: "00FF" is refused by hex2_value but read as 255 by hex4_value.
    // Lower case, blanks, signs and a trailing H all give -1.
    constexpr Case cases[] = {{"0A", 10, -1},   {"0a", -1, -1},    {"A", -1, -1},
                              {" A", -1, -1},   {"", -1, -1},      {"FF", 255, -1},
                              {"0FFH", -1, -1}, {"00FF", -1, 255}, {"FFFF", -1, 65535},
                              {"+0FF", -1, -1}, {"0G", -1, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(hex2_value(k.text), k.v2);
        EXPECT_EQ(hex4_value(k.text), k.v4);
    }
    EXPECT_EQ(hex4_value("0FFH"), -1);   // its second half "FH" is no byte
    EXPECT_EQ(hex8_value("FFFFFFFF"), 4294967295.0);
    EXPECT_EQ(hex8_value("FFFFFFF"), -1);
    EXPECT_EQ(hex8_value("0000000g"), -1);
}

TEST(HexText, BinaryTexts)
{
    // 300 is 12Ch, whose low byte 2Ch is 00101100.
    EXPECT_EQ(bin8(300), "00101100");
    EXPECT_EQ(bin8(-1), "11111111");
    EXPECT_EQ(bin16_value("1000000000000000"), 32768);
    EXPECT_EQ(bin16_value("100000000000000"), -1);   // 15 characters
    EXPECT_EQ(bin16_value("1000000000000002"), -1);
    EXPECT_EQ(bin16_value("100000000000000 "), -1);
    EXPECT_EQ(bin32_value(std::string(32, '1')), 4294967295.0);
    EXPECT_EQ(bin32_value(std::string(31, '1')), -1);
}

TEST(HexText, PowerOfTwoRange)
{
    EXPECT_EQ(power_of_two(0), 1);
    EXPECT_EQ(power_of_two(23), 8388608);
    EXPECT_EQ(power_of_two(24), 0);
    EXPECT_EQ(power_of_two(-1), 0);
}
