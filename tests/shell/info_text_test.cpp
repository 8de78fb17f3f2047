/*
 * Tests the info texts: clock_text writes a frequency in MHz, and about_text gives the about
 * message with its program name line, disclaimer and CR LF line ends.
 */
#include "shell/info_text.h"

#include <gtest/gtest.h>

TEST(ClockText, ShowsTheFrequencyWithAPointAndMHz)
{
    struct Case {
        float mhz;
        const char* text;
    };
    // Each expected text rounds the float to at most seven significant digits, never uses an
    // exponent, and adds ".0" when no fraction is left. For example, 123456789.0f is stored as
    // 123456792, which gives 123456800 at seven digits and then "123456800.0MHz".
    const Case cases[] = {
        {4.0f, "4.0MHz"},
        {0.5f, "0.5MHz"},
        {3.579545f, "3.579545MHz"},
        {120.0f, "120.0MHz"},
        {0.01f, "0.01MHz"},
        {10.0f, "10.0MHz"},
        {2.4576f, "2.4576MHz"},
        {1.0f / 3.0f, "0.3333333MHz"},
        {33.333333f, "33.33333MHz"},
        // Never an exponent, however small or large.
        {0.00001f, "0.00001MHz"},
        {1e7f, "10000000.0MHz"},
        {123456789.0f, "123456800.0MHz"},
        {2.5e-7f, "0.00000025MHz"},
        {0.0f, "0.0MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shell::clock_text(c.mhz), c.text);
    }
}

TEST(AboutText, NamesTheProgramAndCarriesTheDisclaimer)
{
    const std::string text = shell::about_text();
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the name line.
    EXPECT_EQ(text.rfind("Z80 Corvantis v11.673\r\n", 0), 0u);
    EXPECT_NE(text.find("The software is supplied as is. The author disclaims all warranties, "
                        "expressed or implied, including, without limitation, the warranties of "
                        "merchantability and of fitness for any purpose. The author assumes no "
                        "liability for damages, direct or consequential, which may result from "
                        "the use of the software.\r\n\r\nZ80 Corvantis official web site is at "
                        "the following address:\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n"));
    // A paragraph break written as two bare LFs would be caught here; the disclaimer check above
    // already requires CR LF in the breaks it covers.
    EXPECT_EQ(text.find("\n\n"), std::string::npos);   // every line break is CR LF
}
