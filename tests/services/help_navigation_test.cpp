#include "services/help/help_navigation.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

// Entries: 1 Declarations, 2 Dim (aliases DIM, Dimension), 3 Const, 4 Statements,
// 5 Print, 6 CrLf (a keyword of the Print line), 7 Goto, 8 Gosub.
const HelpDocument manual = parse_help_text(
    "<alias>Orphan,\r\n"
    "<topic>Declarations\r\n"
    "<subtopic>Dim\r\n"
    "Dim x As Long\r\n"
    "<alias>DIM,Dimension,\r\n"
    "<subtopic>Const\r\n"
    "<topic>Statements\r\n"
    "<subtopic>Print\r\n"
    "Print 1, x, CrLf\r\n"
    "<keywords1>CrLf,\r\n"
    "<subtopic>Goto\r\n"
    "<subtopic>Gosub\r\n");

}   // namespace

TEST(HelpNavigation, FocusKeywordFindsTheStatementsFirstWord)
{
    struct Case {
        const char* statement;
        int entry;   // 0: nothing happens
        int top_row;
        int line;
    };
    const Case cases[] = {
        {"Dim x As Long", 2, 0, 1},
        {"\tDim x As Long", 2, 0, 1},   // a leading TAB is a blank
        {" \t Dim\tx", 2, 0, 1},
        {"Dimension", 2, 0, 1},   // reached only by its alias
        {"DIM a", 2, 0, 1},
        {"CrLf", 6, 1, 5},   // a keyword: the row stands four below the top
        {"Gosub here", 8, 3, 8},
        {"dim x", 0, 0, 0},          // letter case counts
        {"Declarations", 0, 0, 0},   // topics have no leading blanks
        {"Orphan", 0, 0, 0},         // an alias made before any entry
        {"Unknown x", 0, 0, 0},      // not in the manual
        {"", 0, 0, 0},
        {" \t ", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto t = focus_keyword(manual, DocKind::reference, c.statement);
        if (c.entry == 0) {
            EXPECT_FALSE(t.has_value());
            continue;
        }
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->entry, c.entry);
        EXPECT_EQ(t->current_row, c.entry - 1);
        EXPECT_EQ(t->top_row, c.top_row);
        EXPECT_EQ(t->line, c.line);
    }
}

TEST(HelpNavigation, FocusKeywordActsOnlyOnTheReferenceManual)
{
    for (const DocKind k : {DocKind::none, DocKind::topics, DocKind::modules})
        EXPECT_FALSE(focus_keyword(manual, k, "Dim x As Long").has_value());
}

TEST(HelpNavigation, LinePositionStaysWithinItsRange)
{
    const std::pair<long, long> cases[] = {{9000, 8000}, {1500, 2000}, {3000, 3000}, {2000, 2000},
                                           {8000, 8000}, {-5, 2000},   {8001, 8000}};
    for (const auto& [stored, used] : cases)
        EXPECT_EQ(clamp_help_line_position(stored), used) << stored;
}

TEST(HelpNavigation, FontStepsFollowTheirLadderAndStopAtTheEnds)
{
    std::vector<int> up{help_font_size_default};
    while (help_font_increase(up.back()) != up.back()) up.push_back(help_font_increase(up.back()));
    EXPECT_EQ(up, (std::vector<int>{8, 9, 10, 12, 14}));
    std::vector<int> down{14};
    while (help_font_decrease(down.back()) != down.back())
        down.push_back(help_font_decrease(down.back()));
    EXPECT_EQ(down, (std::vector<int>{14, 12, 10, 9, 8, 7}));
    EXPECT_EQ(help_font_increase(13), 15);   // a stored odd size still steps by 2
    EXPECT_EQ(help_font_decrease(3), 3);
}

TEST(HelpNavigation, DraggedSplitterGivesAClampedPosition)
{
    EXPECT_EQ(dragged_help_line_position(300, 0, 1000), 3000);
    EXPECT_EQ(dragged_help_line_position(300, 105, 1000), 4050);
    EXPECT_EQ(dragged_help_line_position(300, -250, 1000), 2000);
    EXPECT_EQ(dragged_help_line_position(300, 900, 1000), 8000);
    EXPECT_EQ(dragged_help_line_position(300, 10, 0), 3000);   // no client area yet
}

TEST(HelpNavigation, WheelSkipsHiddenRowsAndStopsAtEitherEnd)
{
    // Twelve topics of three rows each, the subtopics hidden: every third row shows.
    std::vector<bool> visible;
    for (int t = 0; t < 12; ++t) visible.insert(visible.end(), {true, false, false});
    int top = 0;
    for (int notch = 0; notch < 3; ++notch) top = scroll_topics_down(visible, top);
    EXPECT_EQ(top, 27);                                // the tenth topic row
    EXPECT_EQ(scroll_topics_down(visible, top), 35);   // the rows end: the last row
    EXPECT_EQ(scroll_topics_up(visible, 27), 18);
    EXPECT_EQ(scroll_topics_up(visible, 3), 0);
    const std::vector<bool> all(5, true);
    EXPECT_EQ(scroll_topics_down(all, 0), 3);
    EXPECT_EQ(scroll_topics_up(all, 4), 1);
    EXPECT_EQ(scroll_topics_down({}, 0), 0);
}
