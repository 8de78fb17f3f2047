#include "asmedit/code_tracking.h"

#include <gmock/gmock.h>

namespace {

using asmedit::MarksColumnModes;

TEST(CodeTracking, MarksColumnModesFollowTheTable)
{
    struct Case {
        bool marks, tracking;
        int mode;
        std::optional<MarksColumnModes> want;
    };
    const Case cases[] = {
        {true, true, 0, MarksColumnModes{4, 2}},  {true, true, 3, MarksColumnModes{4, 2}},
        {true, true, 9, MarksColumnModes{4, 2}},   // the mode is not consulted
        {true, false, 2, MarksColumnModes{3, 0}}, {false, true, 0, MarksColumnModes{1, 0}},
        {false, true, 1, MarksColumnModes{1, 1}}, {false, true, 2, MarksColumnModes{2, 0}},
        {false, true, 3, MarksColumnModes{2, 2}}, {false, false, 1, MarksColumnModes{0, 0}},
        {false, true, 4, std::nullopt},           {false, true, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marks << c.tracking << c.mode);
        EXPECT_EQ(asmedit::marks_column_modes(c.marks, c.tracking, c.mode), c.want);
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

TEST(HelpPanel, NavigationEntriesQuoteThirtyCharactersAndNameTheirLine)
{
    EXPECT_EQ(asmedit::navigation_entry("bookmark line ", "120", "LOOP:\t  ld   a,5"),
              "bookmark line 120:   LOOP: ld a,5");
    const std::string long_line(31, 'x');
    EXPECT_EQ(asmedit::navigation_entry("breakpoint line ", "7", long_line),
              "breakpoint line 7:   " + std::string(30, 'x') + "  ...");
    EXPECT_EQ(asmedit::navigation_line("bookmark line 120:   LD A,(HL)  ; x: y"), 120);
    EXPECT_EQ(asmedit::navigation_line(""), 0);
}

TEST(HelpPanel, ListShowsUpToTenLinesAndScrolls)
{
    struct Case {
        int entries, lines, shown, first_max;
        bool below;
    };
    const Case cases[] = {
        {1, 2, 2, 1, false},   // the note: two lines, the second empty
        {3, 4, 4, 1, false},
        {9, 10, 10, 1, false},
        {12, 10, 10, 3, true},   // more than fit: ">" shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        asmedit::HelpPanelList p;
        for (int i = 1; i <= c.entries; ++i) p.entries.push_back(std::to_string(i));
        p.show(c.lines);
        EXPECT_EQ(p.lines, c.shown);
        EXPECT_EQ(p.first_max, c.first_max);
        EXPECT_EQ(p.more_below(), c.below);
        EXPECT_FALSE(p.more_above());
        EXPECT_EQ(p.line(c.entries), "");   // the empty line after the last entry
    }
    asmedit::HelpPanelList p;
    for (int i = 1; i <= 12; ++i) p.entries.push_back(std::to_string(i));
    p.show(10);
    p.scroll(2);   // one wheel notch
    EXPECT_EQ(p.line(0), "3");
    EXPECT_TRUE(p.more_above());
    EXPECT_FALSE(p.more_below());
    p.scroll(2);
    EXPECT_EQ(p.first, 3);   // held at the last first entry
}

}   // namespace
