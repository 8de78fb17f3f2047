#include "tests/app/every_window.h"

#include "asmedit/asmedit_command_ids.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basicedit_command_ids.h"
#include "editor/editor_command_ids.h"
#include "editor/source_file_window.h"
#include "platform/source_editor_widget.h"
#include "shell/command_ids.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::Answer;
using platform::SourceEditor;
using shell::Form;

// Every editor window of the program, each opened as the user opens it.
struct EditorCase {
    const char* name;
    Form form;
    const char* extension;
    bool marks;   // has bookmarks (and saves them with the file by default)
};
constexpr EditorCase every_editor[] = {
    {"assembler editor", Form::assembler_editor, ".asm", true},
    {"BASIC compiler window", Form::basic_editor, ".bas", true},
    {"second BASIC editor", Form::basic_editor_2, ".bas", false},
};

struct EveryEditor : EveryWindow {
    QString folder = path(QStringLiteral("src/"));

    EveryEditor()
    {
        QDir().mkpath(folder);
        options.last_path = folder;
        window->load();
    }
    editor::SourceFileWindow* open_editor(Form form)
    {
        const auto main_item = [this](const char* name) {
            window->action(QString::fromLatin1(name))->trigger();
        };
        if (form == Form::assembler_editor) main_item(shell::cmd::menuassembler);
        if (form == Form::basic_editor || form == Form::basic_editor_2)
            main_item(shell::cmd::menucompiler);
        if (form == Form::basic_editor_2)
            editor_at(Form::basic_editor)->action(basicedit::cmd::menuanothereditor)->trigger();
        editor::SourceFileWindow* w = editor_at(form);
        EXPECT_NE(w, nullptr);
        return w;
    }
    editor::SourceFileWindow* editor_at(Form form) const
    {
        return dynamic_cast<editor::SourceFileWindow*>(windows.window(form));
    }
    static void command(editor::SourceFileWindow& w, const char* name)
    {
        QAction* a = w.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = folder + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
        f.write(bytes);
        return p;
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) return "<missing " + p.toUtf8() + ">";
        return f.readAll();
    }
    // Opens `p`, dropping what the window held.
    void open_file(editor::SourceFileWindow& w, const QString& p)
    {
        if (w.modified()) dialogs.script_messages({Answer::no});
        dialogs.script_files({{p, 1}});
        command(w, editor::cmd::menuopen);
        ASSERT_EQ(w.file_path(), p);
    }
};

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
        for (bool after_save : {false, true})
            for (const Command& c : commands) {
                SCOPED_TRACE(testing::Message() << e.name << ", " << c.what
                                                << (after_save ? ", after a save" : ", fresh"));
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
                EXPECT_EQ(w->modified(), pane.editor_bytes() != saved_text) << "after the command";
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

// Two windows on one file: the later Save of the older text silently overwrote the
// newer. Before Save writes its file a window checks the file is what it last read
// or wrote and asks; No and Cancel leave the file and keep the text.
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
                EXPECT_EQ(dialogs.messages()[0],
                          QDir::toNativeSeparators(p)
                              + QStringLiteral(" has been changed outside this window since it "
                                               "was opened. Save over it?"));
                EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
            } else {
                EXPECT_TRUE(dialogs.messages().isEmpty());
            }
            EXPECT_EQ(read(p).startsWith("mine "), c.written);
            if (!c.written) EXPECT_EQ(read(p), other);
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
    const char* names[] = {"Assembler", "BASIC Compiler", "Second BASIC Editor"};
    for (std::size_t i = 0; i < std::size(every_editor); ++i) {
        const EditorCase& e = every_editor[i];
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
            QStringLiteral("\r\n\r\n") + QString::fromLatin1(names[i]) + QStringLiteral(": ")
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

}   // namespace
