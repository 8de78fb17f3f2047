/*
 * Table-driven tests of parse_help_text. Each Case gives a raw help file and the lines, entries
 * and aliases the parsed HelpDocument must hold, and expect_document compares them field by field,
 * rebuilding shown_text from the expected lines. The heading cases run again with every CR LF
 * turned into a bare LF or a bare CR by with_line_ends, so the result must not depend on the kind
 * of line end. Smaller tests cover term_of and strip_leading_dash.
 */
#include "services/help/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace services;

namespace {

struct Line {
    std::string text;
    // Offset of the line's first character in shown_text, where lines are joined by CR LF. A line
    // of n characters therefore moves the next start by n + 2, as with "Statements" at 0 and
    // "PRINT" at 12.
    int start;
    LineStyle style;
};
struct Entry {
    std::string text;
    // Index of the kept line the entry leads to.
    int line;
    EntryKind kind;
};
struct Alias {
    std::string text;
    // 1-based number of the entry the alias reaches; 0 for an alias read before any entry exists.
    int entry;
};

struct Case {
    const char* name;
    std::string file;
    std::vector<Line> lines;
    std::vector<Entry> entries;
    // Defaulted so that cases without aliases can leave it out.
    std::vector<Alias> aliases = {};
};

constexpr auto plain = LineStyle::plain;
constexpr auto topic = EntryKind::topic;
constexpr auto sub = EntryKind::subtopic;

void expect_document(const Case& c)
{
    SCOPED_TRACE(c.name);
    const HelpDocument doc = parse_help_text(c.file);
    // Sizes are asserted first so that the indexing below stays in range.
    ASSERT_EQ(doc.doc_lines.size(), c.lines.size());
    std::string shown;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        EXPECT_EQ(doc.doc_lines[i].text, c.lines[i].text);
        EXPECT_EQ(doc.doc_lines[i].start, c.lines[i].start);
        EXPECT_EQ(doc.doc_lines[i].style, c.lines[i].style);
        // shown_text must be the expected lines joined by CR LF, with no trailing line end, which
        // also ties each expected start to real text.
        shown += (i ? "\r\n" : "") + c.lines[i].text;
    }
    EXPECT_EQ(doc.shown_text, shown);
    ASSERT_EQ(doc.topic_entries.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i + 1);
        EXPECT_EQ(doc.topic_entries[i].text, c.entries[i].text);
        EXPECT_EQ(doc.topic_entries[i].line, c.entries[i].line);
        EXPECT_EQ(doc.topic_entries[i].kind, c.entries[i].kind);
    }
    // Alias order must follow the order in the file, as entries do.
    ASSERT_EQ(doc.topic_aliases.size(), c.aliases.size());
    for (std::size_t i = 0; i < c.aliases.size(); ++i) {
        EXPECT_EQ(doc.topic_aliases[i].text, c.aliases[i].text);
        EXPECT_EQ(doc.topic_aliases[i].entry, c.aliases[i].entry);
    }
}

// Statements / PRINT / PRINT x, with LPRINT a keyword of the PRINT line.
const std::string statements =
    "<topic>Statements\r\n<subtopic>PRINT\r\nPRINT x\r\n<keywords1>LPRINT,\r\n";

std::vector<Case> heading_cases()
{
    // Worked example for the first case: the keywords1 line is removed, so the next kept line
    // would be index 3, the empty last line. Two lines up gives 1, the PRINT heading, which LPRINT
    // then shares.
    return {
        {"keywords1 points two kept lines up",
         statements,
         {{"Statements", 0, LineStyle::topic},
          {"PRINT", 12, LineStyle::subtopic},
          {"PRINT x", 19, plain},
          {"", 28, plain}},
         {{"Statements", 0, topic}, {"    PRINT", 1, sub}, {"    LPRINT", 1, sub}}},
        {"an alias reaches the latest entry",
         statements + "<alias>LPR,LP,\r\n",
         {{"Statements", 0, LineStyle::topic},
          {"PRINT", 12, LineStyle::subtopic},
          {"PRINT x", 19, plain},
          {"", 28, plain}},
         {{"Statements", 0, topic}, {"    PRINT", 1, sub}, {"    LPRINT", 1, sub}},
         {{"    LPR", 3}, {"    LP", 3}}},
        {"keywords2 points at the next kept line, past removed lines",
         "<topic>T\r\n<keywords2>A,\r\n<alias>X,\r\n<keywords1>B,\r\nbody\r\n",
         {{"T", 0, LineStyle::topic}, {"body", 3, plain}, {"", 9, plain}},
         {{"T", 0, topic}, {"    A", 1, sub}, {"    B", 0, sub}},
         {{"    X", 2}}},
        {"keywords1 counts kept lines only",
         "<topic>T\r\nx\r\n<keywords2>K,\r\ny\r\n<keywords1>B,\r\n",
         {{"T", 0, LineStyle::topic}, {"x", 3, plain}, {"y", 6, plain}, {"", 9, plain}},
         {{"T", 0, topic}, {"    K", 2, sub}, {"    B", 1, sub}}},
        {"aliases before any entry reach entry 0",
         "<alias>A,B,\r\n<topic>T\r\n",
         {{"T", 0, LineStyle::topic}, {"", 3, plain}},
         {{"T", 0, topic}},
         {{"    A", 0}, {"    B", 0}}},
        {"a heading keeps its leading blank; list items keep theirs",
         "<topic> Lead\r\n<keywords1>A, B,,\r\n",
         {{" Lead", 0, LineStyle::topic}, {"", 7, plain}},
         {{" Lead", 0, topic}, {"    A", 0, sub}, {"     B", 0, sub}, {"    ", 0, sub}}},
        {"tags match only at the line start, exactly, first in table order",
         " <topic>a\r\n<Topic>b\r\n<topic><subtopic>c\r\n<style1>d\r\n<style2>e\r\n"
         "<style3>f\r\n<style4>g",
         {{" <topic>a", 0, plain},
          {"<Topic>b", 11, plain},
          {"<subtopic>c", 21, LineStyle::topic},
          {"d", 34, LineStyle::code},
          {"e", 37, LineStyle::highlight},
          {"f", 40, LineStyle::term},
          {"<style4>g", 43, plain}},
         {{"<subtopic>c", 2, topic}}},
        {"a bare LF or CR ends a line as CR LF does, and a tag after it is read",
         "a\nb\r\nx\r<topic>y\n\r",
         {{"a", 0, plain},
          {"b", 3, plain},
          {"x", 6, plain},
          {"y", 9, LineStyle::topic},
          {"", 12, plain},
          {"", 14, plain}},
         {{"y", 3, topic}}},
        {"no final CR LF, no empty last line",
         "<topic>T\r\nlast",
         {{"T", 0, LineStyle::topic}, {"last", 3, plain}},
         {{"T", 0, topic}}},
        {"no tags: no entries, every line plain",
         "one\r\ntwo\r\n",
         {{"one", 0, plain}, {"two", 5, plain}, {"", 10, plain}},
         {}},
        {"an empty file is an empty document", "", {}, {}},
        {"a lone CR LF is two empty lines", "\r\n", {{"", 0, plain}, {"", 2, plain}}, {}},
    };
}

