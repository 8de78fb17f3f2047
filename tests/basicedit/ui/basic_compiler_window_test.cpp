// The BASIC compiler window offscreen: files, autosave, edit commands, layout.
#include "basic_window_test_support.h"
#include "basicedit/basicedit_command_ids.h"

#include "editor/source_file_window_settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/wait.h"

#include <QMenu>
#include <QLabel>
#include <QTableWidget>

namespace {

using testing::ElementsAre;

QByteArray every_byte_text()
{
    QByteArray t("Dim a As Integer\r\n' ");
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') t.append(static_cast<char>(b));
    t.append("\r\na = 1\r\n");
    return t;
}

// The marks line written after the source when bookmarks and breakpoints are saved. Tests look for
// it only past the source bytes, because the every-byte comment could hold almost any text.
const QByteArray marks_prefix = "'quillmarn_bookmarks_and_breakpoints_info:";

// Checks an untitled window: its title and four menus, a filled BASIC keyword list, compile items
// that stay disabled until commands are bound, and a stored warnings option outside 0 and 1 that
// is read but left unchecked.
TEST_F(BasicWindowFixture, OpensUntitledWithItsMenusAndColouredKeywords)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("BASIC Compiler - UNTITLED"));
    EXPECT_TRUE(windows.window(shell::Form::basic_editor));
    for (const char* m : {basicedit::cmd::menu1, basicedit::cmd::menu2, basicedit::cmd::menu3,
                          basicedit::cmd::menu4})
        EXPECT_NE(w->menu(QString::fromLatin1(m)), nullptr) << m;
    // More than 50 keywords shows the colouring list was really filled, not left empty or near
    // empty.
    EXPECT_GT(source().keyword_count(), 50);
    EXPECT_EQ(source().syntax_language(), platform::SyntaxLanguage::basic);
    // The compile part's items wait disabled until it is bound.
    EXPECT_FALSE(w->action(basicedit::cmd::menucompile)->isEnabled());
    FakeBasicWindow compile_window;
    basicedit::BasicCompileCommands commands(ctx, compile_window, shell);
    int compiled = 0;
    // Counts each finished signal, so exactly one compile run per trigger is checked, not merely
    // that the signal ran.
    QObject::connect(&commands, &basicedit::BasicCompileCommands::finished,
                     [&compiled] { ++compiled; });
    w->bind(commands);
    trigger(basicedit::cmd::menucompile);
    EXPECT_EQ(compiled, 1);
    // A stored option other than 0 and 1 leaves its item unchecked.
    EXPECT_TRUE(w->action(basicedit::cmd::menushowwarnings)->isChecked());
    // Stored after the window has read its options, so the close and reopen are what make it read
    // 2. The raw 2 is kept in stored[0], while show_warnings and the menu check both come out
    // false.
    store.save_setting_long("Show Warnings", 2);
    w->close();
    w->open_window();
    EXPECT_FALSE(w->action(basicedit::cmd::menushowwarnings)->isChecked());
    EXPECT_EQ(w->compiler_options().stored[0], 2);
    EXPECT_FALSE(w->compiler_options().show_warnings);
}

