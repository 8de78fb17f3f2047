#include "tests/editor/windows/every_editor.h"

#include "asmedit/source_commands.h"
#include "shell/files/file_access.h"
#include "basicedit/basic_source_rules.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QDropEvent>
#include <QMimeData>
#include <QTableWidget>
#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;

// The selected bytes of `p`, one row for each line of a rectangle, top to bottom.
QList<QByteArray> selected_rows(SourceEditor& p)
{
    const QByteArray all = p.editor_bytes();
    std::vector<std::pair<long, long>> ranges;
    for (long i = 0; i < p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS); ++i)
        ranges.emplace_back(p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNSTART,
                                            static_cast<unsigned long>(i)),
                            p.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNEND,
                                            static_cast<unsigned long>(i)));
    std::sort(ranges.begin(), ranges.end());
    QList<QByteArray> rows;
    for (const auto& [from, to] : ranges) rows.append(all.mid(from, to - from));
    return rows;
}

// Comment/Uncomment on a text just read or saved left modified() false for good, so
// New, Open, closing and quitting dropped the edits without a question. Every
// text-changing command, on a fresh pane and right after a save, must leave
// modified() saying whether the text differs from the saved one, through a further
// keystroke and every Undo back.
TEST_F(EveryEditor, ModifiedFollowsTheTextAfterEveryCommand)
{
    struct Command {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&)> run;
    };
    const Command commands[] = {
        {"typing", [](auto&, SourceEditor& p) { QTest::keyClicks(&p, "ab"); }},
        {"Comment/Uncomment",
         [](auto& w, SourceEditor& p) {
             p.selectAll();
             command(w, editor::cmd::menucomment);
         }},
        {"Replace All",
         [this](auto& w, auto&) {
             dialogs.script_inputs({{QStringLiteral("one")}, {QStringLiteral("uno")}});
             dialogs.script_messages({Answer::ok});
             command(w, editor::cmd::menureplace);
         }},
        {"Paste",
         [](auto& w, SourceEditor& p) {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             p.setFocus();
             command(w, editor::cmd::menupaste);
         }},
        {"Cut",
         [](auto& w, SourceEditor& p) {
             p.setSelection(0, 0, 0, 3);
             command(w, editor::cmd::menucut);
         }},
        {"Format", [](auto& w, auto&) { command(w, editor::cmd::menuformat); }},
        {"Insert Keyword",   // the source explorer's, in the compiler window only
         [](auto& w, SourceEditor& p) {
             auto* compiler = dynamic_cast<basicedit::BasicCompilerWindow*>(&w);
             if (!compiler) return;
             compiler->explorer_grid()->setCurrentCell(1, 0);   // row 0 is the heading
             p.setCursorPosition(1, 0);
             const QByteArray before = p.editor_bytes();
             compiler->findChild<QAction*>(QString::fromLatin1(basicedit::cmd::menuinsertkeyword))
                 ->trigger();
             EXPECT_NE(p.editor_bytes(), before) << "nothing inserted";
         }},
        {"Undo",
         [](auto& w, SourceEditor& p) {
             QTest::keyClicks(&p, "z");
             command(w, editor::cmd::menuundo);
         }},
        {"Redo",
         [](auto& w, SourceEditor& p) {
             QTest::keyClicks(&p, "z");
             command(w, editor::cmd::menuundo);
             command(w, editor::cmd::menuredo);
         }},
    };
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        SourceEditor& pane = *w->source_pane();
        // Lines a formatter re-lays and a comment toggles, and a name the source
        // explorer lists.
        const QByteArray text = "Dim one   As Integer\r\nthree   four\r\n";
        for (bool no_undo : {false, true}) {
            // At 0 levels the control records no undo, and its own "modified" state
            // never left the save point.
            if (no_undo) set_undo_levels(e, pane, 0);
            for (bool after_save : {false, true})
                for (const Command& c : commands) {
                    SCOPED_TRACE(testing::Message() << e.name << ", " << c.what
                                                    << (after_save ? ", after a save" : ", fresh")
                                                    << (no_undo ? ", 0 undo levels" : ""));
                    const QString p = write(QStringLiteral("m") + e.extension, text);
                    open_file(*w, p);
                    if (after_save) {
                        pane.set_caret_position(SourceEditor::caret_end);
                        QTest::keyClicks(&pane, "s");
                        command(*w, editor::cmd::menusave);
                    }
                    const QByteArray saved_text = pane.editor_bytes();
                    ASSERT_FALSE(w->modified());
                    c.run(*w, pane);
                    EXPECT_EQ(w->modified(), pane.editor_bytes() != saved_text)
                        << "after the command";
                    QTest::keyClicks(&pane, "k");
                    EXPECT_TRUE(w->modified()) << "after one more keystroke";
                    for (int undo = 0; undo < 20 && pane.isUndoAvailable(); ++undo) {
                        command(*w, editor::cmd::menuundo);
                        EXPECT_EQ(w->modified(), pane.editor_bytes() != saved_text)
                            << "after an Undo: " << pane.editor_bytes().constData();
                    }
                }
        }
    }
}

