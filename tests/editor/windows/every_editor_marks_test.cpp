#include "tests/editor/windows/every_editor.h"

#include "asmedit/source_commands.h"
#include "basicedit/basic_source_rules.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <functional>
#include <memory>

// Bookmarks and breakpoints through the commands that move, remove and join lines,
// and through Undo and Redo, in every editor window with marks.
namespace {

using namespace every_editor_test;

// The marks as the file's marks line holds them: bookmarks|breakpoints.
QString marks_of(const SourceEditor& p)
{
    return p.bookmark_list() + QLatin1Char('|') + p.breakpoint_list();
}

void set_caret(SourceEditor& p, long pos)
{
    p.setFocus();
    p.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos));
}

void select_range(SourceEditor& p, long from, long to)
{
    p.setFocus();
    p.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
}

long line_start(SourceEditor& p, int line)   // from 1
{
    return p.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                           static_cast<unsigned long>(line - 1));
}

// Cut then Undo moved a line's marks one line down (a breakpoint then stopped the run
// an instruction later): the marks were kept for Undo only around the program's own
// rewrites. Undo gives back the marks with the text, whatever command changed it:
// after each command below and Undo the marks stand where they stood, and Save
// writes the file as it was read; Redo gives back the command's marks.
TEST_F(EveryEditor, UndoGivesBackTheMarksWithTheText)
{
    const QByteArray text = "\tnop\r\n\tld a,1\r\n\tld b,2\r\n\tld c,3\r\n\thalt";
    const QByteArray file = text + "\r\n'quillmarn_bookmarks_and_breakpoints_info:1,3|2,3,4";
    const long line3 = text.indexOf("\tld b"), line4 = text.indexOf("\tld c");
    const auto select_line3 = [&](SourceEditor& p) {
        p.setFocus();
        p.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(line3), line4);
    };
    struct Change {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&)> run;
    };
    const Change changes[] = {
        {"Cut of line 3",
         [&](auto& w, SourceEditor& p) {
             select_line3(p);
             command(w, editor::cmd::menucut);
         }},
        {"Ctrl+X on line 3",
         [&](auto&, SourceEditor& p) {
             select_line3(p);
             QTest::keyClick(&p, Qt::Key_X, Qt::ControlModifier);
         }},
        {"Paste of line 2 over line 3",
         [&](auto& w, SourceEditor& p) {
             p.SendScintilla(QsciScintillaBase::SCI_SETSEL,
                             static_cast<unsigned long>(text.indexOf("\tld a")), line3);
             command(w, editor::cmd::menucopy);
             select_line3(p);
             command(w, editor::cmd::menupaste);
         }},
        // Offscreen a drag ends before its drop: the drop is what the pane's drop
        // event does with a move within the pane.
        {"a drag of line 3 to the end",
         [&](auto&, SourceEditor& p) {
             select_line3(p);
             const std::unique_ptr<QMimeData> dragged = drag_from(p, line3 + 2);
             p.drop_at(point_of(p, text_end(p)), dragged.get(), true, true);
             ASSERT_TRUE(p.editor_bytes().endsWith("\thalt\tld b,2\r\n"))
                 << p.editor_bytes().constData();
         }},
        {"Delete over line 3",
         [&](auto&, SourceEditor& p) {
             select_line3(p);
             QTest::keyClick(&p, Qt::Key_Delete);
         }},
        {"Backspace over line 3",
         [&](auto&, SourceEditor& p) {
             select_line3(p);
             QTest::keyClick(&p, Qt::Key_Backspace);
         }},
        {"Backspace joining line 4 to line 3",
         [&](auto&, SourceEditor& p) {
             p.setFocus();
             p.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                             static_cast<unsigned long>(line4));
             QTest::keyClick(&p, Qt::Key_Backspace);
         }},
    };
    for (const EditorCase& e : every_editor) {
        if (!e.marks) continue;   // the second BASIC editor has no bookmarks or breakpoints
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        SourceEditor& pane = *w->source_pane();
        ASSERT_TRUE(w->action(editor::cmd::menusavemarks)->isChecked());
        for (const Change& c : changes) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            const QString p = write(QStringLiteral("undo") + e.extension, file);
            open_file(*w, p);
            ASSERT_EQ(pane.marker_lines(SourceEditor::breakpoint), (std::vector<int>{3, 4}));
            c.run(*w, pane);
            const QByteArray changed = pane.editor_bytes();
            ASSERT_NE(changed, text) << "the command changed nothing";
            const std::vector<int> bookmarks = pane.marker_lines(SourceEditor::bookmark);
            const std::vector<int> breakpoints = pane.marker_lines(SourceEditor::breakpoint);
            command(*w, editor::cmd::menuundo);
            EXPECT_EQ(pane.editor_bytes(), text);
            EXPECT_EQ(pane.marker_lines(SourceEditor::bookmark), std::vector<int>{3});
            EXPECT_EQ(pane.marker_lines(SourceEditor::breakpoint), (std::vector<int>{3, 4}));
            EXPECT_FALSE(w->modified());
            command(*w, editor::cmd::menusave);
            EXPECT_EQ(read(p), file);
            // Redo gives back the marks as the command left them.
            command(*w, editor::cmd::menuredo);
            EXPECT_EQ(pane.editor_bytes(), changed);
            EXPECT_EQ(pane.marker_lines(SourceEditor::bookmark), bookmarks);
            EXPECT_EQ(pane.marker_lines(SourceEditor::breakpoint), breakpoints);
        }
    }
}