TEST_F(BasicWindowFixture, FileRoundTripWithMarksOnAndOff)
{
    source().set_editor_bytes(every_byte_text());
    source().toggle_bookmark(1);
    source().toggle_breakpoint(3);
    // The scripted file dialog answers the next Save As with prog.bas in the test folder.
    dialogs.script_files({{folder + QStringLiteral("prog.bas"), 1}});
    trigger(basicedit::cmd::menusaveas);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("BASIC Compiler - prog.bas"));
    EXPECT_EQ(w->file_path(), folder + QStringLiteral("prog.bas"));
    // The auto-start setting holds the folder as a byte path, with the file name after it.
    EXPECT_EQ(store.get_setting("Auto Start Bas File", ""), shell::byte_path(folder) + "prog.bas");
    EXPECT_THAT(dialogs.popups(),
                ElementsAre(QStringLiteral("File ") + folder + QStringLiteral("prog.bas saved.")));
    const QByteArray file = read(QStringLiteral("prog.bas"));
    // Only a prefix is compared, because the marks line follows the source bytes in the file.
    ASSERT_TRUE(file.startsWith(every_byte_text())) << file.left(80).toStdString();
    EXPECT_TRUE(file.mid(every_byte_text().size()).contains(marks_prefix));
    EXPECT_FALSE(source().modified());

    trigger(basicedit::cmd::menunew);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("BASIC Compiler - UNTITLED"));
    // The default "x" would come back for a missing key, so an empty result shows the key was set
    // to empty.
    EXPECT_EQ(store.get_setting("Auto Start Bas File", "x"), "");
    EXPECT_TRUE(source().is_empty());
    EXPECT_TRUE(source().marker_lines(platform::SourceEditor::bookmark).empty());

    open(QStringLiteral("prog.bas"));
    EXPECT_EQ(source().editor_bytes(), every_byte_text());
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::bookmark), ElementsAre(1));
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::breakpoint), ElementsAre(3));

    // Without marks in the file the marker line is text, and a save writes it back as it was.
    store.save_setting_long("Compiler Save Bookmarks And Breakpoints", 0);
    w->close();
    w->open_window();   // the auto-start load reopens the file
    EXPECT_EQ(source().editor_bytes(), file);
    dialogs.clear_shown();
    trigger(basicedit::cmd::menusave);
    EXPECT_EQ(read(QStringLiteral("prog.bas")), file);
    EXPECT_TRUE(dialogs.shown().empty());   // Save says nothing
}

// Bare LF line ends are read as CRLF. If the auto-start file has gone when the window opens again,
// the window falls back to UNTITLED and clears the setting.
TEST_F(BasicWindowFixture, OpenTurnsBareLineFeedsIntoCrLfAndAutoStartForgetsAGoneFile)
{
    write(QStringLiteral("unix.bas"), "a = 1\nb = 2\n");
    open(QStringLiteral("unix.bas"));
    EXPECT_EQ(source().editor_bytes(), QByteArray("a = 1\r\nb = 2\r\n"));
    w->close();
    QFile::remove(folder + QStringLiteral("unix.bas"));
    w->open_window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("BASIC Compiler - UNTITLED"));
    EXPECT_EQ(store.get_setting("Auto Start Bas File", "x"), "");
}

// An extension of .bas in any letter case is written as lower-case .bas, and any other name gets
// .bas added. So "test.txt" becomes "test.txt.bas" and "Mixed.bAs" becomes "Mixed.bas".
TEST_F(BasicWindowFixture, SaveAsNames)
{
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case& c : {Case{"test.BAS", "test.bas"}, Case{"test.txt", "test.txt.bas"},
                          Case{"test", "test.bas"}, Case{"Mixed.bAs", "Mixed.bas"}}) {
        SCOPED_TRACE(c.chosen);
        source().set_editor_bytes("a = 1\r\n");
        dialogs.script_files({{folder + QString::fromLatin1(c.chosen), 1}});
        // The overwrite question is asked only for an existing file. Here that is the "test" case,
        // which finds the test.bas written by the first case, so a Yes is scripted just then.
        if (QFile::exists(folder + QString::fromLatin1(c.written)))
            dialogs.script_messages({platform::Answer::yes});   // overwrite it
        trigger(basicedit::cmd::menusaveas);
        EXPECT_TRUE(read(QString::fromLatin1(c.written)).startsWith("a = 1\r\n"));
        EXPECT_EQ(w->file_name(), QString::fromLatin1(c.written));
    }
    // No to the overwrite question writes nothing; the chosen folder is still remembered.
    const QString other = dir.path() + QStringLiteral("/other/");
    write_file(other + QStringLiteral("keep.bas"), "old");
    source().set_editor_bytes("new\r\n");
    dialogs.script_files({{other + QStringLiteral("keep.bas"), 1}});
    dialogs.script_messages({platform::Answer::no});
    trigger(basicedit::cmd::menusaveas);
    EXPECT_EQ(read_file(other + QStringLiteral("keep.bas")), "old");
    EXPECT_EQ(options.last_path, other);
    EXPECT_TRUE(source().modified());
}

