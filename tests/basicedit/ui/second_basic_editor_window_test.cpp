// The second BASIC editor offscreen: its own folder, files without marks, the
// included file a compilation failed in, Definition.
#include "basic_window_test_support.h"
#include "basicedit/basicedit_command_ids.h"

namespace {

using testing::ElementsAre;

// Extends the window fixture so that every test starts with the second editor already opened
// through the compiler window's command.
struct SecondEditorFixture : BasicWindowFixture {
    SecondEditorFixture()
    {
        // The second editor is loaded only through the compiler window's command; each test relies
        // on this having happened.
        trigger(basicedit::cmd::menuanothereditor);
        EXPECT_TRUE(w2->is_loaded());
    }
    platform::SourceEditor& editor2() { return *w2->editor(); }
};

TEST_F(SecondEditorFixture, ColoursWithTheCompilerWindowsKeywordsAndKeepsItsOwnFolder)
{
    // Equal counts follow from building w2 with w->keywords().
    EXPECT_EQ(editor2().keyword_count(), source().keyword_count());
    EXPECT_EQ(w2->windowTitle(), QStringLiteral("BASIC Compiler - UNTITLED"));
    const QString other = dir.path() + QStringLiteral("/inc/");
    write_file(other + QStringLiteral("lib.bas"), "x = 1\r\n");
    dialogs.script_files({{other + QStringLiteral("lib.bas"), 1}});
    trigger(*w2, basicedit::cmd::menuopen);
    // Opening a file from inc/ stores that folder under the second editor's own setting.
    EXPECT_EQ(store.get_setting("Last Path 2", ""), shell::byte_path(other));
    EXPECT_EQ(options.last_path, folder);   // the compiler window's folder is not moved
    EXPECT_EQ(store.get_setting("Auto Start Bas File", "x"), "");
}

TEST_F(SecondEditorFixture, NeverWritesAMarkerLine)
{
    editor2().set_editor_bytes("a = 1\r\nb = 2\r\n");
    // A bookmark is set, yet the saved file further on holds only the two text lines.
    editor2().toggle_bookmark(1);
    // The name is given as two.BAS; both the saved file and the title use two.bas.
    dialogs.script_files({{folder + QStringLiteral("two.BAS"), 1}});
    trigger(*w2, basicedit::cmd::menusaveas);
    EXPECT_EQ(read(QStringLiteral("two.bas")), "a = 1\r\nb = 2\r\n");
    EXPECT_EQ(w2->windowTitle(), QStringLiteral("BASIC Compiler - two.bas"));
    // A marker line in a file is plain text here, kept as it is.
    const QByteArray marked = "c = 3\r\n'quillmarn_bookmarks_and_breakpoints_info:1|";
    write(QStringLiteral("marked.bas"), marked);
    open(*w2, folder + QStringLiteral("marked.bas"));
    // Open leaves the marker line in the editor text as it is, and Save writes the same bytes
    // back.
    EXPECT_EQ(editor2().editor_bytes(), marked);
    trigger(*w2, basicedit::cmd::menusave);
    EXPECT_EQ(read(QStringLiteral("marked.bas")), marked);
}

TEST_F(SecondEditorFixture, ShowsAnIncludedFileWithItsErrorLine)
{
    // Written with bare LF endings; the editor shows them as CRLF.
    write(QStringLiteral("inc.bas"), "a = 1\nb = \nc = 3\n");
    w2->show_include_file(folder + QStringLiteral("inc.bas"), 2);
    EXPECT_EQ(editor2().editor_bytes(), QByteArray("a = 1\r\nb = \r\nc = 3\r\n"));
    EXPECT_THAT(editor2().marker_lines(platform::SourceEditor::error_line), ElementsAre(2));
    EXPECT_EQ(editor2().caret_line(), 2);
    // Unsaved text is asked about first; Cancel keeps it.
    editor2().set_editor_bytes("mine\r\n");
    dialogs.script_messages({platform::Answer::cancel});
    w2->show_include_file(folder + QStringLiteral("inc.bas"), 0);
    EXPECT_EQ(editor2().editor_bytes(), QByteArray("mine\r\n"));
    dialogs.script_messages({platform::Answer::no});
    w2->show_include_file(folder + QStringLiteral("inc.bas"), 0);
    EXPECT_EQ(editor2().editor_bytes(), QByteArray("a = 1\r\nb = \r\nc = 3\r\n"));
    EXPECT_TRUE(editor2().marker_lines(platform::SourceEditor::error_line).empty());
}

TEST_F(SecondEditorFixture, DefinitionSearchesLabelSymbolConstAndDim)
{
    editor2().set_editor_bytes("x = total\r\nDim total As Integer\r\nend\r\n");
    // Offset 5 lies inside "total", which spans offsets 4 to 8 of "x = total".
    editor2().set_caret_position(5);   // inside "total"
    trigger(*w2, basicedit::cmd::menudefinition);
    EXPECT_EQ(editor2().selected_text(), QStringLiteral("Dim total"));
}

// Ctrl+D is Definition's key: the editor's own binding (duplicate the line) gave way.
TEST_F(SecondEditorFixture, CtrlDRunsDefinition)
{
    const QByteArray text = "x = total\r\nDim total As Integer\r\nend\r\n";
    editor2().set_editor_bytes(text);
    editor2().set_caret_position(5);
    // The window has to be active and the editor focused for the key press to reach the shortcut.
    w2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w2.get()));
    editor2().setFocus();
    QTest::keyClick(&editor2(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(editor2().selected_text(), QStringLiteral("Dim total"));
    // The text is unchanged, so no line was duplicated.
    EXPECT_EQ(editor2().editor_bytes(), text);
}

TEST_F(SecondEditorFixture, ClosingTheCompilerWindowClosesThisOneAfterItsQuestion)
{
    editor2().set_editor_bytes("mine\r\n");
    dialogs.script_messages({platform::Answer::cancel});
    // The second editor's question is answered Cancel, so close fails and both windows stay
    // loaded.
    EXPECT_FALSE(w->close());   // the second editor's Cancel keeps both
    EXPECT_TRUE(w->is_loaded());
    EXPECT_TRUE(w2->is_loaded());
    dialogs.script_messages({platform::Answer::no});
    // With No, the second editor drops its text and closes along with the compiler window.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w2->is_loaded());
}

}   // namespace