// Undo gave back the whole set of marks as they stood before the command: a mark set
// since was lost and one cleared since came back, and Redo dropped a mark set since.
// Undo and Redo give back and take only the marks the command took; the marks the
// user set or cleared since, on lines the command did not touch, stay as they are.
TEST_F(EveryEditor, UndoGivesBackOnlyTheMarksTheCommandTook)
{
    // Bookmark on line 3; breakpoints on lines 3 and 4.
    const QByteArray text = "\tnop\r\n\tld a,1\r\n\tld b,2\r\n\tld c,3\r\n\thalt";
    const QByteArray file = text + "\r\n'quillmarn_bookmarks_and_breakpoints_info:1,3|2,3,4";
    const long line3 = text.indexOf("\tld b"), line4 = text.indexOf("\tld c");
    struct Case {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&)> run;
        const char* after;   // the marks after the command
        // The user's changes since: a breakpoint set on the line holding "halt", and
        // the line's mark `cleared` taken off the line holding `cleared_on`.
        const char* cleared_on;
        SourceEditor::Marker cleared;
        const char* undone;
        const char* redone;
    };
    const Case cases[] = {
        {"Cut of line 3",
         [&](auto& w, SourceEditor& p) {
             select_range(p, line3, line4);
             command(w, editor::cmd::menucut);
         },
         "|1,3", "\tld c,3", SourceEditor::breakpoint, "1,3|2,3,5", "|1,4"},
        {"Paste of line 2 over line 3",
         [&](auto& w, SourceEditor& p) {
             select_range(p, text.indexOf("\tld a"), line3);
             command(w, editor::cmd::menucopy);
             select_range(p, line3, line4);
             command(w, editor::cmd::menupaste);
         },
         "|1,4", "\tld c,3", SourceEditor::breakpoint, "1,3|2,3,5", "|1,5"},
        {"Backspace joining line 4 to line 3",
         [&](auto&, SourceEditor& p) {
             set_caret(p, line4);
             QTest::keyClick(&p, Qt::Key_Backspace);
         },
         "1,3|1,3", "\tld b,2", SourceEditor::bookmark, "|3,3,4,5", "|2,3,4"},
    };
    in_each_marked_editor([&](const EditorCase& e, auto& w, SourceEditor& pane) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            open_file(w, write(QStringLiteral("since") + e.extension, file));
            c.run(w, pane);
            const QByteArray changed = pane.editor_bytes();
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.after));
            const auto line_holding = [&](const char* t) {
                for (int l = 1; l <= pane.lines(); ++l)
                    if (pane.line_text(l).startsWith(QString::fromLatin1(t))) return l;
                return 0;
            };
            pane.toggle_breakpoint(line_holding("\thalt"));
            const int cleared = line_holding(c.cleared_on);
            ASSERT_TRUE(pane.markersAtLine(cleared - 1) & (1 << c.cleared)) << "nothing to clear";
            c.cleared == SourceEditor::bookmark ? pane.toggle_bookmark(cleared)
                                                : pane.toggle_breakpoint(cleared);
            command(w, editor::cmd::menuundo);
            EXPECT_EQ(pane.editor_bytes(), text);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.undone));
            command(w, editor::cmd::menuredo);
            EXPECT_EQ(pane.editor_bytes(), changed);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.redone));
        }
    });
}