// Both windows have a file called main.bas, in folders a and b. Before each save, the shared
// last_path and the "Last Path 2" setting point at the other window's folder, so each save must
// use its own window's file path.
TEST_F(BasicWindowFixture, EachWindowSavesIntoItsOwnFilesFolder)
{
    // Two folders, one name: the shared starting folder moves, the files stay apart.
    const QString a = dir.path() + QStringLiteral("/a/"), b = dir.path() + QStringLiteral("/b/");
    write_file(a + QStringLiteral("main.bas"), "a = 1\r\n");
    write_file(b + QStringLiteral("main.bas"), "b = 2\r\n");
    open(*w, a + QStringLiteral("main.bas"));
    // Opens the second editor window, w2, used below.
    trigger(basicedit::cmd::menuanothereditor);
    ASSERT_TRUE(w2->is_loaded());
    open(*w2, b + QStringLiteral("main.bas"));
    options.last_path = b;   // another window's file dialog chose b
    source().set_editor_bytes("a = 10\r\n");
    trigger(basicedit::cmd::menusave);
    w2->editor()->set_editor_bytes("b = 20\r\n");
    options.last_path = a;
    store.save_setting("Last Path 2", shell::byte_path(a));
    trigger(*w2, basicedit::cmd::menusave);
    EXPECT_TRUE(read_file(a + QStringLiteral("main.bas")).startsWith("a = 10\r\n"));
    EXPECT_EQ(read_file(b + QStringLiteral("main.bas")), "b = 20\r\n");
}

// A 64 KiB edit is saved under a 4096-byte file size cap. The old file must keep its bytes, the
// edits and the modified flag must stay, and one error message must be shown. The close question's
// Yes then fails the same way and keeps the window.
TEST_F(BasicWindowFixture, AFailedSaveKeepsTheOldFileAndTheEdits)
{
    const QByteArray old = "old = 1\r\n";
    write(QStringLiteral("big.bas"), old);
    open(QStringLiteral("big.bas"));
    // 7 + 65536 + 2 = 65545 bytes, far over the 4096-byte cap.
    const QByteArray edits = "x = 1\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
    source().set_editor_bytes(edits);
    dialogs.clear_shown();
    {
        // The cap holds only within this scope, so the reads after it are not limited.
        corvantis_test::FileSizeLimit cap(4096);
        trigger(basicedit::cmd::menusave);
    }
    EXPECT_EQ(read(QStringLiteral("big.bas")), old);
    EXPECT_EQ(source().editor_bytes(), edits);
    EXPECT_TRUE(source().modified());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::error);
    // The close question then offers the save again; its failure keeps the window open.
    {
        corvantis_test::FileSizeLimit cap(4096);
        dialogs.script_messages({platform::Answer::yes});
        EXPECT_FALSE(w->close());
    }
    EXPECT_TRUE(w->is_loaded());
}