// Format Code on formatted text and Replace All of a word by itself asked about
// unsaved work that was none: "modified" is the text differing from the one last
// read or saved, not a command having run. At 0 undo levels as well.
TEST_F(EveryEditor, CommandsThatChangeNothingLeaveTheTextUnmodified)
{
    struct Command {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&)> run;
    };
    const Command commands[] = {
        {"Format Code on formatted text",
         [](auto& w, auto&) { command(w, editor::cmd::menuformat); }},
        {"Replace All of LD by LD",
         [this](auto& w, auto&) {
             dialogs.script_inputs({{QStringLiteral("LD")}, {QStringLiteral("LD")}});
             dialogs.script_messages({Answer::ok});
             command(w, editor::cmd::menureplace);
             EXPECT_EQ(dialogs.messages().back(), QStringLiteral("1 words replaced."));
         }},
        {"Comment/Uncomment twice",
         [](auto& w, SourceEditor& p) {
             for (int i = 0; i < 2; ++i) {
                 p.selectAll();
                 command(w, editor::cmd::menucomment);
             }
         }},
    };
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        SourceEditor& pane = *w->source_pane();
        for (bool no_undo : {false, true}) {
            if (no_undo) set_undo_levels(e, pane, 0);
            for (const Command& c : commands) {
                SCOPED_TRACE(testing::Message()
                             << e.name << ", " << c.what << (no_undo ? ", 0 undo levels" : ""));
                // "LD" in a comment, which no formatter re-cases.
                const char marker = e.form == Form::assembler_editor ? ';' : '\'';
                open_file(*w, write(QStringLiteral("same") + e.extension,
                                    QByteArray(1, marker) + " LD   A\r\nx   =   1\r\n"));
                command(*w, editor::cmd::menuformat);
                command(*w, editor::cmd::menusave);
                const QByteArray saved = pane.editor_bytes();
                ASSERT_TRUE(saved.contains("LD")) << saved.constData();
                ASSERT_FALSE(w->modified());
                c.run(*w, pane);
                EXPECT_EQ(pane.editor_bytes(), saved);
                EXPECT_FALSE(w->modified());
                QTest::keyClicks(&pane, "k");
                EXPECT_TRUE(w->modified());
            }
        }
    }
}

// At 0 undo levels no edit was unsaved work: Close, New, Open and quit dropped it
// without a question.
TEST_F(EveryEditor, AtZeroUndoLevelsAnEditIsStillAskedAbout)
{
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        set_undo_levels(e, *w->source_pane(), 0);
        const QString p = write(QStringLiteral("zero") + e.extension, "x\r\n");
        open_file(*w, p);
        QTest::keyClicks(w->source_pane(), "y");
        EXPECT_TRUE(w->modified());
        dialogs.clear_shown();
        dialogs.script_messages({Answer::cancel});
        w->close();
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(w->isVisible());   // Cancel kept it
        EXPECT_TRUE(w->source_pane()->editor_bytes().startsWith("y"));
    }
}

// With "Enable Bookmarks" off, opening a file that holds bookmarks marked the BASIC
// window modified at once, and Yes at the question wrote the file without them.
// Opening changes nothing; marks of a kind switched off go back as they were read.
TEST_F(EveryEditor, MarksSwitchedOffAreKeptInTheFileAsTheyWereRead)
{
    const QByteArray marks_line = "'quillmarn_bookmarks_and_breakpoints_info:2,1,2|1,2";
    for (const EditorCase& e : every_editor) {
        if (!e.marks) continue;
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const char* off :
             {editor::cmd::menuenablebookmarks, editor::cmd::menuenablebreakpoints}) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << off << " off");
            command(*w, off);
            ASSERT_FALSE(w->action(QString::fromLatin1(off))->isChecked());
            const QString p =
                write(QStringLiteral("kept") + e.extension, "a\r\nb\r\n" + marks_line);
            open_file(*w, p);
            EXPECT_FALSE(w->modified());
            w->source_pane()->set_caret_position(0);
            QTest::keyClicks(w->source_pane(), "z");
            dialogs.clear_shown();
            dialogs.script_messages({Answer::yes});
            command(*w, editor::cmd::menunew);
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(read(p), "za\r\nb\r\n" + marks_line);
            command(*w, off);   // on again
        }
    }
}

