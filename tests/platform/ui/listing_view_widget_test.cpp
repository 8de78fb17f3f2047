#include "platform/latin1.h"
#include "platform/listing_view_widget.h"
#include "tests/platform/ui/listing_marks.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <memory>
#include <string>

namespace {

using platform::ListingRows;
using platform::ListingView;

// Rows of any count, made from their number alone, every third marked; it counts the
// rows it is asked for.
class CountedRows : public ListingRows {
public:
    explicit CountedRows(int count) : m_count(count) {}
    int row_count() const override { return m_count; }
    void row(int row, std::string& out) const override
    {
        ++asked;
        out = "\tLD A," + std::to_string(row) + "\t; row";
    }
    std::string text() const override { return {}; }
    bool marked(int row) const override { return row % 3 == 0; }
    int next_marked(int row) const override
    {
        const int next = (row / 3 + 1) * 3;
        return next <= m_count ? next : 0;
    }
    mutable long long asked = 0;

private:
    int m_count;
};

struct ViewFixture : testing::Test {
    ListingView view;
    ViewFixture()
    {
        view.resize(600, 300);
        view.set_syntax_language(platform::SyntaxLanguage::assembler);
        view.keyword_add(QStringLiteral("LD"));
        view.show();
    }
};

// The listing pane held the whole listing in the control, styled, and a copy of it:
// an assembly with many errors cost its listing three times over. The pane now asks
// for the rows it paints: a listing of fifty million rows, shown at its end and moved
// through, costs the rows on screen.
TEST_F(ViewFixture, AListingOfAnyLengthCostsTheRowsOnScreen)
{
    const auto rows = std::make_shared<CountedRows>(50'000'000);
    view.set_rows(rows);
    EXPECT_EQ(view.lines(), 50'000'000);
    view.caret_to_end();
    EXPECT_EQ(view.caret_line(), 50'000'000);
    view.grab();
    view.goto_line(25'000'000);
    view.grab();
    view.wheel_scroll_down();
    view.grab();
    EXPECT_EQ(view.first_visible_line(), 25'000'000 + 10);   // came from below: at the top
    // Each paint asks for the rows on screen (and the caret's), a few paints here.
    EXPECT_LT(rows->asked, 20LL * (view.lines_on_screen() + 4));
    EXPECT_THAT(view.line_text(25'000'000).toStdString(), testing::HasSubstr("LD A,25000000"));
}

// The error rows are the rows' own: Go To Next Error walks them round the end, Save's
// clearing of the error marks hides them until the next assembly shows them.
// An assembly ends with the caret on the listing's last row. A row wider than the pane,
// painted first then, brings the sideways scroll bar, which took the height of a row:
// the last row stood half under the bar. The caret's row stays in view when the pane
// shows fewer rows.
TEST_F(ViewFixture, TheCaretsRowStaysInViewWhenTheSidewaysBarComes)
{
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "\tNOP\r\n";
    text += "\tNOP ; " + std::string(400, 'x') + "\r\nNumber of errors = 0";
    view.set_rows(std::make_shared<platform::TextRows>(text));
    view.caret_to_end();
    ASSERT_FALSE(view.horizontalScrollBar()->isVisible());
    view.grab();   // the wide row painted
    QApplication::processEvents();
    ASSERT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_EQ(view.caret_line(), 32);
    EXPECT_EQ(view.first_visible_line() + view.lines_on_screen() - 1, 32);
}

TEST_F(ViewFixture, TheMarkedRowsAreTheRowsOwnAndGoToNextWalksThemRoundTheEnd)
{
    view.set_rows(std::make_shared<CountedRows>(10));
    EXPECT_EQ(corvantis_test::reached_marks(view), (std::vector<int>{3, 6, 9}));
    view.goto_line(1);
    for (int expected : {3, 6, 9, 3}) {
        view.goto_next_marked_line();
        EXPECT_EQ(view.caret_line(), expected);
    }
    view.clear_line_marks();
    EXPECT_TRUE(corvantis_test::reached_marks(view).empty());
    view.goto_line(1);
    view.goto_next_marked_line();
    EXPECT_EQ(view.caret_line(), 1);
    view.show_marks();
    EXPECT_EQ(corvantis_test::reached_marks(view).size(), 3u);
    view.clear_line_marks();
    view.set_rows(std::make_shared<CountedRows>(4));   // new rows show their marks
    EXPECT_EQ(corvantis_test::reached_marks(view), std::vector<int>{3});
}

// What the run and the window put on rows: a mark on a row outside the listing is none,
// and new rows drop them all.
TEST_F(ViewFixture, TrackingMarksAndTheHitRowStayWithinTheRows)
{
    view.set_rows(std::make_shared<CountedRows>(100));
    view.show_hit_line(40);
    EXPECT_EQ(view.hit_line(), 40);
    view.show_hit_line(101);
    EXPECT_EQ(view.hit_line(), 0);
    view.show_hit_line(7);
    view.mark_current_instruction(7);
    view.set_marks_column_mode(platform::MarksColumn::tracking_mode_2);
    view.scroll_to_line(90);
    EXPECT_GE(90, view.first_visible_line());
    EXPECT_LT(90, view.first_visible_line() + view.lines_on_screen());
    view.scroll_to_line(7);
    view.grab();
    view.set_rows(std::make_shared<CountedRows>(100));
    EXPECT_EQ(view.hit_line(), 0);
}

// The text of a file shown as it came: its rows by every kind of line end, its bytes
// whole, and a selection copied as bytes, a NUL and the bytes past 0x7F included, for
// the panes, and as Latin-1 text for other programs.
TEST_F(ViewFixture, ATextsRowsAreItsLinesAndASelectionIsCopiedAsItsBytes)
{
    std::string text = "first\r\nsec\tond\nthird\rfourth";
    text += std::string("\0\xE9\xFF", 3);
    text += "\r\n";
    view.set_rows(std::make_shared<platform::TextRows>(text));
    EXPECT_EQ(view.lines(), 4);
    EXPECT_EQ(view.line_text(2), QStringLiteral("sec\tond"));
    EXPECT_EQ(view.editor_bytes(), QByteArray::fromStdString(text));
    view.setFocus();
    view.goto_line(2);
    QTest::keyClick(&view, Qt::Key_Right);   // s|ec
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    const std::string expected = std::string("ec\tond\r\nthird\r\nfourth") + '\0' + "\xE9\xFF";
    EXPECT_EQ(view.selected_bytes(), expected);
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->data(platform::source_bytes_format), QByteArray::fromStdString(expected));
    EXPECT_EQ(copied->text(), platform::latin1(expected));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.caret_line(), 4);
    view.clear_editor();
    EXPECT_TRUE(view.is_empty());
    EXPECT_EQ(view.editor_bytes(), QByteArray());
}