// New, Open and Close each ask the same Yes/No/Cancel question about unsaved edits. Cancel, or a
// Yes whose Save As is cancelled, keeps the text. Cancel also stops a quit that unloads all
// windows. Only No closes the window without saving.
TEST_F(BasicWindowFixture, UnsavedEditsAskYesNoCancelAndCancelKeepsThem)
{
    source().set_editor_bytes("keep = 1\r\n");
    struct Case {
        const char* command;
        platform::Answer answer;
    };
    for (const Case& c :
         {Case{basicedit::cmd::menunew, platform::Answer::cancel},
          Case{basicedit::cmd::menuopen, platform::Answer::cancel},
          Case{basicedit::cmd::menunew, platform::Answer::yes}}) {   // Save As cancelled
        SCOPED_TRACE(c.command);
        dialogs.clear_shown();
        dialogs.script_messages({c.answer});
        // An empty path answers the first file dialog as cancelled, which is what the Yes case
        // takes. The script_files({}) at the end of the loop drops any answers a case did not use.
        dialogs.script_files({{QString(), 1}, {folder + QStringLiteral("x.bas"), 1}});
        trigger(c.command);
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
        EXPECT_EQ(dialogs.shown()[0].text,
                  QStringLiteral("Basic source has been modified.\r\nDo you want to save it?"
                                 "\r\n\r\nBASIC Compiler: UNTITLED"));
        EXPECT_EQ(source().editor_bytes(), QByteArray("keep = 1\r\n"));
        dialogs.script_files({});
    }
    dialogs.script_messages({platform::Answer::cancel});
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    dialogs.script_messages({platform::Answer::cancel});
    EXPECT_FALSE(windows.unload_all_windows());   // quitting stops there
    EXPECT_TRUE(w->is_loaded());
    dialogs.script_messages({platform::Answer::no});
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->is_loaded());
}

TEST_F(BasicWindowFixture, AutosaveRotatesItsCopiesBesideTheSource)
{
    // The first trigger turns autosave off, so it starts on. The second trigger turns it on and
    // asks the two scripted questions, and the interval stored from them is 3.
    trigger(basicedit::cmd::menuautosave);   // off, then on: 3 minutes, three copies
    EXPECT_FALSE(w->autosave_running());
    dialogs.script_inputs({{"2.6"}, {"3"}});
    trigger(basicedit::cmd::menuautosave);
    ASSERT_TRUE(w->autosave_running());
    EXPECT_EQ(store.get_setting_long("Basic Compiler Auto Save Interval", 0), 3);
    write(QStringLiteral("prog.bas"), "a = 1\r\n");
    open(QStringLiteral("prog.bas"));
    // Autosave copies only edited text, so the opened file is changed before any tick.
    source().set_editor_bytes("a = 2\r\n");   // only edits are copied
    source().toggle_bookmark(1);
    EXPECT_EQ(w->autosave_folder(), folder + QStringLiteral("autosave/"));
    auto copy = [&](int n) {
        return folder + QStringLiteral("autosave/prog.autosave%1.bas").arg(n);
    };
    // A 1 ms tick lets the real timer write the first copy quickly. It is then set back to 60000
    // so that only the manual ticks below count.
    w->set_autosave_tick_ms(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy(1)); }, 5000));
    w->set_autosave_tick_ms(60000);
    EXPECT_EQ(read_file(copy(1)), "a = 2\r\n");   // the text alone, no marker line
    // Each new text has its copy; the fourth goes to number 1 again.
    for (int n : {2, 3, 1}) {
        source().set_editor_bytes("a = " + QByteArray::number(n + 10) + "\r\n");
        // Twelve ticks at four to the minute make the 3-minute interval. With three copies the
        // names rotate 1, 2, 3, and the fourth text goes back to 1.
        for (int i = 0; i < 12; ++i) w->autosave_tick();
        EXPECT_EQ(read_file(copy(n)), source().editor_bytes()) << n;
    }
    EXPECT_FALSE(QFile::exists(copy(4)));
    // An untitled text's copies go to the data folder.
    dialogs.script_messages({platform::Answer::no});
    trigger(basicedit::cmd::menunew);
    EXPECT_EQ(w->autosave_folder(), ctx.data_folder + QStringLiteral("autosave/"));
    source().set_editor_bytes("b = 1\r\n");
    for (int i = 0; i < 12; ++i) w->autosave_tick();
    EXPECT_TRUE(QFile::exists(ctx.data_folder + QStringLiteral("autosave/UNTITLED.autosave1.bas")));
}