// Two windows on one file: the later Save of the older text silently overwrote the
// newer. Before Save writes its file a window checks the file is what it last read
// or wrote and asks; No and Cancel (and Enter, as Escape) leave the file and keep the
// text.
TEST_F(EveryEditor, SaveAsksBeforeWritingOverAFileChangedElsewhere)
{
    struct Case {
        const char* what;
        std::optional<Answer> answer;   // none: the file was not changed elsewhere
        bool written;
    };
    const Case cases[] = {{"unchanged", std::nullopt, true},
                          {"Yes", Answer::yes, true},
                          {"No", Answer::no, false},
                          {"Cancel", Answer::cancel, false}};
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            const QString p = write(QStringLiteral("shared") + e.extension, "10 REM\r\n");
            open_file(*w, p);
            QTest::keyClicks(w->source_pane(), "mine ");
            // Another window or program writes the file; the same size, so the
            // digest, not the size, shows it.
            if (c.answer) write(QStringLiteral("shared") + e.extension, "20 REM\r\n");
            const QByteArray other = read(p);
            dialogs.clear_shown();
            if (c.answer) dialogs.script_messages({*c.answer});
            command(*w, editor::cmd::menusave);
            if (c.answer) {
                ASSERT_EQ(dialogs.messages().size(), 1);
                EXPECT_EQ(dialogs.messages()[0], changed_elsewhere_question(e, p));
                EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
                // Only a Yes chosen writes: Enter keeps the file, as Escape does.
                EXPECT_TRUE(dialogs.shown()[0].enter_keeps);
            } else {
                EXPECT_TRUE(dialogs.messages().isEmpty());
            }
            EXPECT_EQ(read(p).startsWith("mine "), c.written);
            if (!c.written) {
                EXPECT_EQ(read(p), other);
            }
            EXPECT_TRUE(w->source_pane()->editor_bytes().startsWith("mine "));
            EXPECT_EQ(w->modified(), !c.written);
        }
    }
}

// Opening a file with LF line ends rewrote it on disk (and left a copy beside it).
TEST_F(EveryEditor, OpeningNeverWritesTheFile)
{
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        for (const QByteArray& bytes : {QByteArray("a\nb\n"), QByteArray("a\rb\r\nc")}) {
            const QString p = write(QStringLiteral("lf") + e.extension, bytes);
            const QStringList before = QDir(folder).entryList(QDir::Files);
            open_file(*w, p);
            EXPECT_EQ(read(p), bytes);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
            EXPECT_EQ(w->source_pane()->editor_bytes(), bytes.startsWith("a\n")
                                                            ? QByteArray("a\r\nb\r\n")
                                                            : QByteArray("a\r\nb\r\nc"));
            EXPECT_FALSE(w->modified());
        }
    }
}

// Both BASIC windows are captioned "BASIC Compiler - ...": the question over unsaved
// work names the window and the file.
TEST_F(EveryEditor, TheQuestionOverUnsavedWorkNamesTheWindowAndTheFile)
{
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        const QString p = write(QStringLiteral("named") + e.extension, "x\r\n");
        open_file(*w, p);
        QTest::keyClicks(w->source_pane(), "y");
        dialogs.clear_shown();
        dialogs.script_messages({Answer::cancel});
        command(*w, editor::cmd::menunew);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].endsWith(
            QStringLiteral("\r\n\r\n") + QString::fromLatin1(e.window_name) + QStringLiteral(": ")
            + QDir::toNativeSeparators(p)))
            << dialogs.messages()[0].toStdString();
        EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
        EXPECT_EQ(w->file_path(), p);   // Cancel kept it
    }
}

// With the marks saved in the file, a bookmark or breakpoint set or cleared is unsaved
// work: the question comes. With the option off the marks are kept nowhere and are
// not asked about.
TEST_F(EveryEditor, AMarkChangeIsUnsavedWorkWhenSaveWritesTheMarks)
{
    for (const EditorCase& e : every_editor) {
        if (!e.marks) continue;
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (bool saved_in_file : {true, false}) {
            SCOPED_TRACE(testing::Message() << e.name << (saved_in_file ? ", saved" : ", not"));
            if (w->action(editor::cmd::menusavemarks)->isChecked() != saved_in_file)
                command(*w, editor::cmd::menusavemarks);
            const QString p = write(QStringLiteral("marks") + e.extension, "a\r\nb\r\n");
            open_file(*w, p);
            SourceEditor& pane = *w->source_pane();
            pane.toggle_bookmark(2);
            EXPECT_EQ(w->modified(), saved_in_file);
            pane.toggle_bookmark(2);
            EXPECT_FALSE(w->modified()) << "the mark as it was saved";
            pane.toggle_breakpoint(1);
            EXPECT_EQ(w->modified(), saved_in_file);
            dialogs.clear_shown();
            dialogs.script_messages({Answer::cancel});
            command(*w, editor::cmd::menunew);
            EXPECT_EQ(dialogs.messages().size(), saved_in_file ? 1 : 0);
            EXPECT_EQ(w->file_path(), saved_in_file ? p : QString());
            if (!saved_in_file) continue;
            command(*w, editor::cmd::menusave);
            EXPECT_FALSE(w->modified());
            EXPECT_TRUE(read(p).contains("quillmarn")) << read(p).constData();
        }
    }
}