// A click in the number margin is the margin's (the window moves the caret to the row's
// start), the right button opens no menu of the pane's own.
TEST_F(ViewFixture, AClickInTheNumberMarginSaysWhichRow)
{
    view.set_rows(std::make_shared<CountedRows>(50));
    view.goto_line(1);
    QSignalSpy numbers(&view, &ListingView::line_numbers_click);
    const int row_height = view.viewport()->height() / view.lines_on_screen();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(2, row_height * 4 + 2));
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0][0].toInt(), 1);
    EXPECT_EQ(numbers[0][1].toInt(), 5);
    EXPECT_EQ(view.caret_line(), 1);   // the margin's event moves nothing itself
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(300, row_height * 2 + 2));
    EXPECT_EQ(view.caret_line(), 3);
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, QPoint(300, 10));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A double click selected nothing: the control the pane replaced selected the word under
// the pointer. It takes the run of one kind under it: a word (letters, digits, '_', the
// bytes past 0x7F), a run of blanks or a run of other signs.
TEST_F(ViewFixture, ADoubleClickSelectsTheWordUnderThePointer)
{
    platform::EditorPaneSettings plain;
    plain.line_numbers_enabled = false;
    view.apply_settings(plain);
    view.set_marks_column_mode(platform::MarksColumn::none);   // the text starts at x = 2
    const std::string row = "LD A,(IX+12)  ; count_up \xE9t\xE9";
    view.set_rows(std::make_shared<platform::TextRows>(row + "\r\nNOP"));
    const QFontMetrics metrics(view.viewport()->font());
    struct Case {
        std::size_t byte;   // under the pointer
        const char* selected;
    };
    const Case cases[] = {
        {1, "LD"},
        {3, "A"},
        {4, ",("},
        {5, ",("},
        {10, "12"},
        {12, "  "},
        {18, "count_up"},
        {25, "\xE9t\xE9"},
        {row.size() + 5, "\xE9t\xE9"},   // past the row's end: its last word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // Each byte takes its own advance in the pane; the pointer on the byte's middle.
        int x = 2;
        for (std::size_t i = 0; i < std::min(c.byte, row.size()); ++i)
            x += metrics.horizontalAdvance(QChar(static_cast<unsigned char>(row[i])));
        x += c.byte < row.size()
                 ? metrics.horizontalAdvance(QChar(static_cast<unsigned char>(row[c.byte]))) / 2
                 : 20;
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(x, 3));
        EXPECT_EQ(view.selected_bytes(), c.selected);
        EXPECT_EQ(view.caret_line(), 1);
    }
}

}   // namespace