// A hand-edited interval is read within the range the Auto Save question allows:
// one far above it overflowed the count of ticks, one below it never saved.
TEST_F(BasicWindowFixture, AutosaveIntervalOutOfRangeIsReadWithinIt)
{
    struct Case {
        int stored;
        int ticks;   // to the first copy, four to the minute
    };
    // The stored interval 2000000000 must act as 30 minutes, 120 ticks. Both 0 and -7 must act as
    // 3 minutes, 12 ticks.
    for (const Case& c : {Case{2000000000, 30 * 4}, Case{0, 3 * 4}, Case{-7, 3 * 4}}) {
        SCOPED_TRACE(c.stored);
        store.save_setting_long("Basic Compiler Auto Save", 1);
        store.save_setting_long("Basic Compiler Auto Save Interval", c.stored);
        ASSERT_TRUE(w->close());
        // Reopening makes the window read the stored on flag and interval again, so each case
        // starts a fresh count.
        w->open_window();   // the set-up reads the stored values
        ASSERT_TRUE(w->autosave_running());
        write(QStringLiteral("prog.bas"), "a = 1\r\n");
        open(QStringLiteral("prog.bas"));
        source().set_editor_bytes("a = 2\r\n");
        const QString copy = folder + QStringLiteral("autosave/prog.autosave1.bas");
        // Removes the previous case's copy so this case's first copy is seen.
        QFile::remove(copy);
        // One tick fewer than expected gives no copy and the next tick gives one, so the copy
        // comes on exactly the expected tick.
        for (int i = 1; i < c.ticks; ++i) w->autosave_tick();
        EXPECT_FALSE(QFile::exists(copy));
        w->autosave_tick();
        EXPECT_TRUE(QFile::exists(copy));
        source().set_editor_bytes("a = 1\r\n");   // the file's text again: closes unasked
    }
}

// Enter repeats the line's leading tabs, including on a line of only tabs. It also repeats an
// upper-case "ASM:" prefix, but not a lower-case "asm:".
TEST_F(BasicWindowFixture, NewLineRepeatsLeadingTabsAndAsmPrefix)
{
    struct Case {
        const char* line;
        const char* expected;   // the text after Enter at the line's end
    };
    for (const Case& c :
         {Case{"ASM: ld a,1", "ASM: ld a,1\r\nASM:"}, Case{"asm: ld a,1", "asm: ld a,1\r\n"},
          Case{"\t\t\tx = 1", "\t\t\tx = 1\r\n\t\t\t"}, Case{"\t\t", "\t\t\r\n\t\t"},
          Case{"x = 1", "x = 1\r\n"}}) {
        SCOPED_TRACE(c.line);
        source().set_editor_bytes(c.line);
        // The caret goes to the end and the editor takes focus so the key press reaches it there.
        source().set_caret_position(platform::SourceEditor::caret_end);
        source().setFocus();
        QTest::keyClick(&source(), Qt::Key_Return);
        EXPECT_EQ(source().editor_bytes(), QByteArray(c.expected));
    }
}