// In every editor window with marks, a kind switched off can be set neither by its
// submenu's keys (Ctrl+B, Ctrl+K) nor by a marks column click, which only moves the
// caret; switched on again, both set it.
TEST_F(EveryEditor, AMarkKindSwitchedOffTakesItsKeysAndClicksWithIt)
{
    struct Kind {
        const char* option;
        Qt::Key key;
        int button;
        SourceEditor::Marker marker;
    };
    const Kind kinds[] = {
        {editor::cmd::menuenablebookmarks, Qt::Key_B, 1, SourceEditor::bookmark},
        {editor::cmd::menuenablebreakpoints, Qt::Key_K, 2, SourceEditor::breakpoint},
    };
    for (const EditorCase& e : every_editor) {
        if (!e.marks) continue;
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        SourceEditor& pane = *w->source_pane();
        for (const Kind& k : kinds) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << k.option);
            pane.set_editor_bytes("a\r\nb\r\n");
            pane.setFocus();
            for (bool on : {false, true}) {
                command(*w, k.option);
                QTest::keyClick(&pane, k.key, Qt::ControlModifier);
                emit pane.marks_column_click(k.button, 2);
                EXPECT_EQ(pane.marker_lines(k.marker).size(), on ? 2u : 0u)
                    << (on ? "switched on" : "switched off");
                EXPECT_EQ(pane.caret_line(), 2);
                pane.set_caret_position(0);
            }
        }
    }
}

// Comment/Uncomment dropped everything after a NUL byte in the selected lines (a
// 1,008-byte file became 21 bytes), and Cut then Paste turned the NUL into a space.
// Every command that rewrites lines keeps every byte it does not mean to change, and
// a cut and paste inside the program gives the same bytes back: each pair of
// commands below gives back the text it started from.
TEST_F(EveryEditor, CommandsThatRewriteLinesKeepEveryByte)
{
    // A NUL inside a line, every byte from 0x80 to 0xFF, CR LF line ends.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b) high.append(static_cast<char>(b));
    const QByteArray fixture = QByteArray("\tzork A,1\r\nzork") + '\0' + QByteArray("Q end\r\n")
                               + "\t\t" + high + " zork\r\n\r\nlast " + '\0' + QByteArray("\r\n");
    ASSERT_EQ(fixture.count('\0'), 2);
    struct Command {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&)> run;
    };
    const Command commands[] = {
        {"Comment/Uncomment twice",
         [](auto& w, SourceEditor& p) {
             for (int i = 0; i < 2; ++i) {
                 p.selectAll();
                 command(w, editor::cmd::menucomment);
             }
         }},
        {"Cut and Paste in place",
         [](auto& w, SourceEditor& p) {
             // From inside line 1 over the NUL, the high bytes and three line ends.
             p.SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 165L);
             p.setFocus();
             command(w, editor::cmd::menucut);
             command(w, editor::cmd::menupaste);
         }},
        {"Cut and Paste in place by the keys",
         [](auto&, SourceEditor& p) {
             p.SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 165L);
             p.setFocus();
             QTest::keyClick(&p, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(&p, Qt::Key_V, Qt::ControlModifier);
         }},
        {"Drop of a copy at the end, then Undo",
         [](auto&, SourceEditor& p) {
             p.SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 165L);
             const QByteArray selected = p.editor_bytes().mid(3, 162);
             p.copy_selection();
             drop_on(p, QApplication::clipboard()->mimeData(), text_end(p));
             EXPECT_TRUE(p.editor_bytes().endsWith(selected))
                 << p.editor_bytes().toHex(' ').constData();
             p.undo_edit();
         }},
        {"Replace All zork by qqq, then qqq by zork",
         [this](auto& w, auto&) {
             dialogs.script_inputs({{QStringLiteral("zork")},
                                    {QStringLiteral("qqq")},
                                    {QStringLiteral("qqq")},
                                    {QStringLiteral("zork")}});
             dialogs.script_messages({Answer::ok, Answer::ok});
             command(w, editor::cmd::menureplace);
             command(w, editor::cmd::menureplace);
             EXPECT_EQ(dialogs.messages().back(), QStringLiteral("3 words replaced."));
         }},
    };
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        SourceEditor& pane = *w->source_pane();
        for (const Command& c : commands) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            open_file(*w, write(QStringLiteral("bytes") + e.extension, fixture));
            ASSERT_EQ(pane.editor_bytes(), fixture);
            dialogs.clear_shown();
            c.run(*w, pane);
            EXPECT_EQ(pane.editor_bytes().toHex(' ').toStdString(),
                      fixture.toHex(' ').toStdString());
            EXPECT_FALSE(w->modified());
        }
        // Format re-lays the lines once; a second time changes nothing, and the bytes
        // it does not lay out are all still there.
        SCOPED_TRACE(testing::Message() << e.name << ", Format twice");
        open_file(*w, write(QStringLiteral("bytes") + e.extension, fixture));
        command(*w, editor::cmd::menuformat);
        const QByteArray once = pane.editor_bytes();
        command(*w, editor::cmd::menuformat);
        EXPECT_EQ(pane.editor_bytes().toHex(' ').toStdString(), once.toHex(' ').toStdString());
        EXPECT_EQ(once.count('\0'), 2);
        EXPECT_TRUE(once.contains(high)) << once.toHex(' ').constData();
        EXPECT_EQ(once.count("\r\n"), fixture.count("\r\n"));
    }
}

