#include "platform/source_editor_widget.h"
#include "tests/support/modified_tracking.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gmock/gmock.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::SourceEditor;

QByteArray every_byte_source()
{
    QByteArray text("\tLD A,1\r\n");
    for (int b = 0; b < 256; ++b) text.append(static_cast<char>(b));
    text.append("\r\n\tNOP\r\n\tEND");
    return text;
}

TEST(SourceEditor, MarksLineRoundTripKeepsEveryByteAndTheMarks)
{
    SourceEditor a;
    const QByteArray text = every_byte_source();
    a.load_file_bytes(text, false);
    ASSERT_EQ(a.editor_bytes(), text);
    const int last = a.lines();
    a.toggle_bookmark(1);
    a.toggle_bookmark(last);
    a.toggle_breakpoint(last - 1);
    const QByteArray file = a.file_bytes(true);
    EXPECT_TRUE(file.startsWith(text + "\r\n'quillmarn_bookmarks_and_breakpoints_info:"));
    EXPECT_EQ(file.count('\r'), text.count('\r') + 1);   // one CR LF more: the marks line's

    SourceEditor b;
    b.load_file_bytes(file, true);
    EXPECT_EQ(b.editor_bytes(), text);
    EXPECT_EQ(b.bookmark_list(), QStringLiteral("2,1,%1").arg(last));
    EXPECT_EQ(b.breakpoint_list(), QStringLiteral("1,%1").arg(last - 1));
    EXPECT_EQ(b.file_bytes(true), file);
    EXPECT_FALSE(b.modified());

    // Without the marks flag the marks line is plain text and no mark is set.
    SourceEditor c;
    c.load_file_bytes(file, false);
    EXPECT_EQ(c.editor_bytes(), file);
    EXPECT_EQ(c.bookmark_list(), QString());
}

TEST(SourceEditor, MarksFollowTheirLinesAndOutOfRangeMarksAreDropped)
{
    SourceEditor e;
    e.load_file_bytes("A\r\nB\r\nC\r\n'quillmarn_bookmarks_and_breakpoints_info:2,2,9|1,3", true);
    EXPECT_EQ(e.bookmark_list(), QStringLiteral("1,2"));
    EXPECT_EQ(e.breakpoint_list(), QStringLiteral("1,3"));
    e.goto_line(1);
    e.insert_text(QStringLiteral("X\r\n"));
    EXPECT_EQ(e.bookmark_list(), QStringLiteral("1,3"));
    EXPECT_EQ(e.breakpoint_list(), QStringLiteral("1,4"));
    EXPECT_TRUE(e.modified());
    e.remove_all_breakpoints();
    EXPECT_EQ(e.breakpoint_list(), QString());
}