// If any selected line is uncommented, every line gets a quote after its leading tabs, even one
// already commented: "\tx = 1" becomes "\t'x = 1" and "'y = 2" becomes "''y = 2". If all lines are
// commented, one quote is removed from each, and empty lines are skipped. Spaces do not count as
// indent, so "  'c" gets a quote at column 0, and the empty line after a final CRLF is left alone.
TEST_F(BasicWindowFixture, CommentToggle)
{
    struct Case {
        const char* before;
        const char* after;
    };
    for (const Case& c : {
             Case{"\tx = 1\r\n'y = 2", "\t'x = 1\r\n''y = 2"},
             Case{"'a\r\n\r\n\t'b", "a\r\n\r\n\tb"},
             Case{"  'c", "'  'c"},
             Case{"d\r\n", "'d\r\n"},
         }) {
        SCOPED_TRACE(c.before);
        source().set_editor_bytes(c.before);
        source().selectAll();
        trigger(basicedit::cmd::menucomment);
        EXPECT_EQ(source().editor_bytes(), QByteArray(c.after));
    }
    // Marks stay on their lines.
    source().set_editor_bytes("a\r\nb\r\nc\r\n");
    source().toggle_bookmark(2);
    source().toggle_breakpoint(3);
    source().selectAll();
    trigger(basicedit::cmd::menucomment);
    EXPECT_EQ(source().editor_bytes(), QByteArray("'a\r\n'b\r\n'c\r\n"));
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::bookmark), ElementsAre(2));
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::breakpoint), ElementsAre(3));
}

// Replace All ignores letter case. "A" becomes "AA" in all three places, a lower-case one too, and
// the count is reported. A cancelled second prompt changes nothing and shows no message. Find and
// Find Next select from the caret, and Find Next reuses the last search text.
TEST_F(BasicWindowFixture, FindAndReplaceAll)
{
    source().set_editor_bytes("A = 1\r\nB = A + a\r\n");
    struct Case {
        const char* find;
        const char* replace;   // empty: the second prompt is cancelled
        const char* message;   // empty: no message
        const char* text;
    };
    for (const Case& c : {Case{"A", "AA", "3 words replaced.", "AA = 1\r\nB = AA + AA\r\n"},
                          Case{"zz", "y", "0 words replaced.", "AA = 1\r\nB = AA + AA\r\n"},
                          Case{"AA", "", "", "AA = 1\r\nB = AA + AA\r\n"}}) {
        SCOPED_TRACE(c.find);
        dialogs.clear_shown();
        dialogs.script_inputs(
            {{QString::fromLatin1(c.find)}, {QString::fromLatin1(c.replace), !*c.replace}});
        trigger(basicedit::cmd::menureplace);
        EXPECT_EQ(dialogs.messages(),
                  *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_EQ(source().editor_bytes(), QByteArray(c.text));
    }
    source().set_caret_position(0);
    dialogs.script_inputs({{"B"}});
    trigger(basicedit::cmd::menufind);
    EXPECT_EQ(source().selected_text(), QStringLiteral("B"));
    source().set_caret_position(0);
    trigger(basicedit::cmd::menufindnext);
    EXPECT_EQ(source().selected_text(), QStringLiteral("B"));
    // Text the source cannot hold is refused, and the last search text stays.
    dialogs.clear_shown();
    // A character outside Latin-1 is refused with a message. Find Next after it still finds "B",
    // so the last search text was kept.
    dialogs.script_inputs({{QStringLiteral("\u0436")}});
    trigger(basicedit::cmd::menufind);
    EXPECT_THAT(dialogs.messages(),
                ElementsAre("Only Latin-1 characters can be searched for or replaced in a "
                            "BASIC source."));
    source().set_caret_position(0);
    trigger(basicedit::cmd::menufindnext);
    EXPECT_EQ(source().selected_text(), QStringLiteral("B"));
    dialogs.script_inputs({{"", true}});   // Cancel keeps the last search text
    trigger(basicedit::cmd::menufind);
    source().set_caret_position(0);
    trigger(basicedit::cmd::menufindnext);
    EXPECT_EQ(source().selected_text(), QStringLiteral("B"));
}

TEST_F(BasicWindowFixture, LineNumberClicksSelectOrPlaceTheCaret)
{
    source().set_editor_bytes("a = 1\r\nbb = 2\r\nc = 3\r\n");
    emit source().line_numbers_click(1, 2);
    EXPECT_EQ(source().selected_text(), QStringLiteral("bb = 2\r\n"));
    emit source().line_numbers_click(2, 3);
    EXPECT_EQ(source().caret_line(), 3);
    EXPECT_TRUE(source().selected_text().isEmpty());
}

// Sizes are given in twips at 15 per pixel. The least width is 10000 twips, 666 px, with the
// explorer, and 5000 twips, 333 px, without it. For example, with the explorer and a client 800
// wide, the editor is 650, the first compile button is at 561 and the warnings box is at 489.
TEST_F(BasicWindowFixture, LayoutKeepsItsLeastSizeAndPlacesTheButtons)
{
    struct Case {
        int explorer;
        int buttons;
        int min_width_twips;
    };
    for (const Case& c : {Case{1, 1, 10000}, Case{0, 1, 5000}, Case{0, 0, 5000}}) {
        // Labels each case as 11, 1 or 0, from the explorer and buttons flags.
        SCOPED_TRACE(c.explorer * 10 + c.buttons);
        store.save_setting_long("Source Explorer Visible", c.explorer);
        store.save_setting_long("Compile Buttons Visible", c.buttons);
        w->resize(100, 100);   // too small: enlarged at once
        w->lay_out_window();
        // Waits so the enlargement to the least size is applied before the check.
        corvantis_test::wait_until([&] { return w->width() >= c.min_width_twips / 15; });
        EXPECT_GE(w->width(), c.min_width_twips / 15);
        // The least height is 6000 twips, 400 px. The -1 allows for the rounding of the twips
        // conversion.
        EXPECT_GE(w->height(), 6000 / 15 - 1);
        w->resize(800, 600);
        corvantis_test::wait_until([&] {
            const int client = w->centralWidget()->width();
            return source().width() == (c.explorer ? client - 150 : client);
        });
        const int client = w->centralWidget()->width();
        const int editor_width = c.explorer ? client - 150 : client;
        EXPECT_EQ(source().width(), editor_width);
        EXPECT_EQ(w->compile_button(0)->x(), editor_width - 89);
        EXPECT_EQ(w->compile_button(0)->isVisible(), c.buttons == 1);
        EXPECT_EQ(w->warnings_box()->x(), editor_width - 161);
        EXPECT_EQ(w->explorer_grid()->isVisible(), c.explorer == 1);
    }
}

// The compile buttons' captions were cut ("ompile & A"): each box is as wide as its
// caption in the box's own font, whatever font the window gives it.
TEST_F(BasicWindowFixture, CompileButtonCaptionsFitTheirBoxes)
{
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}) {
        SCOPED_TRACE(family);
        QFont f(QString::fromLatin1(family));
        w->setFont(f);
        w->lay_out_window();
        std::vector<QLabel*> boxes{w->warnings_box()};
        for (int i = 0; i < 4; ++i) boxes.push_back(w->compile_button(i));
        for (QLabel* b : boxes) {
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->contentsRect().width());
        }
        EXPECT_EQ(w->compile_button(0)->geometry().right() + 1, source().width() - 16);
    }
}

