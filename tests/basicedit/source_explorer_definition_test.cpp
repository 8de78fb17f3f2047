/*
 * Tests explorer_definition, which finds where an explorer entry is declared in the program text
 * and returns its 1-based line and a selection running from selection_start to the caret. The
 * search for an entry is a chain of finds: when a later step fails, the place of the last
 * successful one is returned. explorer_row_definition does the same for a row of the list the pane
 * shows, using the full scope kept beside each entry by explorer_build, so entries whose shown
 * scope is cut can still be told apart. explorer_insert_keyword gives the text inserted for an
 * entry.
 */
#include "basicedit/source_explorer_definition.h"

#include <gtest/gtest.h>

using namespace basicedit;

namespace {

// Every kind of declaration, with look-alikes placed before the real ones.
const std::string program =
    "Dim a As Integer\r\n"                      // 1: found although it opens the text
    "Dim q, r As Long\r\n"                      // 2
    "Dim buf(10) As Short\r\n"                  // 3
    "Const MAX = 100\r\n"                       // 4
    "Symbol LED = 1\r\n"                        // 5
    "x As Long = 1\r\n"                         // 6: before the owner, never chosen
    "End\r\n"                                   // 7
    "sub1:\r\n"                                 // 8
    "\tDim c As Long\r\n"                       // 9
    "Return\r\n"                                // 10
    "Proc P(ByVal x As Short, y As Long)\r\n"   // 11
    "Dim t As Boolean\r\n"                      // 12
    "End Proc\r\n"                              // 13
    "Function F(n As Integer) As Single\r\n"    // 14
    "Const LIM = 5\r\n"                         // 15
    "End Function\r\n"                          // 16
    "On Interrupt\r\n"                          // 17
    "Dim i As Short\r\n"                        // 18
    "Resume\r\n";                               // 19

// One expected place: the tab and entry text looked up, the line found, and the selected text.
struct Case {
    ExplorerTab tab;
    const char* entry;
    int line;
    const char* selection;   // "" when the caret stands alone
};

template <std::size_t N>
void expect_places(const Case (&cases)[N])
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::optional<DefinitionPlace> p = explorer_definition(program, c.tab, c.entry);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->line, c.line);
        // The selection is the program text between selection_start and the caret.
        EXPECT_EQ(program.substr(p->selection_start, p->caret - p->selection_start), c.selection);
    }
}

}   // namespace

TEST(ExplorerDefinition, DoubleClickSelectsTheDeclarationOfEachTab)
{
    const Case cases[] = {
        {ExplorerTab::variables, "a   (integer) (global)", 1, "Dim a As "},
        {ExplorerTab::variables, "buf(10)   (short) (global)", 3, "Dim buf(10)"},
        {ExplorerTab::variables, "c   (long) (sub1)", 9, "c As "},
        // An argument is found inside its owner's declaration line.
        {ExplorerTab::variables, "x   (short) (P)", 11, "x As "},
        {ExplorerTab::variables, "y   (long) (P)", 11, "y As "},
        {ExplorerTab::variables, "t   (boolean) (P)", 12, "t As "},
        {ExplorerTab::variables, "n   (integer) (F)", 14, "n As "},
        {ExplorerTab::variables, "i   (short) (interrupt)", 18, "i As "},
        {ExplorerTab::symbols, "MAX   (const 100) (global)", 4, "Const MAX ="},
        {ExplorerTab::symbols, "LED   (global)", 5, "Symbol LED ="},
        {ExplorerTab::symbols, "LIM   (const 5) (F)", 15, "Const LIM ="},
        {ExplorerTab::subroutines, "sub1", 8, "sub1:"},
        {ExplorerTab::subroutines, "interrupt", 17, "On Interrupt"},
        {ExplorerTab::procedures, "P   (x short, y long)", 11, "Proc P("},
        {ExplorerTab::functions, "F   (n integer) single ", 14, "Function F("},
    };
    expect_places(cases);
}

