/*
 * Checks displacement_text, a signed two-digit hex displacement, and relative_text, the jump
 * target as $ plus the signed byte plus 2: for F6h, -10+2 = -8 gives "$-08".
 */
#include "disasm/operand_text.h"

#include <gtest/gtest.h>

using namespace disasm;

TEST(OperandText, DisplacementAndRelativeTargets)
{
    struct Case {
        int byte;
        const char* displacement;
        const char* relative;
    };
    constexpr Case cases[] = {
        {0x00, "+00", "$+02"}, {0x7F, "+7F", "$+81"}, {0x80, "-80", "$-7E"},
        {0xFF, "-01", "$+01"}, {0x0A, "+0A", "$+0C"}, {0xF6, "-0A", "$-08"},
        {0xFE, "-02", "$+00"}, {0xFD, "-03", "$-01"}, {0xF9, "-07", "$-05"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.byte);
        EXPECT_EQ(displacement_text(k.byte), k.displacement);
        EXPECT_EQ(relative_text(k.byte), k.relative);
    }
}