// Whole lines dragged within a window arrived without their marks, which the control
// merged into the line after: a breakpoint then stood on an instruction that never
// had one. A moved line takes its marks along, a line removed whole takes them away,
// a line joined to another leaves its own; Undo and Redo give back and take exactly
// those. Bookmarks on LD B,2 and LD D,4; breakpoints on LD B,2 and LD C,3.
TEST_F(EveryEditor, MovedLinesTakeTheirMarksAlongAndRemovedLinesTakeThemAway)
{
    const auto text_of = [](std::initializer_list<const char*> lines) {
        QByteArrayList l;
        for (const char* line : lines) l << QByteArray("\t") + line;
        return l.join("\r\n");
    };
    const QByteArray fixture = text_of({"ORG 0", "LD A,1", "LD B,2", "LD C,3", "LD D,4", "HALT"});
    const QByteArray file = fixture + "\r\n'quillmarn_bookmarks_and_breakpoints_info:2,3,5|2,3,4";
    // Drags the whole lines from `from` up to (not with) `to`, dropping them at `drop_at`.
    const auto drag = [](SourceEditor& p, int from, int to, long drop_at) {
        select_range(p, line_start(p, from), line_start(p, to));
        const std::unique_ptr<QMimeData> dragged = drag_from(p, line_start(p, from) + 2);
        select_range(p, line_start(p, from), line_start(p, to));
        p.drop_at(point_of(p, drop_at), dragged.get(), true, true);
    };
    struct Case {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&)> run;
        QByteArray text;     // after the command
        const char* marks;   // after the command
    };
    const Case cases[] = {
        {"a drag of LD B,2 down to before HALT",
         [&](auto&, SourceEditor& p) { drag(p, 3, 4, line_start(p, 6)); },
         text_of({"ORG 0", "LD A,1", "LD C,3", "LD D,4", "LD B,2", "HALT"}), "2,4,5|2,3,5"},
        {"a drag of LD D,4 up to the top", [&](auto&, SourceEditor& p) { drag(p, 5, 6, 0); },
         text_of({"LD D,4", "ORG 0", "LD A,1", "LD B,2", "LD C,3", "HALT"}), "2,1,4|2,4,5"},
        {"a drag of LD B,2 and LD C,3 together down to before HALT",
         [&](auto&, SourceEditor& p) { drag(p, 3, 5, line_start(p, 6)); },
         text_of({"ORG 0", "LD A,1", "LD D,4", "LD B,2", "LD C,3", "HALT"}), "2,3,4|2,4,5"},
        // The dropped line begins inside LD D,4: no line of its own to carry marks.
        {"a drop of LD B,2 inside LD D,4",
         [&](auto&, SourceEditor& p) { drag(p, 3, 4, line_start(p, 5) + 3); },
         text_of({"ORG 0", "LD A,1", "LD C,3", "LD\tLD B,2"}) + "\r\n D,4\r\n\tHALT", "1,4|1,3"},
        {"Cut of LD B,2",
         [&](auto& w, SourceEditor& p) {
             select_range(p, line_start(p, 3), line_start(p, 4));
             command(w, editor::cmd::menucut);
         },
         text_of({"ORG 0", "LD A,1", "LD C,3", "LD D,4", "HALT"}), "1,4|1,3"},
        {"Delete of LD B,2 and LD C,3",
         [&](auto&, SourceEditor& p) {
             select_range(p, line_start(p, 3), line_start(p, 5));
             QTest::keyClick(&p, Qt::Key_Delete);
         },
         text_of({"ORG 0", "LD A,1", "LD D,4", "HALT"}), "1,3|"},
        {"Backspace joining LD C,3 to LD B,2",
         [&](auto&, SourceEditor& p) {
             set_caret(p, line_start(p, 4));
             QTest::keyClick(&p, Qt::Key_Backspace);
         },
         text_of({"ORG 0", "LD A,1", "LD B,2\tLD C,3", "LD D,4", "HALT"}), "2,3,4|1,3"},
    };
    in_each_marked_editor([&](const EditorCase& e, auto& w, SourceEditor& pane) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            open_file(w, write(QStringLiteral("moved") + e.extension, file));
            ASSERT_EQ(marks_of(pane), QStringLiteral("2,3,5|2,3,4"));
            c.run(w, pane);
            EXPECT_EQ(pane.editor_bytes(), c.text);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.marks));
            command(w, editor::cmd::menuundo);
            EXPECT_EQ(pane.editor_bytes(), fixture);
            EXPECT_EQ(marks_of(pane), QStringLiteral("2,3,5|2,3,4"));
            command(w, editor::cmd::menuredo);
            EXPECT_EQ(pane.editor_bytes(), c.text);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.marks));
            // The saved file holds what the pane shows.
            command(w, editor::cmd::menusave);
            EXPECT_EQ(read(w.file_path()), c.text + "\r\n'quillmarn_bookmarks_and_breakpoints_info:"
                                               + QByteArray(c.marks));
        }
        // Without an undo history a drag takes the marks along all the same.
        set_undo_levels(e, pane, 0);
        open_file(w, write(QStringLiteral("moved") + e.extension, file));
        cases[0].run(w, pane);
        EXPECT_EQ(pane.editor_bytes(), cases[0].text);
        EXPECT_EQ(marks_of(pane), QString::fromLatin1(cases[0].marks));
    });
}