// With 300 lines the editor can scroll. A wheel delta of -120 moves the first visible line down,
// and +120 returns it to where it was.
TEST_F(BasicWindowFixture, WheelFollowsItsTarget)
{
    QByteArray t;
    for (int i = 1; i <= 300; ++i) t += "x = " + QByteArray::number(i) + "\r\n";
    source().set_editor_bytes(t);
    EXPECT_EQ(w->wheel_target(), basicedit::WheelTarget::editor);
    const int before = source().first_visible_line();
    w->mouse_wheel(0, -120, 0, 0);
    EXPECT_GT(source().first_visible_line(), before);
    w->mouse_wheel(0, 120, 0, 0);
    EXPECT_EQ(source().first_visible_line(), before);
}

}   // namespace

namespace {

TEST_F(BasicWindowFixture, EditorSetupAndFormatTextKeepMarksCaretAndUndo)
{
    source().set_editor_bytes("a = 1\r\nb = 2\r\nc = 3\r\n");
    source().toggle_bookmark(2);
    source().toggle_breakpoint(3);
    source().set_caret_position(8);
    source().setFocus();
    QTest::keyClick(&source(), Qt::Key_Z);
    const QByteArray typed = source().editor_bytes();
    // What Editor Setup puts on every BASIC pane when it closes, then F12.
    store.save_setting("C Font Size", "14");
    editor::apply_editor_settings_c(store, source());
    trigger(basicedit::cmd::menuformat);
    EXPECT_EQ(source().editor_bytes(), typed);
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::bookmark), testing::ElementsAre(2));
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::breakpoint), testing::ElementsAre(3));
    EXPECT_EQ(source().caret_position(), 9);
    source().undo_edit();
    EXPECT_EQ(source().editor_bytes(), QByteArray("a = 1\r\nb = 2\r\nc = 3\r\n"));
}

}   // namespace

