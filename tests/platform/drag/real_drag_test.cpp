#include "platform/source_editor_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

// Drags as a user makes them, through the control's own drag code: a press on the
// selection and a move start the control's drag, whose loop takes the mouse to the
// other pane and lets go there. (Offscreen a drag ends at once without a drop; these
// tests run where Qt's own drag and drop runs.)
namespace {

using platform::SourceEditor;

QString marks_of(const SourceEditor& p)
{
    return p.bookmark_list() + QLatin1Char('|') + p.breakpoint_list();
}

long line_start(const SourceEditor& p, int line)   // from 1
{
    return p.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                           static_cast<unsigned long>(line - 1));
}

QPoint point_of(const SourceEditor& p, long pos)
{
    return {
        static_cast<int>(p.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 1,
        static_cast<int>(p.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2};
}

// A mouse event as the window system brings it, at `at` of `w`.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    QWindow* window = w->window()->windowHandle();
    QMouseEvent e(type, QPointF(w->mapTo(w->window(), at)), QPointF(w->mapToGlobal(at)), button,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
}

// Drags the selection of `from`, held at position `held`, to position `to` of `onto`.
void drag(SourceEditor& from, long held, SourceEditor& onto, long to)
{
    const QPoint start = point_of(from, held);
    const QPoint end = point_of(onto, to);
    // The drag runs a loop of its own: the mouse goes on and is let go from there.
    QTimer::singleShot(0, &onto, [&onto, end] {
        mouse(onto.viewport(), QEvent::MouseMove, end - QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
        mouse(onto.viewport(), QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        mouse(onto.viewport(), QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    });
    mouse(from.viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    mouse(from.viewport(), QEvent::MouseMove, start + QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
    mouse(from.viewport(), QEvent::MouseButtonRelease, start + QPoint(20, 10), Qt::LeftButton,
          Qt::NoButton);
    // The drag hands the release on once its loop has ended; the next drag must not
    // take it for its own.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct RealDrag : testing::Test {
    SourceEditor a, b;
    // Bookmarks on LD A,1, LD D,4 and LD B,2; breakpoints on LD C,3 and LD B,2.
    const QByteArray fixture = "\tORG 0\r\n\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n\tHALT";
    const QByteArray file = fixture + "\r\n'quillmarn_bookmarks_and_breakpoints_info:3,2,4,5|2,3,5";

    RealDrag()
    {
        a.setGeometry(20, 20, 500, 300);
        b.setGeometry(600, 20, 500, 300);
        a.show();
        b.show();
        a.load_file_bytes(file, true);
        b.load_file_bytes("\tNOP\r\n\tNOP", false);
        b.toggle_bookmark(2);
    }
    void select(long from, long to)
    {
        a.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    }
};

// A drag into another pane takes the text out of this one as the control's drag does
// it: the lines whose starts go lose their marks, and Undo gives back the text and
// those marks; the other pane's lines keep theirs, and the text comes without marks.
TEST_F(RealDrag, ADragIntoAnotherPaneTakesItsLinesMarksAwayAndUndoGivesThemBack)
{
    struct Case {
        const char* what;
        long from, to;   // the selection
        QByteArray left;
        const char* marks;   // of the pane left
        QByteArray arrived;
        const char* arrived_marks;   // the other pane's bookmark on its second line, carried
    };
    const long ld_a = fixture.indexOf("\tLD A"), ld_c = fixture.indexOf("\tLD C"),
               ld_d = fixture.indexOf("\tLD D"), ld_b = fixture.indexOf("\tLD B"),
               halt = fixture.indexOf("\tHALT");
    const Case cases[] = {
        {"whole lines LD C,3 and LD D,4", ld_c, ld_b, "\tORG 0\r\n\tLD A,1\r\n\tLD B,2\r\n\tHALT",
         "2,2,3|1,3", "\tNOP\r\n\tLD C,3\r\n\tLD D,4\r\n\tNOP", "1,4|"},
        // A user's selection: from inside LD A,1 to the start of LD D,4.
        {"from inside LD A,1 to the start of LD D,4", ld_a + 5, ld_d,
         "\tORG 0\r\n\tLD A\tLD D,4\r\n\tLD B,2\r\n\tHALT", "2,2,3|1,3",
         "\tNOP\r\n,1\r\n\tLD C,3\r\n\tNOP", "1,4|"},
        {"the last line, without a line end", halt, fixture.size(),
         "\tORG 0\r\n\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n", "3,2,4,5|2,3,5",
         "\tNOP\r\n\tHALT\tNOP", "1,2|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.load_file_bytes(file, true);
        b.load_file_bytes("\tNOP\r\n\tNOP", false);
        b.toggle_bookmark(2);
        select(c.from, c.to);
        drag(a, c.from + 1, b, line_start(b, 2));
        EXPECT_EQ(b.editor_bytes(), c.arrived);
        EXPECT_EQ(marks_of(b), QString::fromLatin1(c.arrived_marks));
        EXPECT_EQ(a.editor_bytes(), c.left);
        EXPECT_EQ(marks_of(a), QString::fromLatin1(c.marks));
        a.undo_edit();
        EXPECT_EQ(a.editor_bytes(), fixture);
        EXPECT_EQ(marks_of(a), QStringLiteral("3,2,4,5|2,3,5"));
        a.redo_edit();
        EXPECT_EQ(a.editor_bytes(), c.left);
        EXPECT_EQ(marks_of(a), QString::fromLatin1(c.marks));
    }
}

// A drag within the pane moves the text through the pane's own drop: a whole line
// takes its marks along, a line joined to another loses its own, and no line gets a
// mark its text did not have. HALT bookmarked here too.
TEST_F(RealDrag, ADragWithinThePaneTakesWholeLinesMarksAlong)
{
    const QByteArray marked =
        fixture + "\r\n'quillmarn_bookmarks_and_breakpoints_info:4,2,4,5,6|2,3,5";
    struct Case {
        const char* what;
        long from, to;   // the selection
        int drop_line;   // dropped at that line's start
        QByteArray moved;
        const char* marks;
    };
    const long ld_a = fixture.indexOf("\tLD A"), ld_c = fixture.indexOf("\tLD C"),
               ld_d = fixture.indexOf("\tLD D"), halt = fixture.indexOf("\tHALT");
    const Case cases[] = {
        {"from inside LD A,1 to the start of LD D,4, to the start of HALT", ld_a + 5, ld_d, 6,
         "\tORG 0\r\n\tLD A\tLD D,4\r\n\tLD B,2\r\n,1\r\n\tLD C,3\r\n\tHALT", "3,2,3,6|2,3,5"},
        {"the same to the top", ld_a + 5, ld_d, 1,
         ",1\r\n\tLD C,3\r\n\tORG 0\r\n\tLD A\tLD D,4\r\n\tLD B,2\r\n\tHALT", "3,4,5,6|2,2,5"},
        {"the last line, without a line end, to the start of LD A,1", halt, fixture.size(), 2,
         "\tORG 0\r\n\tHALT\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n", "3,2,4,5|2,3,5"},
        {"LD C,3 whole to the start of HALT", ld_c, ld_d, 6,
         "\tORG 0\r\n\tLD A,1\r\n\tLD D,4\r\n\tLD B,2\r\n\tLD C,3\r\n\tHALT", "4,2,3,4,6|2,4,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.load_file_bytes(marked, true);
        select(c.from, c.to);
        drag(a, c.from + 1, a, line_start(a, c.drop_line));
        EXPECT_EQ(a.editor_bytes(), c.moved);
        EXPECT_EQ(marks_of(a), QString::fromLatin1(c.marks));
        a.undo_edit();
        EXPECT_EQ(a.editor_bytes(), fixture);
        EXPECT_EQ(marks_of(a), QStringLiteral("4,2,4,5,6|2,3,5"));
        a.redo_edit();
        EXPECT_EQ(a.editor_bytes(), c.moved);
        EXPECT_EQ(marks_of(a), QString::fromLatin1(c.marks));
    }
}

}   // namespace