// Format Code, Comment/Uncomment and Replace All change many lines at once, each
// line within itself: the marks stay on their lines (a line taken out takes its own
// away), and Undo and Redo bring the text back with its marks.
TEST(SourceEditor, MarksStayOnTheirLinesThroughMultiLineChangesAndComeBackWithUndo)
{
    const QByteArray text = "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6";
    struct Case {
        const char* what;
        std::function<void(SourceEditor&)> change;
        const char* after;
        QString bookmarks, breakpoints;   // after the change; before: 2 and 5, 3
    };
    const Case cases[] = {
        {"whole text", [](SourceEditor& e) { e.rewrite_text("l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6"); },
         "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6", QStringLiteral("2,2,5"), QStringLiteral("1,3")},
        {"lines 2-4, as many lines back",
         [](SourceEditor& e) {
             e.setSelection(1, 0, 3, 2);
             e.set_selected_text(QStringLiteral(";L2\r\n;L3\r\n;L4"));
         },
         "L1\r\n;L2\r\n;L3\r\n;L4\r\nL5\r\nL6", QStringLiteral("2,2,5"), QStringLiteral("1,3")},
        {"lines 2-3, one line more back",
         [](SourceEditor& e) {
             e.setSelection(1, 0, 2, 2);
             e.set_selected_text(QStringLiteral("A\r\nB\r\nC"));
         },
         "L1\r\nA\r\nB\r\nC\r\nL4\r\nL5\r\nL6", QStringLiteral("2,2,6"), QStringLiteral("1,3")},
        {"lines 2-4, one line back",
         [](SourceEditor& e) {
             e.setSelection(1, 0, 3, 2);
             e.set_selected_text(QStringLiteral("X"));
         },
         "L1\r\nX\r\nL5\r\nL6", QStringLiteral("2,2,3"), QString()},
        {"replace all",
         [](SourceEditor& e) {
             EXPECT_EQ(e.replace_all(QStringLiteral("L"), QStringLiteral("Q")), 6);
         },
         "Q1\r\nQ2\r\nQ3\r\nQ4\r\nQ5\r\nQ6", QStringLiteral("2,2,5"), QStringLiteral("1,3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceEditor e;
        e.load_file_bytes(text, false);
        e.toggle_bookmark(2);
        e.toggle_bookmark(5);
        e.toggle_breakpoint(3);
        c.change(e);
        EXPECT_EQ(e.editor_bytes(), QByteArray(c.after));
        EXPECT_EQ(e.bookmark_list(), c.bookmarks);
        EXPECT_EQ(e.breakpoint_list(), c.breakpoints);
        e.undo_edit();
        EXPECT_EQ(e.editor_bytes(), text);
        EXPECT_EQ(e.bookmark_list(), QStringLiteral("2,2,5"));
        EXPECT_EQ(e.breakpoint_list(), QStringLiteral("1,3"));
        EXPECT_FALSE(e.modified());
        e.redo_edit();
        EXPECT_EQ(e.editor_bytes(), QByteArray(c.after));
        EXPECT_EQ(e.bookmark_list(), c.bookmarks);
        EXPECT_EQ(e.breakpoint_list(), c.breakpoints);
    }
}

TEST(SourceEditor, GoingToTheNextOrPreviousMarkMovesNothingWithoutMarks)
{
    SourceEditor e;
    e.load_file_bytes("L1\r\nL2\r\nL3\r\nL4", false);
    e.goto_line(3);
    e.goto_next_marker(SourceEditor::bookmark);
    e.goto_previous_marker(SourceEditor::breakpoint);
    EXPECT_EQ(e.caret_line(), 3);
    e.toggle_breakpoint(2);
    e.goto_next_marker(SourceEditor::breakpoint);   // round the end
    EXPECT_EQ(e.caret_line(), 2);
    e.goto_next_marker(SourceEditor::bookmark);
    EXPECT_EQ(e.caret_line(), 2);
}

TEST(SourceEditor, ReplaceAllCountsAndEndsWhenTheReplacementHoldsTheText)
{
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        int count;
        const char* after;
    };
    const Case cases[] = {
        {"LD A,A\r\nADD A,B", "A", "AA", 4, "LD AA,AA\r\nAADD AA,B"},
        {"ld a,1\r\nLD B,2", "Ld", "LD", 2, "LD a,1\r\nLD B,2"},   // letter case ignored
        {"NOP", "XYZ", "Q", 0, "NOP"},
        {"aaaa", "aa", "a", 2, "aa"},   // no overlapping places
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SourceEditor e;
        e.load_file_bytes(c.text, false);
        EXPECT_EQ(e.replace_all(QString::fromLatin1(c.find), QString::fromLatin1(c.with)), c.count);
        EXPECT_EQ(e.editor_bytes(), QByteArray(c.after));
        if (c.count > 0) {
            e.undo_edit();   // one undo step takes the whole replacement back
            EXPECT_EQ(e.editor_bytes(), QByteArray(c.text));
        }
    }
}

// Replace All by the same text added an Undo step that changed nothing and cleared
// Redo. A Replace All that changes nothing leaves no step and keeps Redo; one that
// changes the text leaves the caret with the text around it.
TEST(SourceEditor, ReplaceAllThatChangesNothingLeavesNoStepAndKeepsRedo)
{
    SourceEditor e;
    e.load_file_bytes("\tLD A,1\r\n\tLD B,2\r\n\tHALT", false);
    e.set_caret_position(0);
    e.insert_text(QStringLiteral("x"));
    e.undo_edit();
    ASSERT_TRUE(e.isRedoAvailable());
    for (const char* find : {"LD", "ld"}) {
        SCOPED_TRACE(find);
        EXPECT_EQ(e.replace_all(QString::fromLatin1(find), QStringLiteral("LD")), 2);
        EXPECT_EQ(e.editor_bytes(), QByteArray("\tLD A,1\r\n\tLD B,2\r\n\tHALT"));
        EXPECT_TRUE(e.isRedoAvailable());
        EXPECT_FALSE(e.isUndoAvailable());
    }
    e.set_caret_position(15);   // "\tLD B|,2"
    EXPECT_EQ(e.replace_all(QStringLiteral("LD"), QStringLiteral("LDX")), 2);
    EXPECT_EQ(e.caret_position(), 17);
    EXPECT_FALSE(e.isRedoAvailable());
}

// Tab and Shift+Tab over a selection of several lines changed each line on its own,
// each change costing in proportion to the text before it. The pane does it in one
// change, as the control would: the same text and selection for every tab width,
// indentation step and kind, Undo one step back to the text before.
TEST(SourceEditor, TabOverLinesIndentsAsTheControlDoesInOneStep)
{
    std::mt19937 random(7);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    static const char* const pieces[] = {"",    "\t",  " ",      "  ",  "   \t",
                                         "\t ", "NOP", "LD A,1", " ; x"};
    static const char* const ends[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 300; ++round) {
        QByteArray text;
        const int lines = 2 + pick(6);
        for (int l = 0; l < lines; ++l) {
            text += pieces[pick(9)];
            text += pieces[pick(9)];
            if (l + 1 < lines) text += ends[pick(3)];
        }
        const int tab_width = 2 + pick(7);
        const int indent = pick(3) == 0 ? 1 + pick(5) : 0;
        const bool tabs = pick(3) != 0;
        const bool forwards = pick(2) == 0;
        SourceEditor pane, control;
        for (SourceEditor* e : {&pane, &control}) {
            e->load_file_bytes(text, false);
            e->SendScintilla(QsciScintillaBase::SCI_SETTABWIDTH,
                             static_cast<unsigned long>(tab_width));
            e->SendScintilla(QsciScintillaBase::SCI_SETINDENT, static_cast<unsigned long>(indent));
            e->SendScintilla(QsciScintillaBase::SCI_SETUSETABS, static_cast<unsigned long>(tabs));
        }
        const long length = text.size();
        long anchor = pick(static_cast<int>(length) + 1),
             caret = pick(static_cast<int>(length) + 1);
        const auto line_of = [&pane](long p) {
            return pane.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                      static_cast<unsigned long>(p));
        };
        if (line_of(anchor) == line_of(caret)) continue;
        for (SourceEditor* e : {&pane, &control}) {
            e->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor),
                             caret);
            anchor = e->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);   // off a CR LF's middle
            caret = e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        }
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ": " << text.toHex(' ').constData() << " [" << anchor
                     << "," << caret << ") tab " << tab_width << " indent " << indent
                     << (tabs ? " tabs" : " blanks") << (forwards ? " Tab" : " Shift+Tab"));
        if (forwards) QTest::keyClick(&pane, Qt::Key_Tab);
        else QTest::keyClick(&pane, Qt::Key_Backtab, Qt::ShiftModifier);
        control.SendScintilla(forwards ? QsciScintillaBase::SCI_TAB
                                       : QsciScintillaBase::SCI_BACKTAB);
        ASSERT_EQ(pane.editor_bytes().toHex(' '), control.editor_bytes().toHex(' '));
        EXPECT_EQ(pane.SendScintilla(QsciScintillaBase::SCI_GETANCHOR),
                  control.SendScintilla(QsciScintillaBase::SCI_GETANCHOR));
        EXPECT_EQ(pane.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
                  control.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
        if (pane.editor_bytes() == text) {
            EXPECT_FALSE(pane.isUndoAvailable());
            continue;
        }
        pane.undo_edit();
        EXPECT_EQ(pane.editor_bytes(), text);
        EXPECT_FALSE(pane.isUndoAvailable());
    }
}