namespace {

TEST_F(BasicWindowFixture, PrintWantsASavedFileWithText)
{
    QStringList printed;
    // Captures each print as "title|text" instead of printing, so the test can compare what was
    // sent.
    w->print_text = [&printed](const QString& title, const QString& text) {
        printed << title + QLatin1Char('|') + text;
    };
    // Printing refuses an untitled window first, then an empty file. Only a saved file with text
    // is printed, under its file name.
    trigger(basicedit::cmd::menuprint);   // untitled, and empty too
    write(QStringLiteral("empty.bas"), "");
    open(QStringLiteral("empty.bas"));
    trigger(basicedit::cmd::menuprint);
    source().set_editor_bytes("Print 1\r\n");
    trigger(basicedit::cmd::menuprint);
    EXPECT_THAT(dialogs.popups(),
                testing::ElementsAre("Please save the file first.", "The editor is empty."));
    EXPECT_EQ(printed, QStringList{QStringLiteral("empty.bas|Print 1\r\n")});
}

}   // namespace

// Turning bookmarks off stores 0, unchecks the item, disables the bookmarks menu and removes the
// bookmarks, but keeps breakpoints. The marks column stays while either kind is enabled and goes
// only when both are off. The save-marks item also stores 0 when toggled from on.
TEST_F(BasicWindowFixture, MarksOptionsToggleStoreAndApply)
{
    source().set_editor_bytes("a = 1\r\nb = 2\r\n");
    source().toggle_bookmark(1);
    source().toggle_breakpoint(2);
    trigger(basicedit::cmd::menuenablebookmarks);
    EXPECT_EQ(store.get_setting_long("Compiler Enable Bookmarks", 1), 0);
    EXPECT_FALSE(w->action(basicedit::cmd::menuenablebookmarks)->isChecked());
    EXPECT_FALSE(w->menu(basicedit::cmd::menubookmarks)->menuAction()->isEnabled());
    EXPECT_TRUE(source().marker_lines(platform::SourceEditor::bookmark).empty());
    EXPECT_THAT(source().marker_lines(platform::SourceEditor::breakpoint), ElementsAre(2));
    EXPECT_EQ(source().marks_column_mode(), platform::MarksColumn::marks);

    trigger(basicedit::cmd::menuenablebreakpoints);
    EXPECT_EQ(store.get_setting_long("Compiler Enable Breakpoints", 1), 0);
    EXPECT_EQ(source().marks_column_mode(), platform::MarksColumn::none);

    trigger(basicedit::cmd::menuenablebookmarks);
    EXPECT_TRUE(w->action(basicedit::cmd::menuenablebookmarks)->isChecked());
    EXPECT_EQ(source().marks_column_mode(), platform::MarksColumn::marks);

    trigger(basicedit::cmd::menusavemarks);
    EXPECT_EQ(store.get_setting_long("Compiler Save Bookmarks And Breakpoints", 1), 0);
    EXPECT_FALSE(w->action(basicedit::cmd::menusavemarks)->isChecked());
}
