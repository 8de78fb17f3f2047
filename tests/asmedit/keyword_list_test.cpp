/*
 * Tests for AsmKeywordList: building the keyword set, closing it with or without a log, refusing
 * words after the close, and resending the set to a pane. The fixture owns the window-open map the
 * list reads and a pane callback that records each word sent. Each test calls build_asm_keywords
 * and then close_asm_keyword_set before checking counts and logs.
 */
#include "asmedit/keyword_list.h"

#include <gmock/gmock.h>

namespace {

using asmedit::AsmKeywordList;

struct KeywordFixture : testing::Test {
    shell::WindowOpen window_open;
    AsmKeywordList list{window_open};
    std::vector<std::string> pane;
    // Appends each word sent to `pane`, so a test can compare what reached the pane with the list
    // itself.
    AsmKeywordList::Pane to_pane = [this](const std::string& w) { pane.push_back(w); };
};

TEST_F(KeywordFixture, BuildKeepsOneSetAndLogsItsRefusal)
{
    window_open[shell::Form::assembler_editor] = true;
    list.build_asm_keywords(to_pane);
    // Passing 1 keeps the load log; the second test passes 0 and the log stays empty.
    list.close_asm_keyword_set(1);
    ASSERT_EQ(list.asm_keyword_count(), 113);
    EXPECT_EQ(list.asm_keyword_main_count(), 113);
    EXPECT_EQ(list.asm_keywords()[47], "SET");
    EXPECT_EQ(std::count(list.asm_keywords().begin(), list.asm_keywords().end(), "SET"), 1);
    EXPECT_EQ(list.asm_keywords().back(), "WORD");
    EXPECT_EQ(pane, list.asm_keywords());

    std::string expected;
    for (const std::string& w : list.asm_keywords()) expected += "keyword (main): " + w + "\r\n";
    // The one refused word is the duplicate SET, logged after a blank line that follows every
    // accepted word.
    expected += "\r\nkeyword blocked (main): SET\r\n";
    EXPECT_EQ(list.asm_load_log, expected);
    EXPECT_EQ(list.asm_load_log_part, "");

    // After the close a word differing only in case is still refused and logged.
    list.add_asm_keyword(to_pane, "ld");
    EXPECT_EQ(list.asm_keyword_count(), 113);
    EXPECT_THAT(list.asm_load_log, testing::EndsWith("keyword blocked (main): ld\r\n"));
    EXPECT_EQ(list.find_asm_keyword("#ifdef"), 94);
    EXPECT_EQ(list.find_asm_keyword(".ORG"), 0);
}

TEST_F(KeywordFixture, ClosedWindowGetsNoWordsAndTheLogIsKeptOnlyWhenAskedFor)
{
    list.build_asm_keywords(to_pane);
    list.close_asm_keyword_set(0);
    EXPECT_EQ(list.asm_keyword_count(), 113);
    // With the editor window closed, neither the build nor a resend sends anything to the pane.
    EXPECT_TRUE(pane.empty());
    list.resend_asm_keywords(to_pane);
    EXPECT_TRUE(pane.empty());
    EXPECT_EQ(list.asm_load_log, "");   // a word was refused, but the log is off
    EXPECT_EQ(list.asm_load_log_part, "");
    window_open[shell::Form::assembler_editor] = true;
    list.resend_asm_keywords(to_pane);
    EXPECT_EQ(pane.size(), 113u);
}

TEST_F(KeywordFixture, SecondBuildStartsFromEmptyLogsAndEmptiesThePredefinedLabels)
{
    list.build_asm_keywords(to_pane);
    list.close_asm_keyword_set(1);
    const std::string first = list.asm_load_log;
    // A label added between the two builds lets the test show that the second build clears the
    // predefined labels as well as rebuilding the same log.
    list.predefined_labels.push_back({"X", 1});
    list.build_asm_keywords(to_pane);
    list.close_asm_keyword_set(1);
    EXPECT_EQ(list.asm_load_log, first);
    EXPECT_TRUE(list.predefined_labels.empty());
}

}   // namespace