// A user's trial: a selection from inside LD A,1 to the start of LD D,4, made with
// the keys as the user made it, dropped at the start of HALT put LD C,3's
// breakpoint on HALT, dropped at the top on ORG 0, and with HALT bookmarked Undo moved
// HALT's bookmark onto LD C,3; the last line dragged to the start of line 2 left its
// bookmark on the emptied last line; Ctrl+T swapped two lines and left their marks
// behind. A line whose text moves whole takes its marks along, a line joined to
// another loses its own, no line gets a mark its text did not have, and the saved
// file holds what the pane shows.
TEST_F(EveryEditor, APartialSelectionDraggedToALineStartLeavesEveryMarkOnItsOwnText)
{
    const QByteArray fixture = "\tORG 0\r\n\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n\tHALT";
    // Bookmarks on LD A,1, LD D,4, LD B,2 and HALT; breakpoints on LD C,3 and LD B,2.
    const char* const marks = "4,2,4,5,6|2,3,5";
    const QByteArray file = fixture + "\r\n'quillmarn_bookmarks_and_breakpoints_info:" + marks;
    const auto select_as_the_user = [](SourceEditor& p) {
        set_caret(p, line_start(p, 2) + 5);   // between LD A and ,1
        for (const Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Home, Qt::Key_Home})
            QTest::keyClick(&p, k, Qt::ShiftModifier);
        ASSERT_EQ(p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), line_start(p, 2) + 5);
        ASSERT_EQ(p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), line_start(p, 4));
    };
    // Offscreen a drag ends before its drop: the drop is what the pane's drop event does
    // with a move within the pane.
    const auto drag_to = [](SourceEditor& p, long at) {
        const long from = p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        const long to = p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
        const std::unique_ptr<QMimeData> dragged = drag_from(p, from + 1);
        select_range(p, from, to);
        p.drop_at(point_of(p, at), dragged.get(), true, true);
    };
    struct Case {
        const char* what;
        std::function<void(SourceEditor&)> run;
        QByteArray text;     // after the command
        const char* after;   // the marks after it
    };
    const Case cases[] = {
        {"the selection dropped at the start of HALT",
         [&](SourceEditor& p) {
             select_as_the_user(p);
             drag_to(p, line_start(p, 6));
         },
         "\tORG 0\r\n\tLD A\tLD D,4\r\n\tLD B,2\r\n,1\r\n\tLD C,3\r\n\tHALT", "3,2,3,6|2,3,5"},
        {"the selection dropped at the top",
         [&](SourceEditor& p) {
             select_as_the_user(p);
             drag_to(p, 0);
         },
         ",1\r\n\tLD C,3\r\n\tORG 0\r\n\tLD A\tLD D,4\r\n\tLD B,2\r\n\tHALT", "3,4,5,6|2,2,5"},
        {"the last line, without a line end, dragged to the start of LD A,1",
         [&](SourceEditor& p) {
             select_range(p, line_start(p, 6), text_end(p));
             drag_to(p, line_start(p, 2));
         },
         "\tORG 0\r\n\tHALT\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n", "3,2,4,5|2,3,5"},
        // The editors leave the control's line transpose unbound (the main window's
        // Ctrl+T is the IEEE 754 tool): nothing moves.
        {"Ctrl+T on LD C,3",
         [&](SourceEditor& p) {
             set_caret(p, line_start(p, 3) + 2);
             QTest::keyClick(&p, Qt::Key_T, Qt::ControlModifier);
         },
         fixture, marks},
    };
    in_each_marked_editor([&](const EditorCase& e, auto& w, SourceEditor& pane) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            open_file(w, write(QStringLiteral("partial") + e.extension, file));
            ASSERT_EQ(marks_of(pane), QString::fromLatin1(marks));
            c.run(pane);
            EXPECT_EQ(pane.editor_bytes(), c.text);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.after));
            command(w, editor::cmd::menusave);
            EXPECT_EQ(read(w.file_path()),
                      c.text + "\r\n'quillmarn_bookmarks_and_breakpoints_info:" + c.after);
            command(w, editor::cmd::menuundo);
            EXPECT_EQ(pane.editor_bytes(), fixture);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(marks));
            command(w, editor::cmd::menuredo);
            EXPECT_EQ(pane.editor_bytes(), c.text);
            EXPECT_EQ(marks_of(pane), QString::fromLatin1(c.after));
        }
    });
}