// The text with every CR LF made `end`.
std::string with_line_ends(std::string_view text, std::string_view end)
{
    // Replaces only CR LF pairs, and ++at skips the LF of a replaced pair. A CR or LF that is
    // already bare stays as it is.
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.substr(at, 2) == "\r\n") {
            out += end;
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}

}   // namespace

TEST(HelpText, ParsesHeadingsKeywordsAndAliases)
{
    for (const Case& c : heading_cases()) expect_document(c);
}

// A document whose lines ended in a bare LF showed as one raw paragraph, its tags and
// all under one topic. Every line end reads alike: with bare LFs or bare CRs each
// document reads as with CR LF.
TEST(HelpText, LineEndsOfEveryKindReadAlike)
{
    // With "\n" each heading case becomes LF-only and with "\r" CR-only, and the same lines,
    // starts, entries and aliases must come out.
    for (const char* end : {"\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
        // Each case is taken by value so its file can be rewritten before the comparison.
        for (Case c : heading_cases()) {
            c.file = with_line_ends(c.file, end);
            expect_document(c);
        }
    }
}

TEST(HelpText, KeywordLinesAtTheEdgesPointInsideTheDocument)
{
    // Keyword and alias lines at the very start or end must still give line indexes inside the
    // kept lines, or 0 when no line is kept.
    const Case cases[] = {
        {"keywords1 on the first line points at line 0",
         "<keywords1>A,\r\n<topic>T",
         {{"T", 0, LineStyle::topic}},
         {{"    A", 0, sub}, {"T", 0, topic}}},
        {"keywords1 on the second kept line points at line 0",
         "x\r\n<keywords1>A,\r\ny",
         {{"x", 0, plain}, {"y", 3, plain}},
         {{"    A", 0, sub}}},
        {"keywords2 with nothing after it points at the last line",
         "<topic>T\r\n<keywords2>A,",
         {{"T", 0, LineStyle::topic}},
         {{"T", 0, topic}, {"    A", 0, sub}}},
        {"a list's last item needs no comma",
         "<topic>T\r\n<keywords2>A,B\r\nx",
         {{"T", 0, LineStyle::topic}, {"x", 3, plain}},
         {{"T", 0, topic}, {"    A", 1, sub}, {"    B", 1, sub}}},
        {"a document of removed lines only keeps its entries at line 0",
         "<keywords2>A,\r\n<alias>B,",
         {},
         {{"    A", 0, sub}},
         {{"    B", 1}}},
    };
    for (const Case& c : cases) expect_document(c);
}

TEST(HelpText, TermIsTheTextBeforeTheFirstSeparator)
{
    struct Term {
        const char* line;
        const char* term;
    };
    const Term cases[] = {
        {"Peek - reads a byte: see Poke", "Peek"},
        {"Mode: one - two", "Mode: one"},   // " - " wins over an earlier ": "
        {"Mode: one", "Mode"},
        {"a-b:c", "a-b:c"},   // no blanks: the whole line
        {" - lead", ""},
        {"", ""},
    };
    // The line is printed with the failure because the cases carry no names.
    for (const Term& c : cases) EXPECT_EQ(term_of(c.line), c.term) << c.line;
}

TEST(HelpText, StripLeadingDashTrimsAroundOneDash)
{
    EXPECT_EQ(strip_leading_dash("    PRINT"), "PRINT");
    EXPECT_EQ(strip_leading_dash("  - Peek  "), "Peek");
    // Only one dash is removed, so the second dash of "--x" stays.
    EXPECT_EQ(strip_leading_dash("--x"), "-x");
    EXPECT_EQ(strip_leading_dash("   "), "");
}