TEST(SourceEditor, FindNextMovesOnAndWrapsRound)
{
    SourceEditor e;
    e.load_file_bytes("NOP\r\nLD A,1\r\nNOP\r\nld b,2", false);
    EXPECT_TRUE(e.find_next(QStringLiteral("ld")));
    EXPECT_EQ(e.caret_line(), 2);
    EXPECT_TRUE(e.find_next(QStringLiteral("ld")));
    EXPECT_EQ(e.caret_line(), 4);
    EXPECT_TRUE(e.find_next(QStringLiteral("ld")));
    EXPECT_EQ(e.caret_line(), 2);
    EXPECT_FALSE(e.find_next(QString()));
    EXPECT_FALSE(e.find_next(QStringLiteral("JP")));
}

TEST(SourceEditor, ErrorMarksAndLineOperations)
{
    SourceEditor e;
    e.load_file_bytes("L1\r\n\t\tL2 x\r\nL3\r\nL4\r\nL5", false);
    e.mark_line(2);
    e.mark_line(4);
    e.goto_line(1);
    e.goto_next_marked_line();
    EXPECT_EQ(e.caret_line(), 2);
    e.goto_next_marked_line();
    EXPECT_EQ(e.caret_line(), 4);
    e.goto_next_marked_line();   // round to the first again
    EXPECT_EQ(e.caret_line(), 2);
    EXPECT_EQ(e.line_text(2), QStringLiteral("\t\tL2 x"));
    e.goto_line(3);
    EXPECT_EQ(e.previous_line_text(), QStringLiteral("\t\tL2 x"));
    e.clear_line_marks();
    e.goto_line(1);
    e.goto_next_marked_line();
    EXPECT_EQ(e.caret_line(), 1);

    e.set_editing_enabled(false);
    QTest::keyClicks(&e, "zz");
    EXPECT_EQ(e.line_text(1), QStringLiteral("L1"));
    e.set_editing_enabled(true);
    QTest::keyClicks(&e, "zz");
    EXPECT_EQ(e.line_text(1), QStringLiteral("zzL1"));
}