// Cut and Paste of a line selected forwards (Shift+Down from its start) gave the
// next line when it read the same but for a NUL where the first had a blank: the
// copy was taken from the caret's line. The middle button's paste of the X primary
// selection stopped at a NUL. Lines ended by a bare LF came back ended by CR LF
// from Cut and Paste and a drag. Every way of moving text moves exactly the selected
// bytes: each row below gives back the text it started from. Another program's text
// holding a character the pane cannot hold became "?" without a word: it is refused,
// said as Find says it, and nothing changes.
TEST_F(EveryEditor, EveryWayOfMovingTextMovesExactlyTheSelectedBytes)
{
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b) high.append(static_cast<char>(b));
    struct Text {
        const char* what;
        const char* line_end;
        bool opened;   // read from a file; else put in the pane as the program puts text
    };
    // Opening makes a bare LF CR LF in the pane: such lines are put in.
    const Text texts[] = {{"CR LF lines", "\r\n", true}, {"LF lines", "\n", false}};
    QByteArray fixture;
    long l1 = 0;
    struct Selection {
        const char* what;
        long anchor, caret;
        bool rectangle;
    };
    const auto selections = [&] {
        return std::vector<Selection>{
            {"line 1 forwards, the caret on its twin", 0, l1, false},
            {"line 1 backwards", l1, 0, false},
            {"line 2 forwards", l1, 2 * l1, false},
            {"line 2 backwards", 2 * l1, l1, false},
            {"a rectangle over both twins", 4, l1 + 7, true},
        };
    };
    const auto select = [](SourceEditor& p, const Selection& s) {
        using B = QsciScintillaBase;
        if (!s.rectangle) {
            p.SendScintilla(B::SCI_SETSEL, static_cast<unsigned long>(s.anchor), s.caret);
            return;
        }
        p.SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, static_cast<unsigned long>(s.anchor));
        p.SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET, static_cast<unsigned long>(s.caret));
    };
    // What a move of the selection to the empty last line puts there.
    const auto moved = [](SourceEditor& from) { return selected_rows(from).join("\r\n"); };
    // Another program's text with a character outside Latin-1, and what is said of it.
    const QString foreign = QStringLiteral("\tdb 'costs 5 \u20AC'\n");
    const auto refused = [this](editor::SourceFileWindow& w) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.messages().isEmpty(); }, 2000));
        const editor::SourceFileKind& kind = w.form() == Form::assembler_editor
                                                 ? asmedit::assembler_source_kind
                                                 : basicedit::basic_source_kind;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(kind.foreign_paste_refusal)});
        EXPECT_EQ(dialogs.shown().back().style, platform::MsgStyle::error);
    };
    struct Movement {
        const char* what;
        std::function<void(editor::SourceFileWindow&, SourceEditor&, const Selection&)> run;
        bool refusal = false;   // the text is refused, with the message
    };
    const Movement movements[] = {
        {"Cut, then Paste",
         [](auto& w, auto&, auto&) {
             command(w, editor::cmd::menucut);
             command(w, editor::cmd::menupaste);
         }},
        {"Copy, then Paste over the selection",
         [](auto& w, auto&, auto&) {
             command(w, editor::cmd::menucopy);
             command(w, editor::cmd::menupaste);
         }},
        {"Shift+Delete, then Shift+Insert",
         [](auto&, SourceEditor& p, auto&) {
             QTest::keyClick(&p, Qt::Key_Delete, Qt::ShiftModifier);
             QTest::keyClick(&p, Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"Ctrl+Insert, then Shift+Insert over the selection",
         [](auto&, SourceEditor& p, auto&) {
             QTest::keyClick(&p, Qt::Key_Insert, Qt::ControlModifier);
             QTest::keyClick(&p, Qt::Key_Insert, Qt::ShiftModifier);
         }},
        // The offscreen platform has no primary selection: the pane's copy is what it
        // would offer there, and the middle button's paste is the function it calls.
        {"the middle button's paste on the empty last line, then Undo",
         [&](auto&, SourceEditor& p, auto&) {
             const QByteArray expected = fixture + moved(p);
             p.copy_selection();
             p.paste_at(point_of(p, text_end(p)), QApplication::clipboard()->mimeData());
             EXPECT_EQ(p.editor_bytes().toHex(' ').toStdString(),
                       expected.toHex(' ').toStdString());
             p.undo_edit();
         }},
        {"a drag within the pane to the empty last line, then Undo",
         [&](auto&, SourceEditor& p, const Selection& s) {
             const QByteArray expected = fixture + moved(p);
             const std::unique_ptr<QMimeData> dragged =
                 drag_from(p, std::min(s.anchor, s.caret) + 1);
             drop_on(p, dragged.get(), text_end(p));
             EXPECT_EQ(p.editor_bytes().toHex(' ').toStdString(),
                       expected.toHex(' ').toStdString());
             p.undo_edit();
         }},
        {"a drop from another editor on the empty last line, then Undo",
         [&](auto&, SourceEditor& p, const Selection& s) {
             SourceEditor other;
             other.resize(600, 300);
             other.show();
             other.set_editor_bytes(fixture);
             select(other, s);
             const QByteArray expected = fixture + moved(other);
             const std::unique_ptr<QMimeData> dragged =
                 drag_from(other, std::min(s.anchor, s.caret) + 1);
             drop_on(p, dragged.get(), text_end(p));
             EXPECT_EQ(p.editor_bytes().toHex(' ').toStdString(),
                       expected.toHex(' ').toStdString());
             p.undo_edit();
         }},
        {"Paste over the selection of another program's text beyond the set",
         [&](auto& w, auto&, auto&) {
             auto* mime = new QMimeData;
             mime->setText(foreign);
             QApplication::clipboard()->setMimeData(mime);
             command(w, editor::cmd::menupaste);
             refused(w);
         },
         true},
        {"a drop of another program's text beyond the set on the empty last line",
         [&](auto& w, SourceEditor& p, auto&) {
             QMimeData mime;
             mime.setText(foreign);
             drop_on(p, &mime, text_end(p));
             refused(w);
         },
         true},
    };
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        SourceEditor& pane = *w->source_pane();
        for (const Text& t : texts) {
            // A line and its NUL twin next to each other, then the empty last line.
            const QByteArray line = "\tdb a b " + high + t.line_end;
            QByteArray twin = line;
            twin[5] = '\0';
            fixture = line + twin;
            l1 = line.size();
            const QString path = write(QStringLiteral("twins") + e.extension, fixture);
            for (const Selection& s : selections())
                for (const Movement& m : movements) {
                    SCOPED_TRACE(testing::Message()
                                 << e.name << ", " << t.what << ", " << s.what << ", " << m.what);
                    open_file(*w, path);
                    if (!t.opened) {
                        pane.set_editor_bytes(fixture);
                        pane.mark_saved();
                    }
                    ASSERT_EQ(pane.editor_bytes(), fixture);
                    pane.setFocus();
                    select(pane, s);
                    if (s.rectangle) {
                        ASSERT_TRUE(moved(pane).contains('\0')) << "the rectangle holds no NUL";
                    }
                    dialogs.clear_shown();
                    m.run(*w, pane, s);
                    EXPECT_EQ(pane.editor_bytes().toHex(' ').toStdString(),
                              fixture.toHex(' ').toStdString());
                    EXPECT_FALSE(w->modified());
                    QCoreApplication::processEvents();
                    if (!m.refusal) {
                        EXPECT_TRUE(dialogs.messages().isEmpty());
                    }
                }
        }
    }
}

