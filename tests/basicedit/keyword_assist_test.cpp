/*
 * Tests the keyword assist help panel. help_keyword_fill picks the entries, the visible line count
 * and the mode for an exactly typed keyword, taking subroutines, procedures and functions from
 * ExplorerLists. help_line_click turns a clicked line into an insertion with its caret offset or a
 * line to navigate to. help_wheel scrolls a HelpPanelList by help_wheel_step and stops once the
 * last entry reaches the bottom line. help_navigation_fill builds bookmark or breakpoint lists
 * from a mark string. Further tests cover which modes show while the panel is off, and the colours
 * and tooltips of each mode. panel_after opens a panel the way these tests need it: fill, copy the
 * entries, then show the line count.
 */
#include "basicedit/keyword_assist.h"

#include <gtest/gtest.h>

#include <map>

using namespace basicedit;

namespace {

using Lines = std::vector<std::string>;

// Builds stem plus 1 to n, for example "sub1" to "sub3" for n equal to 3.
Lines numbered(const std::string& stem, int n)
{
    Lines out;
    for (int i = 1; i <= n; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

// The panel as it opens after the typed word.
editor::HelpPanelList panel_after(const char* word, const ExplorerLists& lists)
{
    // The flag is passed as true; the last loop of the first test shows that false yields no fill
    // for any keyword.
    const std::optional<HelpPanelFill> fill = help_keyword_fill(word, true, lists);
    EXPECT_TRUE(fill) << word;
    editor::HelpPanelList list;
    // Returns an empty list after the failed expectation, so a missing fill does not end the test.
    if (!fill) return list;
    list.entries = fill->entries;
    list.show(fill->lines);
    return list;
}

const Lines type_choices = {" As Boolean", " As Short", " As Integer", " As Long", " As Single"};
const std::string save_note = "Note: Maybe you should save your basic program first.";

}   // namespace

TEST(HelpKeywordTable, TypedKeywordChoosesTheEntriesLinesAndMode)
{
    ExplorerLists subs8;
    subs8.explorer_subs = numbered("sub", 8);
    ExplorerLists subs10;
    subs10.explorer_subs = numbered("sub", 10);
    ExplorerLists subs12;
    subs12.explorer_subs = numbered("sub", 12);
    ExplorerLists calls;
    // Procedure entries become their text before the first blank plus "(": an empty entry gives a
    // bare "(" and "Q (included)" gives "Q(". Function entries follow the procedures.
    calls.explorer_procs = {"P   (x short, y long)", "", "Q (included)"};
    calls.explorer_funcs = {"F   (n integer) single "};
    ExplorerLists funcs_only;
    funcs_only.explorer_funcs = {"G   () long "};
    const ExplorerLists none;

    struct Case {
        const char* word;
        const ExplorerLists& lists;
        std::optional<HelpPanelFill> fill;
    };
    // Eight or ten subroutines show on 5 lines, twelve on 10; Dim shows five type choices on 6
    // lines, and notes take 3 lines.
    const Case cases[] = {
        {"Dim", none, HelpPanelFill{type_choices, 6, HelpMode::choices}},
        {"#define", none, HelpPanelFill{{"RAMEND = "}, 10, HelpMode::choices}},
        {"Define", none, HelpPanelFill{{"RAMEND = "}, 10, HelpMode::choices}},
        {"Gosub", subs8, HelpPanelFill{subs8.explorer_subs, 5, HelpMode::choices}},
        {"Gosub", subs10, HelpPanelFill{subs10.explorer_subs, 5, HelpMode::choices}},
        {"Gosub", subs12, HelpPanelFill{subs12.explorer_subs, 10, HelpMode::choices}},
        {"Gosub", none,
         HelpPanelFill{
             {"There are no defined subroutines in the code...", save_note}, 3, HelpMode::note}},
        {"Call", calls, HelpPanelFill{{"P(", "(", "Q(", "F("}, 5, HelpMode::choices}},
        {"Call", funcs_only, HelpPanelFill{{"G("}, 5, HelpMode::choices}},
        {"Call", none,
         HelpPanelFill{
             {"There are no declared procedures (or functions) in the code...", save_note},
             3,
             HelpMode::note}},
        // Words are compared exactly; others leave the panel as it is.
        {"dim", none, std::nullopt},
        {"GOSUB", subs8, std::nullopt},
        {"define", none, std::nullopt},
        {"@", none, std::nullopt},
        {"Print", subs8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(help_keyword_fill(c.word, true, c.lists), c.fill);
    }
    // With the flag false even the matching keywords give nothing.
    for (const char* word : {"Dim", "Gosub", "Call", "#define"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(help_keyword_fill(word, false, subs8));
    }
}

TEST(HelpKeywordTable, ClickingAChoiceInsertsItWithTheCaretAfterIt)
{
    const editor::HelpPanelList list = panel_after("Dim", {});
    // Five choices on six lines: the sixth is empty and only closes the panel.
    EXPECT_EQ(list.line(2), " As Integer");
    EXPECT_EQ(list.line(5), "");
    // The caret offset 11 is the length of " As Integer", so the caret lands after the inserted
    // text; the 0 means there is no line to go to.
    EXPECT_EQ(help_line_click(HelpMode::choices, list.line(2)),
              (HelpClick{HelpInsert{" As Integer", 11}, 0}));
    // Clicking the empty closing line gives the empty HelpClick, meaning no insertion and no
    // navigation.
    EXPECT_EQ(help_line_click(HelpMode::choices, list.line(5)), HelpClick{});
}

// Eight entries give a step of 1, since 8 / 10 is 0, plus one. The first line can be at most index
// 8 - 5 = 3, which is why six notches down stop at sub4.
TEST(HelpKeywordTable, EightSubroutinesScrollOneEntryPerNotch)
{
    ExplorerLists lists;
    lists.explorer_subs = numbered("sub", 8);
    editor::HelpPanelList list = panel_after("Gosub", lists);
    EXPECT_EQ(list.lines, 5);
    EXPECT_FALSE(list.more_above());
    EXPECT_TRUE(list.more_below());
    // A negative delta scrolls towards later entries, a positive one back, and 0 leaves the list
    // as it is.
    help_wheel(list, -120);   // towards the user
    EXPECT_EQ(list.line(0), "sub2");
    for (int i = 0; i < 5; ++i) help_wheel(list, -120);
    // It stops with the fourth entry on the first line and the last on the fifth.
    EXPECT_EQ(list.line(0), "sub4");
    EXPECT_EQ(list.line(4), "sub8");
    EXPECT_TRUE(list.more_above());
    EXPECT_FALSE(list.more_below());
    help_wheel(list, 120);
    EXPECT_EQ(list.line(0), "sub3");
    help_wheel(list, 0);
    EXPECT_EQ(list.line(0), "sub3");
}

// With twelve entries the step is 12 / 10 + 1 = 2, and the highest first line is 12 - 10 = 2
// (sub3), so a single notch already reaches the end.
TEST(HelpKeywordTable, TwelveSubroutinesShowOnTenLinesAndScrollByTwo)
{
    ExplorerLists lists;
    lists.explorer_subs = numbered("sub", 12);
    editor::HelpPanelList list = panel_after("Gosub", lists);
    help_wheel(list, -120);
    EXPECT_EQ(list.line(0), "sub3");
    EXPECT_FALSE(list.more_below());
}

TEST(HelpWheel, StepIsATenthOfTheEntriesAtMostFourPlusOne)
{
    // The step is min(entries / 10, 4) + 1: for example 39 gives 3 + 1 = 4, while 40 and 1000 both
    // give 5.
    const std::pair<std::size_t, int> cases[] = {{0, 1},  {9, 1},  {10, 2},  {19, 2},
                                                 {39, 4}, {40, 5}, {1000, 5}};
    for (const auto& [entries, step] : cases) {
        SCOPED_TRACE(entries);
        EXPECT_EQ(help_wheel_step(entries), step);
    }
}

TEST(HelpNavigation, MarksListQuotesEachLineAsTheCompilerReadsIt)
{
    const std::map<int, std::string> lines = {
        {2, "\t\tDim a As Integer"},
        {5, std::string("Print \"a\0b\"", 11)},
        {7, "123456789012345678901234567890"},      // exactly 30: quoted whole
        {120, "1234567890123456789012345678901"},   // 31: cut
    };
    const auto line_text = [&lines](int n) {
        const auto it = lines.find(n);
        return it == lines.end() ? std::string() : it->second;
    };
    // The first field of the mark string is the count (4), followed by the marked lines. Leading
    // TABs are removed, the NUL byte is dropped, and text longer than 30 characters is cut to 30
    // with "  ..." appended. The panel gets count + 1 lines.
    const HelpPanelFill fill =
        help_navigation_fill(MarkKind::breakpoints, "4,2,5,7,120", line_text);
    EXPECT_EQ(fill, (HelpPanelFill{{"breakpoint line 2:   Dim a As Integer",
                                    "breakpoint line 5:   Print \"ab\"",
                                    "breakpoint line 7:   123456789012345678901234567890",
                                    "breakpoint line 120:   123456789012345678901234567890  ..."},
                                   5,
                                   HelpMode::navigation}));
    // A navigation click inserts nothing and returns the line number taken from the entry.
    EXPECT_EQ(help_line_click(fill.mode, fill.entries[3]), (HelpClick{std::nullopt, 120}));
    EXPECT_EQ(help_line_click(fill.mode, ""), HelpClick{});
}

TEST(HelpNavigation, LinesAreMarksPlusOneUpToTenAndAnEmptyListIsANote)
{
    const auto blank = [](int) { return std::string(); };
    struct Case {
        int marks;
        int lines;
    };
    for (const Case c : {Case{1, 2}, Case{9, 10}, Case{10, 10}, Case{12, 10}}) {
        SCOPED_TRACE(c.marks);
        std::string list = std::to_string(c.marks);
        for (int i = 1; i <= c.marks; ++i) list += "," + std::to_string(i * 3);
        const HelpPanelFill fill = help_navigation_fill(MarkKind::bookmarks, list, blank);
        // The line count is marks + 1, capped at 10, whatever the number of entries.
        EXPECT_EQ(fill.lines, c.lines);
        EXPECT_EQ(fill.entries.size(), static_cast<std::size_t>(c.marks));
        EXPECT_EQ(fill.entries.front(), "bookmark line 3:   ");
    }
    // An empty mark string gives a one-line note on 2 lines, worded for the kind of mark.
    EXPECT_EQ(
        help_navigation_fill(MarkKind::bookmarks, "", blank),
        (HelpPanelFill{{"There are no defined bookmarks in the editor..."}, 2, HelpMode::note}));
    EXPECT_EQ(
        help_navigation_fill(MarkKind::breakpoints, "", blank),
        (HelpPanelFill{{"There are no defined breakpoints in the editor..."}, 2, HelpMode::note}));
}

TEST(HelpPanel, OnlyTheNavigationListShowsWhileThePanelIsSwitchedOff)
{
    for (HelpMode mode : {HelpMode::choices, HelpMode::definition, HelpMode::note}) {
        EXPECT_TRUE(help_panel_shows(true, mode));
        EXPECT_FALSE(help_panel_shows(false, mode));
    }
    // Only the navigation list shows while the panel is switched off, and clicking a note inserts
    // nothing and navigates nowhere.
    EXPECT_TRUE(help_panel_shows(false, HelpMode::navigation));
    EXPECT_EQ(help_line_click(HelpMode::note, "There are no defined bookmarks in the editor..."),
              HelpClick{});
}

TEST(HelpPanel, ColoursAndTooltipsFollowTheModeAndColourSet)
{
    struct Case {
        HelpMode mode;
        HelpColours coloured;
        const char* tooltip;
    };
    const Case cases[] = {
        {HelpMode::choices, {0x80FF80, 0x404040}, "Click to insert text..."},
        {HelpMode::definition, {0xFF8000, 0x202020}, "Definition from the library..."},
        {HelpMode::note, {0xE0E0E0, 0x202020}, "Click to close note..."},
        {HelpMode::navigation, {0xFF8000, 0x202020}, "Select line to navigate to..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooltip);
        EXPECT_EQ(help_colours(c.mode, HelpColourMode::original), c.coloured);
        // The grey set gives the same pair of colours for every mode.
        EXPECT_EQ(help_colours(c.mode, HelpColourMode::grey), (HelpColours{0xE0E0E0, 0x202020}));
        EXPECT_STREQ(help_tooltip(c.mode), c.tooltip);
    }
}

TEST(KeywordAssistant, DefineIsLookedUpAsHashDefine)
{
    // Only "define" is mapped, to "#define"; every other word, and the empty string, comes back
    // unchanged.
    EXPECT_EQ(assistant_keyword("define"), "#define");
    EXPECT_EQ(assistant_keyword("#define"), "#define");
    EXPECT_EQ(assistant_keyword("Dim"), "Dim");
    EXPECT_EQ(assistant_keyword(""), "");
}