TEST(SourceEditor, EnterSignalsANewLineAndWritesCrLf)
{
    SourceEditor e;
    e.load_file_bytes("\tLD A,1", false);
    e.set_caret_position(1000000);
    int new_lines = 0;
    QObject::connect(&e, &SourceEditor::new_line, [&] { ++new_lines; });
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(new_lines, 1);
    EXPECT_EQ(e.editor_bytes(), QByteArray("\tLD A,1\r\n"));
}

}   // namespace

namespace {

int style_at(SourceEditor& e, int line)
{
    const long pos =
        e.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
    return static_cast<int>(
        e.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(pos + 1)));
}

TEST(SourceEditor, LongTextShownAtItsEndIsColouredWhereverItIsScrolledTo)
{
    SourceEditor e;
    e.set_syntax_language(platform::SyntaxLanguage::assembler);
    e.finish_setup();
    e.keyword_add(QStringLiteral("NOP"));
    QByteArray text;
    for (int i = 0; i < 40000; ++i) text.append("\tNOP\t; a comment line\r\n");   // 920 KB
    e.load_file_bytes(text, false);
    e.resize(400, 300);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    e.set_caret_position(SourceEditor::caret_end);
    constexpr int keyword = 1;
    corvantis_test::wait_until([&] { return style_at(e, e.lines() - 2) == keyword; });
    EXPECT_EQ(style_at(e, e.lines() - 2), keyword);
    for (int line : {1, 20000, 39990}) {
        SCOPED_TRACE(line);
        e.goto_line(line);
        corvantis_test::wait_until([&] { return style_at(e, line) == keyword; });
        EXPECT_EQ(style_at(e, line), keyword);
    }
    // An edit above a plain stretch still leaves every shown line coloured.
    e.goto_line(30000);
    e.insert_text(QStringLiteral("\tNOP\r\n"));
    corvantis_test::wait_until([&] { return style_at(e, 30000) == keyword; });
    e.goto_line(10000);
    corvantis_test::wait_until([&] { return style_at(e, 10000) == keyword; });
    EXPECT_EQ(style_at(e, 10000), keyword);
}

// A whole text put in, over an earlier one, is coloured anew and widens the line
// numbers at once; edits after it are followed as before.
TEST(SourceEditor, ALoadedTextIsColouredAndNumberedAsAnEditedOneIs)
{
    SourceEditor e;
    e.set_syntax_language(platform::SyntaxLanguage::assembler);
    e.finish_setup();
    e.keyword_add(QStringLiteral("NOP"));
    e.load_file_bytes(QByteArray("\tABC\r\n").repeated(5), false);
    e.resize(400, 300);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    corvantis_test::wait_until(
        [&] { return e.SendScintilla(QsciScintilla::SCI_GETENDSTYLED) >= e.length(); });
    const auto margin = [&] { return e.SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, 0UL); };
    const long short_margin = margin();
    constexpr int keyword = 1;
    EXPECT_NE(style_at(e, 1), keyword);

    e.load_file_bytes(QByteArray("\tNOP\r\n").repeated(99990), false);
    corvantis_test::wait_until([&] { return style_at(e, 1) == keyword; });
    EXPECT_EQ(style_at(e, 1), keyword);
    const long long_margin = margin();
    EXPECT_GT(long_margin, short_margin);

    e.goto_line(e.lines());
    e.insert_text(QStringLiteral("\tNOP\r\n").repeated(20));   // 100,010 lines: one digit more
    e.set_caret_position(SourceEditor::caret_end);
    corvantis_test::wait_until(
        [&] { return margin() > long_margin && style_at(e, e.lines() - 1) == keyword; });
    EXPECT_GT(margin(), long_margin);
    EXPECT_EQ(style_at(e, e.lines() - 1), keyword);
}

}   // namespace

