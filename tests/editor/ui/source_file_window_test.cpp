/*
 * Drives a SourceFileWindow through a small TestWindow subclass that has a kind of its own, with
 * scripted dialogs and a temporary source folder. The tests check Save As naming, when a file
 * counts as having no name, the question over unsaved edits before New, the message of a failed
 * save, refused file commands and the comment command. TestWindow records the path of each
 * file_changed call and can refuse every file command through before_file_command. The fixture's
 * write and read put bytes into its folder, or fetch them from it, by name.
 */
#include "editor/source_file_window.h"
#include "editor/editor_command_ids.h"

#include "platform/source_editor_widget.h"
#include "tests/editor/null_editor_shell.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QDir>
#include <QFile>

namespace {

using platform::Answer;
using Kind = platform::ScriptedDialogService::Shown::Kind;

// A kind unlike both editors', so a text taken from one of them shows.
constexpr editor::SourceFileKind plain_kind(bool untitled_by_name)
{
    // The '#' marker and the ".src" extension are what the comment and Save As tests look for.
    return {.caption_prefix = "Test - ",
            .extension = ".src",
            .comment_marker = '#',
            .file_filter = "Sources (*.src)",
            .open_title = "Open Test Source",
            .save_title = "Save Test Source As",
            .modified_question = "Test source has been modified.",
            .foreign_text_refusal = "Latin-1 only.",
            .foreign_paste_refusal = "Latin-1 pastes only.",
            .empty_text = "Empty.",
            .untitled_by_name = untitled_by_name,
            .autosave = {"T Auto Save", "T Auto Save Interval", "T Auto Save Copies"},
            .focus_mousemove_key = "T Focus",
            .focus_mousemove_item = "menutfocus",
            .marks = {"T Bookmarks", "T Breakpoints", "T Save Marks"},
            .help_panel = {"T Help", "T Help Mode"},
            .marks_info = {},
            .navigation_quote = {},
            .run_guards = {}};
}
// These two kinds differ only in untitled_by_name, so the untitled test can compare them row by
// row.
constexpr editor::SourceFileKind named_kind = plain_kind(false);
constexpr editor::SourceFileKind untitled_named_kind = plain_kind(true);

// The smallest editor: the shared menus, and a record of the hooks it was given.
class TestWindow : public editor::SourceFileWindow {
public:
    // Every window gets the same NullEditorShell, so no run, menu or memory call does anything.
    TestWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
               const editor::SourceFileKind& kind)
        : SourceFileWindow(ctx, windows, shell::Form::basic_editor_2, kind, no_shell(), nullptr)
    {
        build_file_menu(QStringLiteral("&Print"));
        QMenu* edit = m_named.add_menu(editor::cmd::menu2, QStringLiteral("&Edit"));
        add_edit_commands(edit);
        add_comment_command(edit);
    }
    // When set, before_file_command returns false and every file command stops before it asks or
    // changes anything.
    bool refuse = false;
    // The path at each file_changed call, in order.
    QStringList changes;

    static editor::EditorShell& no_shell()
    {
        // A function-local static, built once and shared by every test window.
        static NullEditorShell shell;
        return shell;
    }

protected:
    bool before_file_command() override { return !refuse; }
    void file_changed() override { changes << file_path(); }
};

// ctx, windows, dialogs, options and dir come from TestContext<>.
struct SourceFileWindowTest : testing::Test, TestContext<> {
    QString folder = dir.path() + QStringLiteral("/src/");
    SourceFileWindowTest()
    {
        // The path ends with a slash, so write and read only append a name to it.
        QDir().mkpath(folder);
        options.last_path = folder;
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << (folder + name).toStdString();
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(folder + name);
        // A missing file reads as a marked text holding its path, so a failed comparison shows
        // which file was absent.
        if (!f.open(QIODevice::ReadOnly)) return "<missing " + (folder + name).toUtf8() + ">";
        return f.readAll();
    }
};

TEST_F(SourceFileWindowTest, SaveAsGivesTheKindsExtensionAndNamesTheWindow)
{
    TestWindow w(ctx, windows, named_kind);
    w.source_pane()->setText(QStringLiteral("x\r\n"));
    // The dialog is scripted to answer "prog.SRC", but the file written is "prog.src": the kind's
    // extension replaces one that matches it in another case.
    dialogs.script_files({{folder + QStringLiteral("prog.SRC"), 1}});
    ASSERT_TRUE(w.save_source_as());
    EXPECT_EQ(read(QStringLiteral("prog.src")), "x\r\n");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test - prog.src"));
    // file_changed ran once, with the new path.
    EXPECT_EQ(w.changes, QStringList{folder + QStringLiteral("prog.src")});
    EXPECT_FALSE(w.source_pane()->modified());
    EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Save Test Source As"));
}