// A window holding a listing that Assemble writes anew read it and went back to line
// 1 at every run. It keeps its caret line and the first line in view where the new
// text still has them.
TEST_F(EveryEditor, AWindowReadingAReplacedFileKeepsItsPlace)
{
    const auto numbered = [](const char* word) {
        QByteArrayList lines;
        for (int l = 1; l <= 600; ++l)
            lines << "\t" + QByteArray(word) + " " + QByteArray::number(l);
        return lines.join("\r\n");
    };
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        SourceEditor& pane = *w->source_pane();
        const QString p = write(QStringLiteral("listing") + e.extension, numbered("nop"));
        open_file(*w, p);
        // As a command hands over the file it wrote there, held by its id.
        const auto take = [&] {
            const int fd = ::open(shell::byte_path(p).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const platform::HeldFile written = platform::HeldFile::of(fd);
            ::close(fd);
            w->take_replaced_file(platform::reach(shell::byte_path(p), platform::LastPart::keep),
                                  shell::byte_path(platform::name_of(p)), written, 0);
        };
        pane.goto_line(400);
        pane.setCursorPosition(399, 3);
        pane.setFirstVisibleLine(389);
        ASSERT_EQ(pane.first_visible_line(), 390);
        write(QStringLiteral("listing") + e.extension, numbered("halt"));
        take();
        EXPECT_EQ(pane.editor_bytes(), numbered("halt"));
        EXPECT_EQ(pane.caret_line(), 400);
        EXPECT_EQ(pane.first_visible_line(), 390);
        // A caret past the end of a line that became shorter stays on its line, at its
        // end (it went to the start of the next line).
        pane.setCursorPosition(399, 7);
        QByteArrayList short_lines;
        for (int l = 1; l <= 600; ++l) short_lines << "\tx";
        write(QStringLiteral("listing") + e.extension, short_lines.join("\r\n"));
        take();
        EXPECT_EQ(pane.caret_line(), 400);
        EXPECT_EQ(pane.caret_position(),
                  pane.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 399UL));
        // A shorter text: the place stays only as far as the text reaches.
        write(QStringLiteral("listing") + e.extension, "\tnop");
        take();
        EXPECT_EQ(pane.caret_line(), 1);
        EXPECT_EQ(pane.first_visible_line(), 1);
        // Shorter than the caret line, longer than a screen: the caret went to line 1
        // out of sight while the view showed the end, and typing landed there. It goes
        // to the end of the text, in view, and typing lands there.
        write(QStringLiteral("listing") + e.extension, numbered("ret"));
        take();
        pane.setCursorPosition(499, 2);
        pane.setFirstVisibleLine(489);
        QByteArrayList fewer;
        for (int l = 1; l <= 300; ++l) fewer << "\tret " + QByteArray::number(l);
        write(QStringLiteral("listing") + e.extension, fewer.join("\r\n"));
        take();
        EXPECT_EQ(pane.caret_line(), 300);
        EXPECT_EQ(pane.caret_position(), pane.editor_bytes().size());
        EXPECT_GE(300, pane.first_visible_line());
        EXPECT_LT(300, pane.first_visible_line() + pane.lines_on_screen());
        pane.setFocus();
        QTest::keyClicks(&pane, "x");
        EXPECT_TRUE(pane.editor_bytes().endsWith("\tret 300x"));
    }
}