namespace {

// Every operation of the control that changes the text, from a freshly loaded text
// and again right after a save point: "modified" follows the text through the
// operation, a keystroke after it, and Undo and Redo. A change that starts with
// the marks' undo record at a save point once left the flag off for good.
TEST(SourceEditor, ModifiedFollowsTheTextThroughEveryTextChange)
{
    const QByteArray text = "L1\r\nL2\r\nL3";
    struct Case {
        const char* what;
        std::function<void(SourceEditor&)> setup;   // before the save point
        std::function<void(SourceEditor&)> change;
    };
    const auto none = [](SourceEditor&) {};
    const auto two_insertions = [](SourceEditor& e) {
        e.insert_text(QStringLiteral("abc"));
        e.set_caret_position(SourceEditor::caret_end);
        e.insert_text(QStringLiteral("def"));
    };
    const Case cases[] = {
        {"typing", none, [](SourceEditor& e) { QTest::keyClicks(&e, "xy"); }},
        {"comment/uncomment", none,
         [](SourceEditor& e) {
             e.setSelection(0, 1, 1, 1);
             e.begin_update();
             e.select_whole_lines();
             e.set_selected_text(QStringLiteral(";L1\r\n;L2"));
             e.end_update();
         }},
        {"replace all", none,
         [](SourceEditor& e) {
             EXPECT_GT(e.replace_all(QStringLiteral("L"), QStringLiteral("Q")), 0);
         }},
        {"paste", none,
         [](SourceEditor& e) {
             QApplication::clipboard()->setText(QStringLiteral("P\r\n"));
             e.paste_clipboard();
         }},
        {"cut", none,
         [](SourceEditor& e) {
             e.setSelection(1, 0, 1, 2);
             e.cut_selection();
         }},
        {"whole text as a format makes it", none,
         [](SourceEditor& e) { e.rewrite_text("\tL1\r\n\tL2\r\n\tL3"); }},
        {"insert text", none, [](SourceEditor& e) { e.insert_text(QStringLiteral("NOP")); }},
        {"undo", two_insertions, [](SourceEditor& e) { e.undo_edit(); }},
        {"redo",
         [&](SourceEditor& e) {
             two_insertions(e);
             e.undo_edit();
         },
         [](SourceEditor& e) { e.redo_edit(); }},
    };
    for (const bool after_save : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (after_save ? ", after a save" : ""));
            SourceEditor e;
            e.load_file_bytes(text, false);
            e.toggle_bookmark(2);
            if (after_save) {
                e.rewrite_text("L0\r\nL1\r\nL2\r\nL3");   // as Format does, then Save
                c.setup(e);
                e.mark_saved();
            } else {
                c.setup(e);
            }
            const QByteArray saved = after_save ? e.editor_bytes() : text;
            ASSERT_EQ(e.modified(), e.editor_bytes() != saved);
            c.change(e);
            ASSERT_NE(e.editor_bytes(), saved);
            EXPECT_TRUE(e.modified());
            corvantis_test::expect_modified_follows_text(e, saved);
        }
    }
}

// The pane puts in a rectangle holding a NUL itself, as the control cannot: it must
// stand where the control would put the same rectangle, over lines shorter than its
// column (padded with blanks), over a line whose NUL is drawn wider than a letter,
// past the last line (lines added), and when the added lines widen the line numbers.
TEST(SourceEditor, ARectangleHoldingANulIsLaidOutAsTheControlLaysOutOne)
{
    QByteArray long_text;
    for (int i = 0; i < 997; ++i) long_text += "abcdefgh\r\n";
    struct Case {
        const char* what;
        QByteArray text;
        int at;
    };
    const Case cases[] = {
        {"short lines, a NUL, the end", QByteArray("abcdefgh\r\nx\r\na") + '\0' + "bcdefgh", 3},
        {"999 lines become 1,001", long_text + "x", static_cast<int>(long_text.size()) - 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pasted = [&](const QByteArray& rows, bool by_the_control) {
            SourceEditor e;
            e.resize(500, 300);
            e.show();
            e.set_editor_bytes(c.text);
            e.set_caret_position(c.at);
            auto* mime = new QMimeData;
            mime->setText(QString::fromLatin1(rows));
            mime->setData(QStringLiteral("text/x-qscintilla-rectangular"), {});
            QApplication::clipboard()->setMimeData(mime);
            if (by_the_control) e.QsciScintilla::paste();
            else e.paste();
            return e.editor_bytes();
        };
        QByteArray expected = pasted("1\r\n2\r\n3\r\n4\r\n5\r\n", true);
        ASSERT_EQ(expected.count('5'), 1) << expected.constData();
        expected.insert(expected.indexOf('5') + 1, '\0');
        EXPECT_EQ(pasted(QByteArray("1\r\n2\r\n3\r\n4\r\n5") + '\0' + "\r\n", false).toHex(' '),
                  expected.toHex(' '));
    }
}

// A rectangle holding a NUL dragged to another place in its own pane went in past the
// place it was dropped on, and, dropped on the last line, ended the program.
TEST(SourceEditor, ARectangleHoldingANulMovedWithinThePaneGoesWhereItIsDropped)
{
    const QByteArray rows = QByteArray("a b\r\na") + '\0' + "b\r\n";
    struct Case {
        const char* what;
        QByteArray text, moved;
    };
    const Case cases[] = {
        {"onto a line", rows + "xyz", QByteArray("a\r\na\r\n bxyz\r\n") + '\0' + "b"},
        {"onto the last, empty line", rows, QByteArray("a\r\na\r\n b\r\n") + '\0' + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceEditor e;
        e.resize(500, 300);
        e.show();
        e.set_editor_bytes(c.text);
        // " b" over "\0b": columns 1 to 3 of the first two lines.
        e.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 1UL);
        e.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 8UL);
        e.copy_selection();
        const long start = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL);
        const QPoint at(
            static_cast<int>(
                e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, start)),
            static_cast<int>(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, start))
                + 1);
        e.drop_at(at, QApplication::clipboard()->mimeData(), true, true);
        EXPECT_EQ(e.editor_bytes().toHex(' '), c.moved.toHex(' '));
    }
}