// A run of Backspace or Delete across a line end took three Undo steps where the
// control alone takes one: the key at the line end ran in a step of its own. Each
// run below undoes in as many steps as in the bare control (one), the marks given back.
TEST_F(EveryEditor, KeyRunsUndoInTheControlsOwnSteps)
{
    const QByteArray text = "\tnop\r\n\tld a,1\r\n\tld b,2\r\n\tld c,3\r\n\thalt";
    const QByteArray file = text + "\r\n'quillmarn_bookmarks_and_breakpoints_info:1,3|2,3,4";
    struct Run {
        const char* what;
        long caret;
        std::function<void(QWidget*)> keys;
    };
    const auto times = [](int n, Qt::Key key) {
        return [n, key](QWidget* w) {
            for (int i = 0; i < n; ++i) QTest::keyClick(w, key);
        };
    };
    const Run runs[] = {
        {"Backspace x10 from the end of line 4, across its start", text.indexOf("\r\n\thalt"),
         times(10, Qt::Key_Backspace)},
        {"Delete x10 from three before the end of line 3, across its end",
         text.indexOf("\r\n\tld c") - 3, times(10, Qt::Key_Delete)},
        {"typing within line 2", text.indexOf("\r\n\tld b"),
         [](QWidget* w) { QTest::keyClicks(w, "abcdef"); }},
    };
    // Undo steps until the text is back; 0 when it never comes back.
    const auto steps_back = [&](const std::function<QByteArray()>& bytes,
                                const std::function<void()>& undo) {
        for (int n = 1; n <= 20; ++n) {
            undo();
            if (bytes() == text) return n;
        }
        return 0;
    };
    for (const Run& r : runs) {
        QsciScintilla bare;
        bare.resize(600, 300);
        bare.show();
        bare.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.constData());
        bare.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        bare.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(r.caret));
        bare.setFocus();
        r.keys(&bare);
        const int control_steps =
            steps_back([&] { return bare.text().toLatin1(); }, [&] { bare.undo(); });
        ASSERT_EQ(control_steps, 1) << r.what;
        in_each_marked_editor([&](const EditorCase& e, auto& w, SourceEditor& pane) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << r.what);
            open_file(w, write(QStringLiteral("keys") + e.extension, file));
            set_caret(pane, r.caret);
            r.keys(&pane);
            ASSERT_NE(pane.editor_bytes(), text);
            EXPECT_EQ(steps_back([&] { return pane.editor_bytes(); },
                                 [&] { command(w, editor::cmd::menuundo); }),
                      control_steps);
            EXPECT_EQ(marks_of(pane), QStringLiteral("1,3|2,3,4"));
        });
    }
}

// A clipboard owner that answers only the first read (an X program run once): the
// pane read the text twice, checked the second, empty, read and put in the first
// with "?" for the character it cannot hold. The text is read once: refused, said,
// and nothing put in.
TEST_F(EveryEditor, APasteReadsTheClipboardOnce)
{
    class AnswersOnce : public QMimeData {
    public:
        QStringList formats() const override { return {QStringLiteral("text/plain")}; }
        bool hasFormat(const QString& f) const override
        {
            return f == QStringLiteral("text/plain");
        }

    protected:
        QVariant retrieveData(const QString& f, QMetaType) const override
        {
            if (f != QStringLiteral("text/plain") || m_reads++ > 0) return {};
            return QStringLiteral("x\u20ACy");
        }

    private:
        mutable int m_reads = 0;
    };
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        SourceEditor& pane = *w->source_pane();
        open_file(*w, write(QStringLiteral("once") + e.extension, "a\r\nb"));
        set_caret(pane, 1);
        QApplication::clipboard()->setMimeData(new AnswersOnce);
        dialogs.clear_shown();
        command(*w, editor::cmd::menupaste);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.messages().isEmpty(); }, 2000));
        const editor::SourceFileKind& kind = w->form() == Form::assembler_editor
                                                 ? asmedit::assembler_source_kind
                                                 : basicedit::basic_source_kind;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(kind.foreign_paste_refusal)});
        EXPECT_EQ(pane.editor_bytes(), "a\r\nb");
    }
}

}   // namespace