TEST_F(SourceFileWindowTest, AFileNamedUntitledIsNoneOnlyForAKindThatSaysSo)
{
    // Save of a file that counts as none asks for a name first.
    struct Case {
        const editor::SourceFileKind* kind;
        bool asks_for_a_name;
    };
    // With untitled_by_name set, a file named MYUNTITLED counts as having no name, so Save asks
    // for one; without it, the file is written over in place.
    for (const Case& c : {Case{&named_kind, false}, Case{&untitled_named_kind, true}}) {
        SCOPED_TRACE(c.kind->untitled_by_name);
        dialogs.clear_shown();
        write(QStringLiteral("MYUNTITLED"), "old\r\n");
        TestWindow w(ctx, windows, *c.kind);
        dialogs.script_files({{folder + QStringLiteral("MYUNTITLED"), 1}});
        w.open_source();
        w.source_pane()->setText(QStringLiteral("new\r\n"));
        w.save_source();   // a Save As, if asked, is cancelled
        // Only the last dialog tells whether Save asked, since the open's dialog came before it.
        const bool asked = dialogs.shown().back().kind == Kind::save_file;
        EXPECT_EQ(asked, c.asks_for_a_name);
        // A cancelled Save As leaves the old bytes on disk.
        EXPECT_EQ(read(QStringLiteral("MYUNTITLED")), asked ? "old\r\n" : "new\r\n");
    }
}

TEST_F(SourceFileWindowTest, TheQuestionOverUnsavedEditsKeepsThemUnlessAnsweredNoOrSaved)
{
    struct Case {
        std::optional<Answer> answer;   // none: Escape
        bool emptied;
        const char* on_disk;
    };
    // Cancel and Escape keep the edits; No drops them unsaved and empties the window; Yes saves
    // the edits first, then empties it.
    const Case cases[] = {
        {Answer::cancel, false, "old\r\n"},
        {std::nullopt, false, "old\r\n"},
        {Answer::no, true, "old\r\n"},
        {Answer::yes, true, "edited\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on_disk);
        write(QStringLiteral("a.src"), "old\r\n");
        TestWindow w(ctx, windows, named_kind);
        dialogs.script_files({{folder + QStringLiteral("a.src"), 1}});
        w.open_source();
        w.source_pane()->setText(QStringLiteral("edited\r\n"));
        if (c.answer) dialogs.script_messages({*c.answer});
        else dialogs.script_escape();
        w.new_source();
        EXPECT_EQ(w.source_pane()->is_empty(), c.emptied);
        EXPECT_EQ(w.untitled(), c.emptied);
        EXPECT_EQ(read(QStringLiteral("a.src")), c.on_disk);
        // Every answer follows the same message: the kind's modified_question, a blank line, then
        // "Test: " and the file's native path.
        EXPECT_EQ(dialogs.messages().back(),
                  QStringLiteral("Test source has been modified.\r\n\r\nTest: ")
                      + QDir::toNativeSeparators(folder + QStringLiteral("a.src")));
    }
}

// A failed save said only "Can not write the file ..."; the reason (here a full
// disk) comes on a line of its own, and the file and the edits stay as they were.
TEST_F(SourceFileWindowTest, AFailedSaveGivesTheReasonOnItsOwnLine)
{
    TestWindow w(ctx, windows, named_kind);
    write(QStringLiteral("full.src"), "old\r\n");
    dialogs.script_files({{folder + QStringLiteral("full.src"), 1}});
    w.open_source();
    // The text is far past the size limit set below, so the write must fail.
    w.source_pane()->setText(QString(4096, QLatin1Char('x')));
    // Dialogs shown so far are cleared, so the failure's message is the first one shown.
    dialogs.clear_shown();
    dialogs.script_messages({Answer::ok});
    bool saved = true;
    {
        // The limit lasts only for this block, so the check of the file's bytes afterwards runs
        // without it.
        const corvantis_test::FileSizeLimit limit(16);
        saved = w.save_source();
    }
    EXPECT_FALSE(saved);
    const QString file = QDir::toNativeSeparators(folder + QStringLiteral("full.src"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The old first line, then the path with the system's reason, then a blank line and the "Test:
    // " line with the path.
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Can not write the file ") + file
                                         + QStringLiteral(".\r\n") + file
                                         + QStringLiteral(": File too large\r\n\r\nTest: ") + file);
    EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::error);
    EXPECT_EQ(read(QStringLiteral("full.src")), "old\r\n");
    // The window keeps its edits as unsaved.
    EXPECT_TRUE(w.modified());
}

TEST_F(SourceFileWindowTest, ARefusedFileCommandAsksNothingAndChangesNothing)
{
    TestWindow w(ctx, windows, named_kind);
    w.source_pane()->setText(QStringLiteral("kept\r\n"));
    w.refuse = true;
    // With refuse set, New, Open, Save and Save As each stop at before_file_command: no dialog
    // shows, the text stays and file_changed never runs.
    w.new_source();
    w.open_source();
    EXPECT_FALSE(w.save_source());
    EXPECT_FALSE(w.save_source_as());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w.source_pane()->editor_text(), QStringLiteral("kept\r\n"));
    EXPECT_TRUE(w.changes.isEmpty());
}

TEST_F(SourceFileWindowTest, CommentUsesTheKindsMarker)
{
    TestWindow w(ctx, windows, named_kind);
    w.source_pane()->setText(QStringLiteral("\ta\r\nb"));
    w.source_pane()->selectAll();
    // Every line is selected, so both are toggled: the first keeps its tab ahead of '#', and the
    // second, with no tab, takes '#' at its start.
    w.comment_uncomment();
    EXPECT_EQ(w.source_pane()->editor_text(), QStringLiteral("\t#a\r\n#b"));
}

}   // namespace