// Help Topics promised that the copy a crash left is the last to be written over; with
// one copy it is the first. The Auto Save command says so where the number is asked.
TEST_F(EveryEditor, TheAutoSaveQuestionSaysWhatOneCopyMeansForACrashsCopy)
{
    for (const EditorCase& e : every_editor) {
        if (e.form == Form::basic_editor_2) continue;   // it has no autosave
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        command(*w, editor::cmd::menuautosave);   // off
        dialogs.clear_shown();
        dialogs.script_inputs({{QStringLiteral("10")}, {QStringLiteral("1")}});
        command(*w, editor::cmd::menuautosave);   // on: the interval, then the copies
        ASSERT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.shown()[1].text,
                  QStringLiteral("Define Auto Save number of copies [1-10].\r\nWith 1 copy, the "
                                 "first copy the next run writes with edits replaces the copy "
                                 "left by a crash."));
    }
}

// The kinds of marks, with the items that set one on the caret's line and switch
// the kind on and off.
struct MarkKindCase {
    const char* what;
    const char* toggle;
    const char* enable;
    SourceEditor::Marker marker;
    const char* marks_line;   // a file's marks line holding line 2 of this kind
};
const MarkKindCase mark_kinds[] = {
    {"bookmarks", editor::cmd::menutogglebookmark, editor::cmd::menuenablebookmarks,
     SourceEditor::bookmark, "'quillmarn_bookmarks_and_breakpoints_info:1,2|"},
    {"breakpoints", editor::cmd::menutogglebreakpoint, editor::cmd::menuenablebreakpoints,
     SourceEditor::breakpoint, "'quillmarn_bookmarks_and_breakpoints_info:|1,2"},
};