TEST(ExplorerDefinition, SearchThatFindsNothingLeavesTheCaretWhereTheChainStopped)
{
    // The selection is what the last successful search found.
    const Case cases[] = {
        // "Dim q As " is not in "Dim q, r As Long": the caret stays at the start.
        {ExplorerTab::variables, "q   (long) (global)", 1, ""},
        {ExplorerTab::symbols, "NONE   (global)", 1, ""},
        // A subroutine that is not there leaves the caret after the program's "End".
        {ExplorerTab::subroutines, "gone", 7, "End"},
        {ExplorerTab::procedures, "Q   ()", 7, "End"},
        // A name case-sensitively different is not found.
        {ExplorerTab::functions, "f   (n integer) single ", 7, "End"},
    };
    expect_places(cases);
}

TEST(ExplorerDefinition, EmptyNamelessAndIncludedEntriesDoNothing)
{
    // An empty entry, one that starts with a blank (no name) and any entry marked included all
    // give no place on either tab.
    for (const char* entry :
         {"", "   (long) (P)", "g   (short) (global) (included)", "helper (included)"}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(explorer_definition(program, ExplorerTab::variables, entry));
        EXPECT_FALSE(explorer_definition(program, ExplorerTab::subroutines, entry));
    }
}

TEST(ExplorerDefinition, LinesCountEveryKindOfLineEnd)
{
    const std::string text = "x\ny\rz\r\nDim a As Long";
    const std::optional<DefinitionPlace> p =
        explorer_definition(text, ExplorerTab::variables, "a   (long) (global)");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->line, 4);
    EXPECT_EQ(p->selection_start, 7u);
}

// Two procedures whose names share the 64 characters their entries show: a row
// is searched in its entry's own procedure, whatever its text or place.
TEST(ExplorerDefinition, ARowIsSearchedInItsFullScope)
{
    // The two procedure names agree in their first 64 characters, which is all an entry shows of
    // its scope, so only the full scope kept beside each row tells the two apart.
    const std::string shared(64, 'p');
    const std::string text = "End\r\n"
                             "Proc " + shared + "a()\r\n"
                             "Const K = 1\r\n"   // line 3
                             "Dim t As Long\r\n"   // line 4
                             "End Proc\r\n"
                             "Proc " + shared + "b()\r\n"
                             "Const K = 2\r\n"   // line 7
                             "Dim t As Long\r\n"   // line 8
                             "End Proc\r\n";
    const ExplorerLists lists = explorer_build(
        text, "/none/",
        [](const std::string&, std::int64_t) { return std::optional<std::string>(); });
    struct Case {
        ExplorerTab tab;
        std::size_t row;
        int line;
    };
    const Case cases[] = {
        {ExplorerTab::variables, 0, 4},  {ExplorerTab::variables, 1, 8},
        {ExplorerTab::symbols, 0, 3},    {ExplorerTab::symbols, 1, 7},
        {ExplorerTab::procedures, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.tab) << " " << c.row);
        const ExplorerShown shown = explorer_select(lists, c.tab, true);
        const std::optional<DefinitionPlace> p =
            explorer_row_definition(text, lists, shown, c.tab, c.row);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->line, c.line);
    }
    // Only two variables exist, so row 2 gives no place.
    EXPECT_FALSE(explorer_row_definition(text, lists,
                                         explorer_select(lists, ExplorerTab::variables, false),
                                         ExplorerTab::variables, 2));
}

TEST(ExplorerInsertKeyword, NameBeforeTheFirstBlankAndAnArrayOpened)
{
    // The keyword is the entry text before its first blank; an array name is cut after its opening
    // parenthesis, and an empty entry gives an empty keyword.
    const std::pair<const char*, const char*> cases[] = {
        {"P   (x short, y long)", "P"},
        {"buf(10)   (integer) (global)", "buf("},
        {"sub1", "sub1"},
        {"helper (included)", "helper"},
        {"", ""},
    };
    for (const auto& [entry, keyword] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(explorer_insert_keyword(entry), keyword);
    }
}