// The control's line copy (Ctrl+Shift+T) made a NUL a blank: it copies the lines the
// caret or the selection touches, every byte.
TEST(SourceEditor, ALineCopyTakesEveryByteOfTheLines)
{
    const QByteArray twin = QByteArray("a") + '\0' + "b\r\n";
    const QByteArray text = "a b\r\n" + twin + "a b";
    struct Case {
        const char* what;
        long anchor, caret;
        QByteArray copied;
    };
    const Case cases[] = {
        {"the caret's line", 6, 6, twin},
        {"the lines a selection touches", 1, 6, "a b\r\n" + twin},
        {"the last line, without a line end", 11, 11, "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceEditor e;
        e.set_editor_bytes(text);
        e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(c.anchor),
                        c.caret);
        QApplication::clipboard()->clear();
        QTest::keyClick(&e, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(e.editor_bytes(), text);
        e.set_caret_position(SourceEditor::caret_end);
        e.paste();
        EXPECT_EQ(e.editor_bytes().toHex(' '), (text + c.copied).toHex(' '));
    }
}

}   // namespace

namespace {

using B = QsciScintillaBase;

// What a command leaves of the selection, as the next key finds it: the kind, the main
// selection, whether a move extends it, the rectangle's anchor and caret and every
// range's anchor and caret, each with its virtual space.
std::string selection_of(SourceEditor& p)
{
    const auto at = [&p](int pos, int space, unsigned long n = 0) {
        return std::to_string(p.SendScintilla(static_cast<unsigned int>(pos), n)) + "+"
               + std::to_string(p.SendScintilla(static_cast<unsigned int>(space), n));
    };
    std::string s =
        "mode " + std::to_string(p.SendScintilla(B::SCI_GETSELECTIONMODE)) + " main "
        + std::to_string(p.SendScintilla(B::SCI_GETMAINSELECTION))
        + (p.SendScintilla(B::SCI_GETMOVEEXTENDSSELECTION) ? " extends" : "") + " rectangle "
        + at(B::SCI_GETRECTANGULARSELECTIONANCHOR, B::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)
        + ">"
        + at(B::SCI_GETRECTANGULARSELECTIONCARET, B::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    for (long i = 0; i < p.SendScintilla(B::SCI_GETSELECTIONS); ++i) {
        const auto n = static_cast<unsigned long>(i);
        s += " | " + at(B::SCI_GETSELECTIONNANCHOR, B::SCI_GETSELECTIONNANCHORVIRTUALSPACE, n) + ">"
             + at(B::SCI_GETSELECTIONNCARET, B::SCI_GETSELECTIONNCARETVIRTUALSPACE, n);
    }
    return s;
}

// A pane for the rectangle tables, shown so that the control lays out its lines.
void lay_out(SourceEditor& p, const QByteArray& text)
{
    p.resize(600, 400);
    p.show();
    p.load_file_bytes(text, false);
}

// What a paste finds on the clipboard: rows as the control's own copy of a rectangle
// marks them, or plain text.
void put_on_clipboard(const QByteArray& text, bool rectangular)
{
    auto* mime = new QMimeData;
    mime->setText(QString::fromLatin1(text));
    if (rectangular) mime->setData(QStringLiteral("text/x-qscintilla-rectangular"), {});
    QApplication::clipboard()->setMimeData(mime);
}

// The commands over a rectangle that the pane makes its own: the key, and the control's
// own command for it, with what the clipboard holds before (paste only).
struct RectangleCommand {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int message;
    const char* clipboard = nullptr;
    bool rectangular = false;
};
const RectangleCommand rectangle_commands[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier, B::SCI_TAB},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, B::SCI_BACKTAB},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, B::SCI_CLEAR},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, B::SCI_DELETEBACK},
    {"Cut", Qt::Key_X, Qt::ControlModifier, B::SCI_CUT},
    {"Paste a rectangle", Qt::Key_V, Qt::ControlModifier, B::SCI_PASTE, "12\r\n34\r\n56\r\n", true},
    {"Paste a line", Qt::Key_V, Qt::ControlModifier, B::SCI_PASTE, "xy", false},
};

