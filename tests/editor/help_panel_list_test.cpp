/*
 * Checks the help panel's navigation entries and its scrolling list. An entry quotes its source
 * line with runs of blanks and tabs made one space, cut to thirty characters, and navigation_line
 * reads the line number back from an entry's text. HelpPanelList shows at most ten lines and
 * scrolls by a given step, up to a last first entry.
 */
#include "editor/help_panel_list.h"

#include <gmock/gmock.h>

namespace {

TEST(HelpPanel, NavigationEntriesQuoteThirtyCharactersAndNameTheirLine)
{
    EXPECT_EQ(editor::navigation_entry("bookmark line ", "120", "LOOP:\t  ld   a,5"),
              "bookmark line 120:   LOOP: ld a,5");
    const std::string long_line(31, 'x');
    // A 31-character line is cut to 30 and followed by "  ...".
    EXPECT_EQ(editor::navigation_entry("breakpoint line ", "7", long_line),
              "breakpoint line 7:   " + std::string(30, 'x') + "  ...");
    // The number comes back even when the quoted line holds a colon of its own; an empty text
    // gives 0.
    EXPECT_EQ(editor::navigation_line("bookmark line 120:   LD A,(HL)  ; x: y"), 120);
    EXPECT_EQ(editor::navigation_line(""), 0);
}

TEST(HelpPanel, ListShowsUpToTenLinesAndScrolls)
{
    struct Case {
        int entries, lines, shown, first_max;
        bool below;
    };
    // Twelve entries and the empty line make 13 lines, 10 of them shown, which leaves first_max at
    // 3.
    const Case cases[] = {
        {1, 2, 2, 1, false},   // the note: two lines, the second empty
        {3, 4, 4, 1, false},
        {9, 10, 10, 1, false},
        {12, 10, 10, 3, true},   // more than fit: ">" shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        editor::HelpPanelList p;
        for (int i = 1; i <= c.entries; ++i) p.entries.push_back(std::to_string(i));
        p.show(c.lines);
        EXPECT_EQ(p.lines, c.shown);
        EXPECT_EQ(p.first_max, c.first_max);
        EXPECT_EQ(p.more_below(), c.below);
        EXPECT_FALSE(p.more_above());
        EXPECT_EQ(p.line(c.entries), "");   // the empty line after the last entry
    }
    editor::HelpPanelList p;
    for (int i = 1; i <= 12; ++i) p.entries.push_back(std::to_string(i));
    p.show(10);
    p.scroll(2);   // one wheel notch
    // After a scroll of 2, the first line shown is the third entry.
    EXPECT_EQ(p.line(0), "3");
    EXPECT_TRUE(p.more_above());
    EXPECT_FALSE(p.more_below());
    // Another scroll of 2 would put first at 4, past first_max, so it stops at 3.
    p.scroll(2);
    EXPECT_EQ(p.first, 3);   // held at the last first entry
}

}   // namespace
