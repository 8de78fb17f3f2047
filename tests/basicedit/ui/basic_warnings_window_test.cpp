/*
 * Drives the warnings viewer with a fixed five-line warnings text and a recording editor target.
 * The fixture marks the BASIC editor window as open and records context menu positions in place of
 * opening a menu. focus_line reads the line under the caret, selects it, and sends a "Line N:"
 * number to the target. It makes no call for lines without that prefix, or when the BASIC window
 * is closed. Double-click, right-click, activation and closing are checked through the order of
 * the target's recorded calls.
 */
#include "basicedit/basic_warnings.h"
#include "basicedit/basic_warnings_window.h"
#include "tests/support/test_context.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

using namespace basicedit;

// Logs each call as text in order, so tests compare the exact sequence, repeats included.
struct RecordingEditor : BasicLineTarget {
    std::vector<std::string> calls;
    void focus_line(int line) override { calls.push_back("focus_line " + std::to_string(line)); }
    void focus_window() override { calls.push_back("focus_window"); }
    void hide_warnings_box() override { calls.push_back("hide_warnings_box"); }
};

const QString warnings = QStringLiteral(
    "Line 7: Unused declaration: Dim x As Integer\r\n"
    "\r\n"
    "Line 12: Unused subroutine: sub1\r\n"
    "  a continuation\r\n"
    "Line 3.6: rounded\r\n");

struct WarningsFixture : testing::Test, TestContext<> {
    RecordingEditor editor;
    BasicWarningsWindow w{ctx, windows, editor, nullptr};
    std::vector<QPoint> menus;

    WarningsFixture()
    {
        ctx.window_open[shell::Form::basic_editor] = true;
        w.open_menu = [this](const QPoint& p) { menus.push_back(p); };
        w.show_warnings(warnings);
    }
    // Block numbers count from 0, hence line - 1. On a non-empty block the caret moves one
    // character in, so it sits inside the line. An empty block has length 1 and keeps the caret at
    // its start.
    void caret_to_line(int line)   // from 1
    {
        const QTextBlock b = w.text_box()->document()->findBlockByNumber(line - 1);
        QTextCursor c(b);
        if (b.length() > 1) c.movePosition(QTextCursor::Right);   // inside the line
        w.text_box()->setTextCursor(c);
    }
};

TEST_F(WarningsFixture, FocusLineSelectsTheLineAndGoesToTheLineAWarningNames)
{
    struct Case {
        int line;
        const char* selected;
        const char* call;   // "" for none
    };
    const Case cases[] = {{1, "Line 7: Unused declaration: Dim x As Integer", "focus_line 7"},
                          {2, "", ""},
                          {3, "Line 12: Unused subroutine: sub1", "focus_line 12"},
                          {4, "  a continuation", ""},
                          {5, "Line 3.6: rounded", "focus_line 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        editor.calls.clear();
        caret_to_line(c.line);
        w.focus_line();
        EXPECT_EQ(w.text_box()->textCursor().selectedText().toStdString(), c.selected);
        EXPECT_EQ(editor.calls,
                  *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

// With the BASIC window marked closed, focus_line must make no call on the editor.
TEST_F(WarningsFixture, AClosedBasicWindowIsLeftAlone)
{
    ctx.window_open[shell::Form::basic_editor] = false;
    caret_to_line(1);
    w.focus_line();
    EXPECT_TRUE(editor.calls.empty());
}

TEST_F(WarningsFixture, DoubleClickFocusesAndARightClickBelowTheTextActsOnTheLastLine)
{
    QWidget* view = w.text_box()->viewport();
    const QRect first =
        w.text_box()->cursorRect(QTextCursor(w.text_box()->document()->firstBlock()));
    QTest::mouseDClick(view, Qt::LeftButton, {}, first.center());
    EXPECT_EQ(editor.calls, std::vector<std::string>{"focus_line 7"});
    editor.calls.clear();
    const QPoint below(5, view->height() - 2);
    QTest::mousePress(view, Qt::RightButton, {}, below);
    QTest::mouseRelease(view, Qt::RightButton, {}, below);
    EXPECT_EQ(w.text_box()->textCursor().block().text(), QStringLiteral("Line 3.6: rounded"));
    EXPECT_EQ(w.text_box()->textCursor().positionInBlock(), 0);
    EXPECT_EQ(menus.size(), 1u);
    w.focus_line();
    EXPECT_EQ(editor.calls, std::vector<std::string>{"focus_line 4"});
    // The next activation hands the focus back to the BASIC editor, once.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"focus_line 4", "focus_window"}));
}

// Checks the grey window colour, the title and a height of at least 3000 twips, 200 px. Closing
// clears the viewer's open flag and tells the editor to hide its warnings box.
TEST_F(WarningsFixture, ClosingHidesTheWarningsBoxAndKeepsTheViewerGrey)
{
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("BASIC Compiler Warnings"));
    EXPECT_GE(w.height(), 3000 / 15);
    w.close();
    EXPECT_FALSE(ctx.window_open[shell::Form::warnings_viewer]);
    EXPECT_EQ(editor.calls, std::vector<std::string>{"hide_warnings_box"});
}

// The prefix must be exactly "Line " with a capital L and a space. A non-number after it gives 0,
// not nullopt.
TEST(WarningLineNumber, ReadsTheNumberAfterTheExactPrefix)
{
    EXPECT_EQ(warning_line_number(QStringLiteral("Line 12: x")), 12);
    EXPECT_EQ(warning_line_number(QStringLiteral("line 12: x")), std::nullopt);
    EXPECT_EQ(warning_line_number(QStringLiteral("Line12")), std::nullopt);
    EXPECT_EQ(warning_line_number(QStringLiteral("Line x")), 0);
}

}   // namespace