// Tab, Shift+Tab, Delete, Backspace, Cut and Paste over a rectangle (and at several
// carets) cost rows times text when the control made one change a row: the pane makes
// one change, which must leave the text and the selection (every caret, anchor and
// the rectangle) the control's own command leaves, and one Undo step.
TEST(SourceEditor, RectangleCommandsDoWhatTheControlDoesInOneChange)
{
    // Lines with TABs, blanks, none, an empty line and one short of the rectangle;
    // indentation not on a step.
    const QByteArray texts[] = {"\tLD A,1\r\n  ld b\r\nx\r\n\r\n   \tLD C,3\r\n\t\t  E",
                                "  A\r\n\tB\r\n \t C\r\n         D"};
    // Anchor and caret: a rectangle down, up, starting in a line's blanks, carets (at
    // every line's start), and a rectangle ending on a short line.
    const std::pair<long, long> rectangles[] = {{1, 30}, {30, 2}, {2, 25}, {0, 22}, {3, 20}};
    for (const bool tabs : {true, false})
        for (const QByteArray& text : texts)
            for (const auto& [anchor, caret] : rectangles)
                for (const RectangleCommand& c : rectangle_commands) {
                    SCOPED_TRACE(testing::Message()
                                 << c.what << " over " << anchor << "-" << caret
                                 << (tabs ? " with TABs " : " with blanks ") << text.constData());
                    SourceEditor ours, control;
                    int changes = 0;
                    for (SourceEditor* p : {&ours, &control}) {
                        lay_out(*p, text);
                        p->SendScintilla(B::SCI_SETUSETABS, static_cast<unsigned long>(tabs));
                        p->SendScintilla(B::SCI_SETINDENT, tabs ? 0UL : 4UL);
                        const long length = p->SendScintilla(B::SCI_GETLENGTH);
                        p->SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR,
                                         static_cast<unsigned long>(std::min(anchor, length)));
                        p->SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET,
                                         static_cast<unsigned long>(std::min(caret, length)));
                    }
                    QObject::connect(
                        &ours, &QsciScintillaBase::SCN_MODIFIED, &ours,
                        [&changes](int, int type, const char*, int, int, int, int, int, int, int) {
                            if (type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT)) ++changes;
                        });
                    if (c.clipboard) put_on_clipboard(c.clipboard, c.rectangular);
                    QTest::keyClick(&ours, c.key, c.modifiers);
                    if (c.clipboard) put_on_clipboard(c.clipboard, c.rectangular);
                    control.SendScintilla(static_cast<unsigned int>(c.message));
                    ASSERT_EQ(ours.editor_bytes(), control.editor_bytes());
                    EXPECT_EQ(selection_of(ours), selection_of(control));
                    // Delete and Backspace at carets only are the control's own; a paste
                    // takes the rows out, then puts its text in.
                    const bool carets_only = anchor == 0 && caret == 22;
                    if (!carets_only || c.key == Qt::Key_Tab || c.key == Qt::Key_Backtab) {
                        EXPECT_LE(changes, c.clipboard ? 4 : 2)
                            << "one deletion and one insertion at most a step";
                    }
                    if (ours.editor_bytes() != text) {
                        QTest::keyClick(&ours, Qt::Key_Z, Qt::ControlModifier);
                        EXPECT_EQ(ours.editor_bytes(), text);
                        EXPECT_FALSE(ours.isUndoAvailable()) << "more than one Undo step";
                        EXPECT_EQ(ours.SendScintilla(B::SCI_GETSELECTIONS), 1)
                            << "Undo leaves one caret";
                    }
                }
}

