#include "asmedit/code_tracking.h"

#include <gmock/gmock.h>

namespace {

// The table below in the numbers of the column styles.
asmedit::MarksColumnModes modes(int source, int listing)
{
    return {platform::MarksColumn(source), platform::MarksColumn(listing)};
}

TEST(CodeTracking, MarksColumnModesFollowTheTable)
{
    struct Case {
        bool marks, tracking;
        int mode;
        std::optional<asmedit::MarksColumnModes> want;
    };
    const Case cases[] = {
        {true, true, 0, modes(4, 2)},   {true, true, 3, modes(4, 2)},
        {true, true, 9, modes(4, 2)},   // the mode is not consulted
        {true, false, 2, modes(3, 0)},  {false, true, 0, modes(1, 0)},
        {false, true, 1, modes(1, 1)},  {false, true, 2, modes(2, 0)},
        {false, true, 3, modes(2, 2)},  {false, false, 1, modes(0, 0)},
        {false, true, 4, std::nullopt}, {false, true, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marks << c.tracking << c.mode);
        EXPECT_EQ(
            asmedit::marks_column_modes(c.marks, c.tracking, asmedit::tracking_display(c.mode)),
            c.want);
    }
}

TEST(CodeTracking, BreakLinesArmTheNextCodeInSourceOrder)
{
    // Line 2 at 8000h, line 4 at 8001h; a second ORG block placed lower in memory
    // holds line 7 at 0100h. Line 9 is below all code.
    std::vector<std::int32_t> table(65536, 0);
    table[0x8000] = 2;
    table[0x8001] = 4;
    table[0x0100] = 7;
    struct Case {
        int line;
        std::vector<int> want;
    };
    const Case cases[] = {
        {2, {0x8000}},   // a line with code
        {3, {0x8001}},   // a comment between two instructions: the one after it
        {1, {0x8000}},   // the ORG line of the first block arms that block, not 0100h
        {5, {0x0100}},   // after the first block's code: the next block
        {9, {}},         // nothing at or after it: not armed (never 0000h)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int lines[] = {c.line};
        EXPECT_EQ(asmedit::break_addresses(lines, table), c.want);
    }
    EXPECT_TRUE(
        asmedit::break_addresses(std::vector<int>{2}, std::vector<std::int32_t>{0}).empty());
}

}   // namespace