// Runs `check` in every editor window with marks, once for each kind, with the marks
// saved in the file.
void for_each_mark_kind(EveryEditor& t,
                        const std::function<void(const EditorCase&, editor::SourceFileWindow&,
                                                 const MarkKindCase&)>& check)
{
    for (const EditorCase& e : every_editor) {
        if (!e.marks) continue;
        editor::SourceFileWindow* w = t.open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const MarkKindCase& k : mark_kinds) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << k.what);
            ASSERT_TRUE(w->action(editor::cmd::menusavemarks)->isChecked());
            check(e, *w, k);
        }
    }
}

// With "Save Bookmarks And Breakpoints" off, a mark set and saved was counted as saved
// although the file held none: switched on again, the window was not modified, closing
// asked nothing and the mark was gone at the next opening. "Modified" measures the
// marks against what the file holds.
TEST_F(EveryEditor, MarksTheFileDoesNotHoldAreUnsaved)
{
    for_each_mark_kind(
        *this, [this](const EditorCase& e, editor::SourceFileWindow& w, const MarkKindCase& k) {
            command(w, editor::cmd::menusavemarks);   // off
            const QString p = write(QStringLiteral("unsaved") + e.extension, "a\r\nb");
            open_file(w, p);
            w.source_pane()->goto_line(2);
            command(w, k.toggle);
            EXPECT_FALSE(w.modified()) << "the marks are kept nowhere";
            command(w, editor::cmd::menusave);
            ASSERT_EQ(read(p), "a\r\nb");
            command(w, editor::cmd::menusavemarks);   // on
            EXPECT_TRUE(w.modified()) << "the file holds no mark";
            dialogs.clear_shown();
            dialogs.script_messages({Answer::cancel});
            w.close();
            EXPECT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(w.isVisible());
            command(w, editor::cmd::menusave);
            EXPECT_EQ(read(p), QByteArray("a\r\nb\r\n") + k.marks_line);
            EXPECT_FALSE(w.modified());
        });
}

// A kind of marks switched off and on again: the marks the file held were gone from
// the pane, the option alone made the window modified, and the next Save wrote the
// marks line without them. Switched on again, the file's marks come back onto the
// pane and nothing is unsaved.
TEST_F(EveryEditor, AMarkKindSwitchedOffAndOnAgainShowsTheFilesMarks)
{
    for_each_mark_kind(
        *this, [this](const EditorCase& e, editor::SourceFileWindow& w, const MarkKindCase& k) {
            const QString p = write(QStringLiteral("kinds") + e.extension, "a\r\nb");
            open_file(w, p);
            w.source_pane()->goto_line(2);
            command(w, k.toggle);
            command(w, editor::cmd::menusave);
            const QByteArray saved = QByteArray("a\r\nb\r\n") + k.marks_line;
            ASSERT_EQ(read(p), saved);
            command(w, k.enable);   // off: the pane shows none, the file keeps it
            EXPECT_TRUE(w.source_pane()->marker_lines(k.marker).empty());
            EXPECT_FALSE(w.modified());
            command(w, k.enable);   // on again
            EXPECT_EQ(w.source_pane()->marker_lines(k.marker), std::vector<int>{2});
            EXPECT_FALSE(w.modified());
            command(w, editor::cmd::menusave);
            EXPECT_EQ(read(p), saved);
        });
}

// The source explorer's Insert Keyword put a name in up to its first NUL: a name is
// put in as the source holds it, every byte.
TEST_F(EveryEditor, InsertKeywordPutsInTheNameAsTheSourceHoldsIt)
{
    auto* w = dynamic_cast<basicedit::BasicCompilerWindow*>(open_editor(Form::basic_editor));
    ASSERT_NE(w, nullptr);
    const QByteArray name = QByteArray("n") + '\0' + "\xE9q";
    open_file(*w, write(QStringLiteral("names.bas"), "Dim " + name + " As Integer\r\n"));
    SourceEditor& pane = *w->source_pane();
    w->explorer_grid()->setCurrentCell(1, 0);   // row 0 is the heading
    pane.set_caret_position(SourceEditor::caret_end);
    w->findChild<QAction*>(QString::fromLatin1(basicedit::cmd::menuinsertkeyword))->trigger();
    EXPECT_EQ(pane.editor_bytes().toHex(' ').toStdString(),
              ("Dim " + name + " As Integer\r\n" + name).toHex(' ').toStdString());
}

}   // namespace
