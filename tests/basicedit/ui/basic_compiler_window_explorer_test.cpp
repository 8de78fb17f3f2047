// The BASIC compiler window's source explorer pane and help panel offscreen.
#include "basic_window_test_support.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_compiler_window_explorer.h"
#include "basicedit/basic_compiler_window_help.h"
#include "editor/help_panel_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QWheelEvent>

namespace {

using basicedit::HelpMode;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Every test here runs on the window that BasicWindowFixture builds, and these two references to
// its explorer pane and help panel are taken from w when the fixture is constructed.
struct ExplorerFixture : BasicWindowFixture {
    basicedit::SourceExplorerPane& explorer = w->explorer();
    basicedit::CompilerHelpPanel& help = w->help();

    // Collects the explorer's entries top to bottom. It starts at row 1 because row 0 holds the
    // tab's title, and it skips the blank rows that pad a short list down to the grid's bottom.
    QStringList rows() const
    {
        QStringList r;
        const QTableWidget* g = w->explorer_grid();
        for (int i = 1; i < g->rowCount(); ++i)
            if (g->item(i, 0) && !g->item(i, 0)->text().isEmpty()) r << g->item(i, 0)->text();
        return r;
    }
    QString title() const { return w->explorer_grid()->item(0, 0)->text(); }
    // Tabs are numbered 1 to 5 here, matching the stored "Source Explorer Sel" value, while
    // explorer_tab() counts from 0.
    void click_tab(int k) { QTest::mouseClick(w->explorer_tab(k - 1), Qt::LeftButton); }
    // Makes the single cell whose text matches exactly the current one. Two identical rows fail
    // the assertion, which is why the shared-name test picks rows by index instead; a failed
    // ASSERT only returns from this helper, not from the calling test.
    void choose_row(const QString& text)
    {
        const auto found = w->explorer_grid()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        w->explorer_grid()->setCurrentItem(found[0]);
    }
    // Replaces the editor's bytes and then rescans, so the explorer's rows describe the new text
    // before the test reads them.
    void set_text(const QByteArray& text)
    {
        source().set_editor_bytes(text);
        explorer.rescan();
    }
    // Reads at most the panel's first 10 lines and keeps only the visible ones, so a visible empty
    // line shows up as "" in the expectations.
    QStringList panel_lines() const
    {
        QStringList r;
        for (int i = 0; i < 10; ++i)
            if (help.panel()->line(i)->isVisible()) r << help.panel()->line(i)->text();
        return r;
    }
    // Moves the pointer onto the panel's first line before the wheel events, so the window sees
    // the wheel over the panel. Each event carries an angle delta of -120, one downward notch.
    void wheel_over_panel(int notches)
    {
        QLabel* target = help.panel()->line(0);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        for (int i = 0; i < notches; ++i) {
            QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        }
    }
};

// The first include names a file that is never written, and the expected rows show that it adds
// nothing. The Proc and Function headers supply argument entries owned by P and F.
const QByteArray main_text =
    "Include \"inc.bas\"\r\n"
    "Include \"missing.bas\"\r\n"
    "Dim a, b As Integer\r\n"
    "Dim buf(10) As Short\r\n"
    "Symbol LED = PORTB.1\r\n"
    "Const MAX = 100\r\n"
    "End\r\n"
    "sub1:\r\n"
    "Return\r\n"
    "Proc P(ByVal x As Short, y As Long)\r\n"
    "End Proc\r\n"
    "Function F(n As Integer) As Single\r\n"
    "End Function\r\n";
// Written as inc.bas. Its entries come back tagged "(included)", with its global and its procedure
// argument in the same formats as the main file's.
const QByteArray included_text =
    "Dim c As Long\r\n"
    "Proc Q(z As Single)\r\n"
    "End Proc\r\n"
    "helper:\r\n"
    "Return\r\n";

// Rows read "name", three spaces, then the type and owner in parentheses. Arrays keep their
// bounds, constants show their value, and a function's row ends with its return type followed by a
// space.
TEST_F(ExplorerFixture, OpeningAFileFillsEveryTabFromItAndItsIncludedFile)
{
    write("inc.bas", included_text);
    write("prog.bas", main_text);
    open("prog.bas");
    struct Case {
        int tab;
        const char* title;
        std::vector<QString> rows;
    };
    const Case cases[] = {
        {1,
         "Variables",
         {"a   (integer) (global)", "b   (integer) (global)", "buf(10)   (short) (global)",
          "x   (short) (P)", "y   (long) (P)", "n   (integer) (F)",
          "c   (long) (global) (included)", "z   (single) (Q) (included)"}},
        {2, "Symbols & Constants", {"LED   (global)", "MAX   (const 100) (global)"}},
        {3, "Subroutines", {"sub1", "helper (included)"}},
        {4, "Procedures", {"P   (x short, y long)", "Q   (z single) (included)"}},
        {5, "Functions", {"F   (n integer) single "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        click_tab(c.tab);
        // Clicking a tab stores its 1-based number at once.
        EXPECT_EQ(store.get_setting_long("Source Explorer Sel", 0), c.tab);
        EXPECT_EQ(title(), QString::fromLatin1(c.title));
        EXPECT_THAT(rows(), ElementsAreArray(c.rows));
        // The chosen tab alone wears the chosen colour.
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(w->explorer_tab(k - 1)->palette().color(QPalette::Window),
                      k == c.tab ? QColor(192, 192, 192) : QColor(224, 224, 224));
    }
    // A short list is followed by empty rows down to the grid's bottom.
    EXPECT_EQ(w->explorer_grid()->rowCount(), std::max(w->explorer_fill_rows(), 2));

    // Sort By Name from the pop-up, then back to the text's order.
    click_tab(1);
    const QTableWidget* g = w->explorer_grid();
    // Opens the pop-up for row 1, the first entry. Sort By Location is the checked item before any
    // sorting is chosen.
    explorer.popup_at(1, g->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(explorer.popup_menu()->isVisible());
    EXPECT_TRUE(explorer.popup_action(basicedit::cmd::menusortloc)->isChecked());
    // The menu is hidden before the sort item is triggered, so the test does not leave it open.
    explorer.popup_menu()->hide();
    explorer.popup_action(basicedit::cmd::menusortabc)->trigger();
    // A "Source Explorer Sort" value of 1 means sorted by name. The sort compares the whole row
    // text, so "c   (long)..." lands between buf(10) and n.
    EXPECT_EQ(store.get_setting_long("Source Explorer Sort", 0), 1);
    EXPECT_THAT(rows(), ElementsAre("a   (integer) (global)", "b   (integer) (global)",
                                    "buf(10)   (short) (global)", "c   (long) (global) (included)",
                                    "n   (integer) (F)", "x   (short) (P)", "y   (long) (P)",
                                    "z   (single) (Q) (included)"));
    explorer.popup_action(basicedit::cmd::menusortloc)->trigger();
    // Back in location order, row index 3 is x, right after a, b and buf in the text's order.
    EXPECT_EQ(rows().first(), QStringLiteral("a   (integer) (global)"));
    EXPECT_EQ(rows().at(3), QStringLiteral("x   (short) (P)"));
}

// Included files are read beside the window's file, as the compiler reads them,
// wherever another window's file dialog has moved the shared last folder since.
TEST_F(ExplorerFixture, IncludedFilesAreReadBesideTheWindowsFile)
{
    write("inc.bas", included_text);
    write("prog.bas", main_text);
    open("prog.bas");
    // A second folder that becomes the shared last path before each step, so the include cannot be
    // found there.
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere/");
    QDir().mkpath(elsewhere);
    // Both a save and a close-and-reopen must still resolve inc.bas from prog.bas's own folder.
    for (const char* then : {"save", "auto-start reopen"}) {
        SCOPED_TRACE(then);
        options.last_path = elsewhere;
        if (std::string(then) == "save") {
            trigger(basicedit::cmd::menusave);
        } else {
            ASSERT_TRUE(w->close());
            w->open_window();
            ASSERT_EQ(w->file_path(), folder + QStringLiteral("prog.bas"));
        }
        click_tab(3);
        EXPECT_TRUE(rows().contains(QStringLiteral("helper (included)")))
            << rows().join(QLatin1Char('|')).toStdString();
    }
}

// The stored selection 6 lies outside tabs 1 to 5, so refresh falls back to tab 1 and its rows.
TEST_F(ExplorerFixture, AStoredChoiceOutsideTheTabsShowsTheFirstTab)
{
    set_text("Symbol LED = 1\r\nDim a As Long\r\n");
    click_tab(2);
    store.save_setting_long("Source Explorer Sel", 6);
    explorer.refresh();
    EXPECT_EQ(title(), QStringLiteral("Variables"));
    EXPECT_THAT(rows(), ElementsAre("a   (long) (global)"));
}

TEST_F(ExplorerFixture, DefinitionSelectsTheDeclarationOfTheChosenEntry)
{
    write("inc.bas", included_text);
    set_text("Dim first As Integer\r\n" + main_text);
    struct Case {
        int tab;
        const char* entry;
        const char* selected;
        int line;
    };
    // For a variable the selection runs from the declaring keyword through "As ". For an argument
    // only "x As " is selected, on its procedure's header line.
    const Case cases[] = {
        {1, "first   (integer) (global)", "Dim first As ", 1},   // a declaration on line 1
        {1, "x   (short) (P)", "x As ", 11},                     // an argument in its owner's line
        {1, "buf(10)   (short) (global)", "Dim buf(10)", 5},
        {2, "MAX   (const 100) (global)", "Const MAX =", 7},
        {2, "LED   (global)", "Symbol LED =", 6},
        {3, "sub1", "sub1:", 9},
        {4, "P   (x short, y long)", "Proc P(", 11},
        {5, "F   (n integer) single ", "Function F(", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        click_tab(c.tab);
        // Puts the caret at the end first, so each case's selection and line come from Definition
        // and not from the previous case.
        source().set_caret_position(source().caret_end);
        choose_row(QString::fromLatin1(c.entry));
        const QRect cell = w->explorer_grid()->visualItemRect(w->explorer_grid()->currentItem());
        QTest::mouseClick(w->explorer_grid()->viewport(), Qt::LeftButton, {}, cell.center());
        // The single click makes the cell current, and the double click then runs Definition on
        // it.
        QTest::mouseDClick(w->explorer_grid()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(source().selected_text(), QString::fromLatin1(c.selected));
        EXPECT_EQ(source().caret_line(), c.line);
    }
    // An included entry is not searched: the caret stays.
    click_tab(1);
    source().set_caret_position(3);
    choose_row(QStringLiteral("c   (long) (global) (included)"));
    explorer.popup_action(basicedit::cmd::menudefinition)->trigger();
    EXPECT_EQ(source().caret_position(), 3);
}

// Two procedures whose names share the 64 characters an entry shows: each
// variable's Definition still goes to its own procedure, in either order.
TEST_F(ExplorerFixture, DefinitionFindsTheOwnerWhoseNameTheEntryShowsCut)
{
    // Both procedure names start with the same 64 'p' characters. Entries show only those 64, so
    // the two owners look identical in the rows.
    const QByteArray shared(64, 'p');
    set_text("End\r\n"
             "Proc " + shared + "a()\r\n"
             "Dim u As Long\r\n"   // line 3
             "Dim t As Long\r\n"   // line 4
             "End Proc\r\n"
             "Proc " + shared + "b()\r\n"
             "Dim t As Long\r\n"   // line 7
             "End Proc\r\n");
    click_tab(1);
    const QString owner = QStringLiteral("   (long) (%1)").arg(QString::fromLatin1(shared));
    // The two t rows have the same text, so choose_row() would fail on them; setCurrentCell picks
    // them by row index instead.
    ASSERT_EQ(rows(), (QStringList{"u" + owner, "t" + owner, "t" + owner}));
    struct Case {
        bool sorted;
        int row;
        const char* selected;
        int line;
    };
    const Case cases[] = {
        {false, 1, "u As ", 3},
        {false, 2, "t As ", 4},
        {false, 3, "t As ", 7},
        // Sorted, the two t rows come first, each still with its own owner.
        {true, 1, "t As ", 4},
        {true, 2, "t As ", 7},
        {true, 3, "u As ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sorted << " " << c.row);
        explorer.set_sorted(c.sorted);
        source().set_caret_position(source().caret_end);
        w->explorer_grid()->setCurrentCell(c.row, 0);
        const QRect cell = w->explorer_grid()->visualItemRect(w->explorer_grid()->currentItem());
        QTest::mouseClick(w->explorer_grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w->explorer_grid()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(source().selected_text(), QString::fromLatin1(c.selected));
        EXPECT_EQ(source().caret_line(), c.line);
    }
}

TEST_F(ExplorerFixture, InsertKeywordPutsTheNameAtTheCaretAndLeavesTheClipboard)
{
    // Inserting a name must not go through the clipboard; this text is checked unchanged at the
    // end.
    QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    struct Case {
        int tab;
        const char* entry;
        const char* inserted;
    };
    // A procedure inserts just its name. An array variable inserts its name plus an opening
    // parenthesis, "buf(", without the bounds.
    const Case cases[] = {{4, "P   (x long)", "P"}, {1, "buf(10)   (short) (global)", "buf("}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        set_text("Dim buf(10) As Short\r\nEnd\r\nProc P(x As Long)\r\nEnd Proc\r\n\r\n");
        click_tab(c.tab);
        choose_row(QString::fromLatin1(c.entry));
        source().goto_line(5);
        const int before = source().caret_position();
        explorer.popup_action(basicedit::cmd::menuinsertkeyword)->trigger();
        EXPECT_EQ(source().line_text(5), QString::fromLatin1(c.inserted));
        // The caret ends just after the inserted text, and focus returns to the editor.
        EXPECT_EQ(source().caret_position(), before + static_cast<int>(strlen(c.inserted)));
        EXPECT_TRUE(source().hasFocus());
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's own text"));
}

TEST_F(ExplorerFixture, RightClickOnAnEmptyRowOpensNoMenu)
{
    set_text("Dim a As Long\r\n");
    QTableWidget* g = w->explorer_grid();
    ASSERT_GT(g->rowCount(), 2);
    // A point near the bottom of the viewport lies below the single entry. That is a padding row,
    // or no row at all if the grid ends above it.
    const int below = g->viewport()->height() - 2;
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, QPoint(5, below));
    // The right click still moves the current row: to the clicked row, or to the last row when
    // rowAt finds none.
    EXPECT_EQ(g->currentRow(), g->rowAt(below) < 0 ? g->rowCount() - 1 : g->rowAt(below));
    EXPECT_FALSE(explorer.popup_menu()->isVisible());
    // Row 1 holds the only entry, so a right click there opens the menu.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {},
                      g->visualItemRect(g->item(1, 0)).center());
    EXPECT_TRUE(explorer.popup_menu()->isVisible());
    explorer.popup_menu()->hide();
}

TEST_F(ExplorerFixture, WidthAndFontPromptsKeepTheirRanges)
{
    struct Case {
        const char* item;
        const char* answer;
        const char* key;
        long expected;
        const char* notice;
    };
    // An out-of-range font answer stores 7 and shows a notice. Answers of 8.5 and 9.5 store 8 and
    // 10, which is round-half-to-even. An empty width answer stores 150 with its notice.
    const Case cases[] = {
        {basicedit::cmd::menuexplorerfont, "12", "Source Explorer Font Size", 7,
         "Allowed range 7-10."},
        {basicedit::cmd::menuexplorerfont, "8.5", "Source Explorer Font Size", 8, nullptr},
        {basicedit::cmd::menuexplorerfont, "9.5", "Source Explorer Font Size", 10, nullptr},
        {basicedit::cmd::menuexplorerwidth, "", "Source Explorer Width Pixels", 150,
         "Allowed range 100-500."},
        {basicedit::cmd::menuexplorerwidth, "220", "Source Explorer Width Pixels", 220, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.answer);
        dialogs.clear_shown();
        // The second field is true only for the empty answer.
        dialogs.script_inputs({{QString::fromLatin1(c.answer), *c.answer == 0}});
        trigger(c.item);
        EXPECT_EQ(store.get_setting_long(c.key, 0), c.expected);
        if (c.notice) EXPECT_THAT(dialogs.popups(), ElementsAre(QString::fromLatin1(c.notice)));
        else EXPECT_TRUE(dialogs.popups().isEmpty());
    }
    // The last font case stored 10 and the last width case stored 220, so these checks see the
    // settings applied to the grid.
    EXPECT_EQ(w->explorer_grid()->font().pointSize(), 10);
    EXPECT_GE(w->explorer_grid()->width(), 200);
}

TEST_F(ExplorerFixture, DimOffersTheFiveTypesAndAClickInsertsOne)
{
    source().set_editor_bytes("");
    source().setFocus();
    // The lowercase "dim" does not open the panel, while "Dim " does.
    QTest::keyClicks(&source(), "dim count");   // not the keyword
    EXPECT_FALSE(help.shown());
    source().set_editor_bytes("");
    QTest::keyClicks(&source(), "Dim ");
    ASSERT_TRUE(help.shown());
    EXPECT_TRUE(help.panel()->isVisible());
    EXPECT_EQ(help.mode(), HelpMode::choices);
    // Five type choices, each starting with a space, followed by one visible empty line.
    EXPECT_THAT(panel_lines(), ElementsAre(" As Boolean", " As Short", " As Integer", " As Long",
                                           " As Single", ""));
    EXPECT_EQ(help.panel()->y(), 70);
    EXPECT_EQ(help.panel()->line(0)->toolTip(), QStringLiteral("Click to insert text..."));
    EXPECT_EQ(help.panel()->line(0)->palette().color(QPalette::WindowText), QColor(128, 255, 128));
    EXPECT_EQ(help.panel()->line(0)->palette().color(QPalette::Window), QColor(64, 64, 64));
    // The panel stays up while the name is typed.
    QTest::keyClicks(&source(), "n");
    EXPECT_TRUE(help.shown());
    QTest::mouseClick(help.panel()->line(2), Qt::LeftButton);
    EXPECT_FALSE(help.shown());
    EXPECT_FALSE(help.panel()->isVisible());
    EXPECT_EQ(source().line_text(1), QStringLiteral("Dim n As Integer"));
    EXPECT_EQ(source().caret_position(), 16);
    // A click on an empty line only closes the panel.
    QTest::keyClicks(&source(), "\rDim ");
    QTest::mouseClick(help.panel()->line(5), Qt::LeftButton);
    EXPECT_FALSE(help.shown());
    EXPECT_EQ(source().line_text(2), QStringLiteral("Dim "));
    // Backspace closes it too.
    QTest::keyClicks(&source(), "#define ");
    // "#define " fills all ten lines: one suggestion and nine empty ones.
    EXPECT_THAT(panel_lines(), ElementsAre("RAMEND = ", "", "", "", "", "", "", "", "", ""));
    QTest::keyClick(&source(), Qt::Key_Backspace);
    EXPECT_FALSE(help.shown());
}

TEST_F(ExplorerFixture, GosubListsTheLabelsAndTheWheelScrollsThem)
{
    struct Case {
        int labels;
        int lines;
        int notches;
        QString first_after;
    };
    // With 8 labels, 5 lines show. One notch starts the list at l2, and 6 notches stop at l4,
    // where l8 fills the last line. With 12 labels in 10 lines, one notch moves from l1 to l3.
    const Case cases[] = {{8, 5, 1, "l2"}, {8, 5, 6, "l4"}, {12, 10, 1, "l3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        QByteArray text("End\r\n");
        // Each label needs its own line plus a Return, after a leading End.
        for (int i = 1; i <= c.labels; ++i) text += "l" + QByteArray::number(i) + ":\r\nReturn\r\n";
        set_text(text + "Gosub");
        source().set_caret_position(source().caret_end);
        QTest::keyClicks(&source(), " ");
        ASSERT_TRUE(help.shown());
        EXPECT_EQ(panel_lines().size(), c.lines);
        EXPECT_EQ(panel_lines().first(), QStringLiteral("l1"));
        // At the top only the down arrow shows; after scrolling the up arrow appears too.
        EXPECT_FALSE(help.panel()->up()->isVisible());
        EXPECT_TRUE(help.panel()->down()->isVisible());
        wheel_over_panel(c.notches);
        EXPECT_EQ(panel_lines().first(), c.first_after);
        EXPECT_TRUE(help.panel()->up()->isVisible());
        // The wheel over the panel makes the panel the window's wheel target.
        EXPECT_EQ(w->wheel_target(), basicedit::WheelTarget::help_panel);
        help.hide();
    }
    // Without labels a note says so, and suggests saving first.
    set_text("Gosub");
    source().set_caret_position(source().caret_end);
    QTest::keyClicks(&source(), " ");
    EXPECT_EQ(help.mode(), HelpMode::note);
    EXPECT_THAT(panel_lines(),
                ElementsAre("There are no defined subroutines in the code...",
                            "Note: Maybe you should save your basic program first.", ""));
}

TEST_F(ExplorerFixture, TheNavigationListGoesToAMarkedLine)
{
    set_text("a = 1\r\n\t\tb = 2\r\nc = 3\r\nd = 4\r\n");
    source().toggle_bookmark(2);
    source().toggle_bookmark(4);
    // Button 1 lists bookmarks and button 2 lists breakpoints.
    emit source().navigate_button_click(1);
    ASSERT_TRUE(help.shown());
    EXPECT_EQ(help.mode(), HelpMode::navigation);
    EXPECT_THAT(panel_lines(),
                ElementsAre("bookmark line 2:   b = 2", "bookmark line 4:   d = 4", ""));
    EXPECT_EQ(help.panel()->line(0)->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    // Near the bottom of the editor.
    EXPECT_EQ(help.panel()->y(), source().height() - help.panel()->height() - 20);
    QTest::mouseClick(help.panel()->line(1), Qt::LeftButton);
    EXPECT_FALSE(help.shown());
    EXPECT_EQ(source().caret_line(), 4);
    emit source().navigate_button_click(2);
    EXPECT_THAT(panel_lines(),
                ElementsAre("There are no defined breakpoints in the editor...", ""));
}

TEST_F(ExplorerFixture, ShowHelpPanelSwitchesTheChoicesAndTheirColours)
{
    // Turning the switch off asks nothing and stores 0.
    trigger(basicedit::cmd::menushowhelppanel);   // off: no prompt
    EXPECT_FALSE(w->action(basicedit::cmd::menushowhelppanel)->isChecked());
    EXPECT_EQ(store.get_setting_long("Show Help Panel", 1), 0);
    QTest::keyClicks(&source(), "Dim ");
    EXPECT_FALSE(help.shown());
    // The navigation list shows whatever the switch says.
    source().toggle_breakpoint(1);
    emit source().navigate_button_click(2);
    EXPECT_TRUE(help.shown());
    help.hide();

    // Turning the switch on asks for a colour mode. An answer of 3 is refused, and mode 1 stays.
    dialogs.script_inputs({{QStringLiteral("3")}});
    trigger(basicedit::cmd::menushowhelppanel);
    EXPECT_THAT(dialogs.popups(), ElementsAre("Allowed range 1-2. Mode unchanged..."));
    EXPECT_EQ(help.colour_mode(), 1);
    // This trigger turns the switch off again, so the next one asks afresh and takes 2.
    trigger(basicedit::cmd::menushowhelppanel);
    dialogs.script_inputs({{QStringLiteral("2")}});
    trigger(basicedit::cmd::menushowhelppanel);
    EXPECT_EQ(store.get_setting_long("Show Help Panel Mode", 0), 2);
    QTest::keyClicks(&source(), "Dim ");
    ASSERT_TRUE(help.shown());
    // Mode 2 gives the lines light grey text on dark grey, in place of mode 1's green on grey.
    EXPECT_EQ(help.panel()->line(0)->palette().color(QPalette::WindowText), QColor(224, 224, 224));
    EXPECT_EQ(help.panel()->line(0)->palette().color(QPalette::Window), QColor(32, 32, 32));
}

// A stored "Show Help Panel" is on only at 1, as the program's other switches read:
// the panel and its item's check read it alike (a stored 5 showed the panel with
// its item unchecked).
TEST_F(ExplorerFixture, AStoredShowHelpPanelIsOnOnlyAtOneAndItsItemSaysSo)
{
    // Only the stored value 1 means on; 0, 5 and -1 leave both the menu item and the panel off.
    const std::pair<long, bool> cases[] = {{1, true}, {0, false}, {5, false}, {-1, false}};
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(stored);
        w->unload();
        store.save_setting_long("Show Help Panel", stored);
        w->open_window();
        EXPECT_EQ(w->action(basicedit::cmd::menushowhelppanel)->isChecked(), on);
        source().set_editor_bytes("");
        QTest::keyClicks(&source(), "Dim ");
        EXPECT_EQ(help.shown(), on);
        help.hide();
    }
}

TEST_F(ExplorerFixture, TheAssistantLooksUpTypedKeywordsOnlyWhileItIsOn)
{
    QStringList looked_up;
    // Records each keyword the assistant looks up while the test types.
    help.focuskeyword = [&looked_up](const QString& k) { looked_up << k; };
    // The help panel's switch is independent of the assistant: with the panel off, typed keywords
    // are still looked up.
    trigger(basicedit::cmd::menushowhelppanel);   // the panel off: the assistant still follows
    QTest::keyClicks(&source(), "#define ");
    EXPECT_TRUE(looked_up.contains(QStringLiteral("#define")));
    looked_up.clear();
    // The text is marked saved before the close; the assistant is then off, from the stored 0,
    // once the window opens again.
    source().mark_saved();
    store.save_setting_long("Assistant", 0);
    w->close();
    w->open_window();
    QTest::keyClicks(&source(), "Dim ");
    EXPECT_TRUE(looked_up.isEmpty());
}

}   // namespace