// The next key after a rectangle command acts where the control's would: each step of
// a sequence leaves the text and the selection the control leaves. A step either sets
// a rectangle, or is a key that both take, or a key of ours beside the control's own
// command.
TEST(SourceEditor, TheKeyAfterARectangleCommandActsWhereTheControlsWould)
{
    struct Step {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        int message = 0;                // the control's own command, or 0: the key to both
        long anchor = -1, caret = -1;   // a rectangle set on both
    };
    const auto rectangle = [](long anchor, long caret) {
        Step s;
        s.anchor = anchor;
        s.caret = caret;
        return s;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return Step{k, m}; };
    const auto command = [](const char* what) {
        for (const RectangleCommand& c : rectangle_commands)
            if (std::string_view(c.what) == what) return Step{c.key, c.modifiers, c.message};
        ADD_FAILURE() << "no command " << what;
        return Step{};
    };
    const Qt::KeyboardModifiers rect = Qt::AltModifier | Qt::ShiftModifier;
    // A lone TAB over two long lines and a short one: from the end up to the TAB's line
    // and one to the right, the command, the command again.
    const QByteArray under_a_tab = "\t\r\nabcdefghij\r\nabcdefghij\r\nc";
    const auto from_the_end = [&](const char* what) {
        return std::vector<Step>{key(Qt::Key_End, Qt::ControlModifier),
                                 key(Qt::Key_Up, rect),
                                 key(Qt::Key_Up, rect),
                                 key(Qt::Key_Up, rect),
                                 key(Qt::Key_Right, rect),
                                 command(what),
                                 command(what)};
    };
    const QByteArray three = "abcdefgh\r\nabcdefgh\r\nabcdefgh";
    struct Case {
        const char* what;
        QByteArray text;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Delete twice under a TAB", under_a_tab, from_the_end("Delete")},
        {"Backspace twice under a TAB", under_a_tab, from_the_end("Backspace")},
        {"Cut twice under a TAB", under_a_tab, from_the_end("Cut")},
        {"Tab, a wider rectangle, Delete",
         three,
         {rectangle(2, 24), command("Tab"), key(Qt::Key_Right, rect), command("Delete")}},
        {"Tab upwards, a wider rectangle, Delete",
         three,
         {rectangle(24, 2), command("Tab"), key(Qt::Key_Right, rect), command("Delete")}},
        {"Shift+Tab, a wider rectangle, Delete",
         "\tabcdefgh\r\n\tabcdefgh\r\n\tabcdefgh",
         {rectangle(3, 27), command("Shift+Tab"), key(Qt::Key_Right, rect), command("Delete")}},
        {"Tab, then a caret move",
         three,
         {rectangle(2, 24), command("Tab"), key(Qt::Key_Right), command("Delete")}},
        {"Delete, then typing",
         three,
         {rectangle(22, 3), command("Delete"), key(Qt::Key_Z), key(Qt::Key_Down, rect),
          command("Delete")}},
        {"Paste over a rectangle, then a wider one",
         three,
         {rectangle(2, 24), command("Paste a rectangle"), key(Qt::Key_Down, rect),
          key(Qt::Key_Right, rect), command("Delete")}},
        {"Paste a line over a rectangle, then a line down",
         three,
         {rectangle(2, 24), command("Paste a line"), key(Qt::Key_Down), command("Delete")}},
        // After the command a line up or down keeps the main caret's place on screen.
        {"Tab, then a rectangle a line longer",
         "abcdefgh\r\nabcdefgh\r\nabcdefgh\r\nabcdefgh",
         {rectangle(2, 24), command("Tab"), key(Qt::Key_Down, rect), command("Delete")}},
        {"Delete, then a rectangle a line longer",
         "abcdefgh\r\nabcdefgh\r\nab\r\nabcdefgh",
         {rectangle(5, 26), command("Delete"), key(Qt::Key_Down, rect), command("Delete")}},
        {"Cut at carets only",
         three,
         {rectangle(2, 22), command("Cut"), key(Qt::Key_Right, rect), command("Delete")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceEditor ours, control;
        lay_out(ours, c.text);
        lay_out(control, c.text);
        put_on_clipboard("12\r\n34\r\n56\r\n", true);
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << ++n);
            if (s.anchor >= 0) {
                for (SourceEditor* p : {&ours, &control}) {
                    p->SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR,
                                     static_cast<unsigned long>(s.anchor));
                    p->SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET,
                                     static_cast<unsigned long>(s.caret));
                }
                continue;
            }
            const QByteArray clipboard = QApplication::clipboard()->text().toLatin1();
            const bool rows = QApplication::clipboard()->mimeData()->hasFormat(
                QStringLiteral("text/x-qscintilla-rectangular"));
            QTest::keyClick(&ours, s.key, s.modifiers);
            if (s.message) {
                put_on_clipboard(clipboard, rows);
                control.SendScintilla(static_cast<unsigned int>(s.message));
            } else {
                QTest::keyClick(&control, s.key, s.modifiers);
            }
            EXPECT_EQ(ours.editor_bytes(), control.editor_bytes());
            EXPECT_EQ(selection_of(ours), selection_of(control));
            if (ours.editor_bytes() != control.editor_bytes()) break;
        }
    }
}

}   // namespace
