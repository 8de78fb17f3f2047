#include "assembler_editor_test_support.h"
#include "asmedit/asmedit_command_ids.h"

#include <QMenu>
#include <QTest>
#include <functional>

namespace {

using testing::ElementsAre;

QByteArray every_byte_text()
{
    QByteArray t("\tORG 0\r\n; ");
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') t.append(static_cast<char>(b));
    t.append("\r\n\tNOP\r\n");
    return t;
}

TEST_F(EditorFixture, OpenAndSaveKeepEveryByteAndTheMarksLine)
{
    const QByteArray file =
        every_byte_text() + "\r\n'quillmarn_bookmarks_and_breakpoints_info:1,3|1,1";
    write(QStringLiteral("prog.asm"), file);
    open(QStringLiteral("prog.asm"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - prog.asm"));
    EXPECT_EQ(source().editor_bytes(), every_byte_text());
    EXPECT_EQ(source().bookmark_list(), QStringLiteral("1,3"));
    EXPECT_EQ(source().breakpoint_list(), QStringLiteral("1,1"));
    EXPECT_EQ(store.get_setting("Auto Start Asm File", ""), shell::byte_path(folder) + "prog.asm");

    dialogs.clear_shown();
    QTest::keyClick(&source(), Qt::Key_End);   // no change: the save writes the same file
    QTest::keyClick(&source(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(read(QStringLiteral("prog.asm")), file);
    EXPECT_TRUE(dialogs.shown().empty());   // Save says nothing

    // Without saved marks the marks line is text and a save writes the text alone.
    store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
    w->close();
    w->open_window();
    EXPECT_EQ(source().editor_bytes(), file);   // reopened by the auto-start load
    trigger(asmedit::cmd::menusave);
    EXPECT_EQ(read(QStringLiteral("prog.asm")), file);

    trigger(asmedit::cmd::menunew);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - UNTITLED"));
    EXPECT_EQ(store.get_setting("Auto Start Asm File", "x"), "");
    EXPECT_TRUE(source().is_empty());
}

TEST_F(EditorFixture, OpenRefusesOutputExtensionsAndTurnsBareLineFeedsIntoCrLfInThePane)
{
    for (const char* name : {"prog.HEX", "prog.obj", "prog.Lst"}) {
        write(QString::fromLatin1(name), "\tNOP\r\n");
        open(QString::fromLatin1(name));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - UNTITLED")) << name;
    }
    EXPECT_THAT(dialogs.popups(),
                ElementsAre("This extension is not allowed for assembler source files.",
                            "This extension is not allowed for assembler source files.",
                            "This extension is not allowed for assembler source files."));
    write(QStringLiteral("unix.asm"), "\tLD A,1\n\tNOP\n");
    open(QStringLiteral("unix.asm"));
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tLD A,1\r\n\tNOP\r\n"));
    // Made CR LF in the pane only: opening never writes the file.
    EXPECT_EQ(read(QStringLiteral("unix.asm")), QByteArray("\tLD A,1\n\tNOP\n"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("unix_lf_orig.asm")));
}

TEST_F(EditorFixture, SaveAsNameRules)
{
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case& c : {Case{"prog.txt", "prog.txt.asm"}, Case{"PROG.ASM", "PROG.asm"},
                          Case{"plain", "plain.asm"}}) {
        SCOPED_TRACE(c.chosen);
        type_source("\tNOP\r\n");
        dialogs.script_files({{folder + QString::fromLatin1(c.chosen), 1}});
        trigger(asmedit::cmd::menusaveas);
        EXPECT_EQ(read(QString::fromLatin1(c.written)),
                  QByteArray("\tNOP\r\n\r\n'quillmarn_bookmarks_and_breakpoints_info:|"));
        EXPECT_EQ(w->windowTitle(),
                  QStringLiteral("Assembler - ") + QString::fromLatin1(c.written));
        EXPECT_FALSE(source().modified());
    }
    EXPECT_EQ(dialogs.popups().last(), QStringLiteral("File ") + QDir::toNativeSeparators(folder)
                                           + QStringLiteral("plain.asm saved."));
    // An existing file is overwritten only on Yes.
    type_source("\tHALT\r\n");
    dialogs.script_files({{folder + QStringLiteral("plain.asm"), 1}});
    dialogs.script_messages({platform::Answer::no});
    trigger(asmedit::cmd::menusaveas);
    EXPECT_TRUE(read(QStringLiteral("plain.asm")).startsWith("\tNOP"));
    EXPECT_TRUE(source().modified());
}

TEST_F(EditorFixture, CaptionEndingInUntitledSavesThroughSaveAs)
{
    write(QStringLiteral("MYUNTITLED"), "\tNOP\r\n");
    open(QStringLiteral("MYUNTITLED"));
    trigger(asmedit::cmd::menusave);   // cancelled Save As: nothing written
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().kind, platform::ScriptedDialogService::Shown::Kind::save_file);
    trigger(asmedit::cmd::menuprint);
    EXPECT_EQ(dialogs.popups().last(), QStringLiteral("Please save the file first."));
}

TEST_F(EditorFixture, FailedSaveKeepsTheOldFileAndTheEditsAndSaysSo)
{
    QDir().mkpath(folder + QStringLiteral("busy.asm"));   // a folder stands where the file would go
    write(QStringLiteral("busy.asm/keep"), "old");
    type_source("\tNOP\r\n");
    dialogs.script_files({{folder + QStringLiteral("busy.asm"), 1}});
    dialogs.script_messages({platform::Answer::ok});
    trigger(asmedit::cmd::menusaveas);
    // The failure, with no overwrite question before it about a folder.
    EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(read(QStringLiteral("busy.asm/keep")), QByteArray("old"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - UNTITLED"));
    EXPECT_TRUE(source().modified());
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tNOP\r\n"));
}

TEST_F(EditorFixture, UnsavedEditsAreAskedForAndACancelledSaveKeepsThem)
{
    const QString question = QStringLiteral(
        "Assembler source has been modified.\r\nDo you want to save it?"
        "\r\n\r\nAssembler: UNTITLED");
    // No: New drops the edits.
    type_source("\tNOP\r\n");
    dialogs.script_messages({platform::Answer::no});
    trigger(asmedit::cmd::menunew);
    EXPECT_THAT(dialogs.messages(), ElementsAre(question));
    EXPECT_TRUE(source().is_empty());
    // Yes on an untitled source runs Save As; cancelling it keeps the edits, for
    // New, Open, Reload and the close alike.
    for (const char* command :
         {asmedit::cmd::menunew, asmedit::cmd::menuopen, asmedit::cmd::menureload, "close"}) {
        SCOPED_TRACE(command);
        type_source("\tHALT\r\n");
        dialogs.script_messages({platform::Answer::yes});
        if (std::string(command) == "close") w->close();
        else trigger(command);
        EXPECT_EQ(source().editor_bytes(), QByteArray("\tHALT\r\n"));
        EXPECT_TRUE(w->is_loaded());
    }
    // No closes the window; it opens again with a fresh set-up.
    dialogs.script_messages({platform::Answer::no});
    w->close();
    EXPECT_FALSE(w->is_loaded());
    EXPECT_FALSE(ctx.window_open[shell::Form::assembler_editor]);
    w->open_window();
    EXPECT_TRUE(ctx.window_open[shell::Form::assembler_editor]);
    EXPECT_TRUE(source().is_empty());
}

// Escape at the question counted as No: New, Open, Reload and closing the window
// threw the edits away. It is Cancel, which keeps the window and its text.
TEST_F(EditorFixture, EscapeAtTheUnsavedQuestionKeepsTheWindowAndItsText)
{
    write(QStringLiteral("e.asm"), "\tNOP\r\n");
    open(QStringLiteral("e.asm"));
    for (const char* command :
         {asmedit::cmd::menunew, asmedit::cmd::menuopen, asmedit::cmd::menureload, "close"}) {
        SCOPED_TRACE(command);
        type_source("\tHALT\r\n");
        dialogs.clear_shown();
        dialogs.script_escape();
        if (std::string(command) == "close") w->close();
        else trigger(command);
        ASSERT_EQ(dialogs.shown().size(), 1u);   // the question, and nothing after it
        EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
        EXPECT_EQ(source().editor_bytes(), QByteArray("\tHALT\r\n"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - e.asm"));
        EXPECT_TRUE(w->is_loaded());
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(read(QStringLiteral("e.asm")), QByteArray("\tNOP\r\n"));   // nothing saved
}

// The window wrote its file into the shared last folder, which every file dialog of
// the program moves: Save made other/count.asm and F7 assembled that copy.
TEST_F(EditorFixture, SaveAndAssembleUseTheWindowsOwnFileWhereverTheLastFolderMoved)
{
    const QString other = dir.filePath(QStringLiteral("other/"));
    QDir().mkpath(other);
    write(QStringLiteral("count.asm"), "\tNOP\r\n");
    open(QStringLiteral("count.asm"));
    type_source("\tLD A,7\r\n");
    options.last_path = other;   // as Load Program, the disassembler or the log viewer leave it
    QTest::keyClick(&source(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(read(QStringLiteral("count.asm")).startsWith("\tLD A,7\r\n"));
    trigger(asmedit::cmd::menuassemble);
    EXPECT_EQ(read(QStringLiteral("count.obj")), QByteArray("\x3E\x07", 2));
    trigger(asmedit::cmd::menuassembleload);
    EXPECT_EQ(shell_calls.calls.back(), "enable_main_menus");
    EXPECT_EQ(m.memory[1], 0x07);
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(options.last_path, other);   // where the next file dialog starts
    EXPECT_EQ(w->file_path(), folder + QStringLiteral("count.asm"));
}

// An Open that could not read its file left an empty source under the new title,
// which a later Save wrote over that file.
TEST_F(EditorFixture, FailedOpenKeepsThePreviousSourceAndTitle)
{
    write(QStringLiteral("kept.asm"), "\tNOP\r\n");
    open(QStringLiteral("kept.asm"));
    type_source("\tHALT\r\n");
    dialogs.script_messages({platform::Answer::no, platform::Answer::ok});
    open(QStringLiteral("gone.asm"));          // chosen, then gone before it is read
    EXPECT_EQ(dialogs.messages().size(), 2);   // the question, then the failure
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - kept.asm"));
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tHALT\r\n"));
    EXPECT_TRUE(source().modified());
    trigger(asmedit::cmd::menusave);
    EXPECT_FALSE(exists(QStringLiteral("gone.asm")));
    EXPECT_TRUE(read(QStringLiteral("kept.asm")).startsWith("\tHALT\r\n"));
}

TEST_F(EditorFixture, ReloadBringsBackTheFileAfterAnsweringNo)
{
    write(QStringLiteral("r.asm"), "\tNOP\r\n");
    open(QStringLiteral("r.asm"));
    type_source("changed");
    dialogs.script_messages({platform::Answer::no});
    trigger(asmedit::cmd::menureload);
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tNOP\r\n"));
    // A file gone since keeps the window's text, the only copy of it, under its name: a
    // later Save asks before writing it again.
    QFile::remove(folder + QStringLiteral("r.asm"));
    trigger(asmedit::cmd::menureload);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - r.asm"));
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tNOP\r\n"));
    EXPECT_EQ(store.get_setting("Auto Start Asm File", "x"),
              shell::byte_path(folder + QStringLiteral("r.asm")));
}

TEST_F(EditorFixture, HandedOverSourceIsShownAlsoWhenTheWindowIsClosedOrAutoStartIsOff)
{
    write(QStringLiteral("gen.asm"), "\tNOP\r\n");
    store.save_setting("Auto Start Asm File", shell::byte_path(folder) + "gen.asm");
    w->show_source_from_setting();   // open: shown at once
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Assembler - gen.asm"));
    w->close();
    store.save_setting("Auto Start Asm", "0");
    write(QStringLiteral("gen.asm"), "\tHALT\r\n");
    w->show_source_from_setting();   // closed, and the load itself would not reopen it
    EXPECT_TRUE(w->is_loaded());
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tHALT\r\n"));
}

TEST_F(EditorFixture, ReplaceAllReportsTheCountAndEnds)
{
    type_source("LD A,A\r\nADD A,B");
    dialogs.script_inputs({{QStringLiteral("A")},
                           {QStringLiteral("AA")},
                           {QStringLiteral("XYZ")},
                           {QStringLiteral("Q")}});
    trigger(asmedit::cmd::menureplace);
    EXPECT_EQ(source().editor_bytes(), QByteArray("LD AA,AA\r\nAADD AA,B"));
    trigger(asmedit::cmd::menureplace);
    EXPECT_THAT(dialogs.messages(), ElementsAre("4 words replaced.", "0 words replaced."));
    // The replacement prompt offers the searched text.
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Replace with:"));
}

TEST_F(EditorFixture, FindRemembersItsTextForFindNext)
{
    type_source("NOP\r\nLD A,1\r\nNOP\r\nLD B,2");
    source().goto_line(1);
    trigger(asmedit::cmd::menufindnext);   // nothing found yet: the empty text
    EXPECT_EQ(source().caret_line(), 1);
    dialogs.script_inputs({{QStringLiteral("ld")}, {QString(), true}});
    trigger(asmedit::cmd::menufind);
    EXPECT_EQ(source().caret_line(), 2);
    trigger(asmedit::cmd::menufindnext);
    EXPECT_EQ(source().caret_line(), 4);
    trigger(asmedit::cmd::menufind);   // cancelled: the last text stays
    trigger(asmedit::cmd::menufindnext);
    EXPECT_EQ(source().caret_line(), 2);
}

TEST_F(EditorFixture, CommentUncommentOnTheSelectedLines)
{
    type_source("\tLD A,1\r\n\r\n\t\t; x\r\nNOP");
    source().setSelection(0, 3, 2, 2);   // part of line 1 to part of line 3
    trigger(asmedit::cmd::menucomment);
    EXPECT_EQ(source().editor_bytes(), QByteArray("\t;LD A,1\r\n\r\n\t\t;; x\r\nNOP"));
    trigger(asmedit::cmd::menucomment);
    EXPECT_EQ(source().editor_bytes(), QByteArray("\tLD A,1\r\n\r\n\t\t; x\r\nNOP"));
    source().undo_edit();   // one undo step
    EXPECT_EQ(source().editor_bytes(), QByteArray("\t;LD A,1\r\n\r\n\t\t;; x\r\nNOP"));
}

// Format Code dropped every mark and Comment/Uncomment moved them (a breakpoint on
// line 12 ended on line 14, so a run stopped at the wrong instruction).
TEST_F(EditorFixture, FormatCodeAndCommentKeepTheMarksOnTheirLinesAndUndoBringsThemBack)
{
    QByteArray text;
    for (int i = 1; i <= 20; ++i) text.append("  LD A," + QByteArray::number(i) + "\r\n");
    struct Case {
        const char* command;
        std::function<void()> select;
    };
    const Case cases[] = {
        {asmedit::cmd::menuformat, [] {}},
        {asmedit::cmd::menucomment,
         [this] { source().setSelection(9, 0, 14, 3); }},   // lines 10-15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        type_source(text);
        source().toggle_breakpoint(12);
        source().toggle_bookmark(3);
        source().toggle_bookmark(20);
        c.select();
        trigger(c.command);
        EXPECT_NE(source().editor_bytes(), text);
        EXPECT_EQ(source().line_text(12).contains(QStringLiteral("LD A,12")), true);
        EXPECT_EQ(source().breakpoint_list(), QStringLiteral("1,12"));
        EXPECT_EQ(source().bookmark_list(), QStringLiteral("2,3,20"));
        trigger(asmedit::cmd::menuundo);
        EXPECT_EQ(source().editor_bytes(), text);
        EXPECT_EQ(source().breakpoint_list(), QStringLiteral("1,12"));
        EXPECT_EQ(source().bookmark_list(), QStringLiteral("2,3,20"));
    }
}

// Format Code on an empty text left an Undo step that changed nothing, so the first
// Ctrl+Z did nothing: a command adds an Undo step only when it changes the text, as
// the control alone does.
TEST_F(EditorFixture, FormatCodeOnAnEmptyTextAddsNoUndoStep)
{
    trigger(asmedit::cmd::menunew);
    source().setFocus();
    QTest::keyClicks(&source(), "nop");
    for (int i = 0; i < 3; ++i) QTest::keyClick(&source(), Qt::Key_Backspace);
    ASSERT_TRUE(source().is_empty());
    trigger(asmedit::cmd::menuformat);
    trigger(asmedit::cmd::menuundo);
    EXPECT_EQ(source().editor_bytes(), "nop");
    trigger(asmedit::cmd::menuundo);
    EXPECT_TRUE(source().is_empty());
    EXPECT_FALSE(source().isUndoAvailable());
}

// With no bookmark or breakpoint set, the four commands moved the caret to line 1.
TEST_F(EditorFixture, PreviousAndNextMarkWithNoneSetMoveNothing)
{
    type_source("L1\r\nL2\r\nL3\r\nL4\r\n");
    for (const char* command :
         {asmedit::cmd::menuprevbookmark, asmedit::cmd::menunextbookmark,
          asmedit::cmd::menuprevbreakpoint, asmedit::cmd::menunextbreakpoint}) {
        SCOPED_TRACE(command);
        source().goto_line(3);
        trigger(command);
        EXPECT_EQ(source().caret_line(), 3);
    }
    source().toggle_bookmark(2);
    trigger(asmedit::cmd::menunextbookmark);
    EXPECT_EQ(source().caret_line(), 2);
}

// Replace All put "?" for a character outside Latin-1 and replaced every "?" with it.
TEST_F(EditorFixture, SearchOrReplacementTextOutsideLatin1IsRefused)
{
    const QByteArray text = "\tDB '?'\r\n\tLD A,1 ; ?\r\n";
    const QString euro = QString(QChar(0x20AC));
    const QString refused = QStringLiteral(
        "Only Latin-1 characters can be searched for or replaced in an assembler "
        "source.");
    struct Case {
        const char* command;
        std::vector<QString> answers;
    };
    const Case cases[] = {
        {asmedit::cmd::menureplace, {{euro}}},
        {asmedit::cmd::menureplace, {{QStringLiteral("?")}, {euro}}},
        {asmedit::cmd::menufind, {{euro}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        type_source(text);
        source().goto_line(1);
        dialogs.clear_shown();
        for (const QString& a : c.answers) dialogs.script_inputs({{a}});
        trigger(c.command);
        EXPECT_EQ(source().editor_bytes(), text);
        EXPECT_THAT(dialogs.messages(), ElementsAre(refused));
        EXPECT_EQ(source().caret_line(), 1);
    }
}

TEST_F(EditorFixture, NewLineTakesTheTabsOfTheLineBefore)
{
    source().setFocus();
    QTest::keyClicks(&source(), "\t\tLD A,1");
    QTest::keyClick(&source(), Qt::Key_Return);
    QTest::keyClicks(&source(), "NOP");
    QTest::keyClick(&source(), Qt::Key_Return);
    QTest::keyClick(&source(), Qt::Key_Backspace);
    QTest::keyClick(&source(), Qt::Key_Backspace);
    QTest::keyClicks(&source(), "  x");   // blanks are no indentation: nothing follows
    QTest::keyClick(&source(), Qt::Key_Return);
    QTest::keyClicks(&source(), "LOOP:\tNOP");   // nor is a label: the next line is column 1
    QTest::keyClick(&source(), Qt::Key_Return);
    QTest::keyClicks(&source(), "HALT");
    EXPECT_EQ(source().editor_bytes(),
              QByteArray("\t\tLD A,1\r\n\t\tNOP\r\n  x\r\nLOOP:\tNOP\r\nHALT"));
}

TEST_F(EditorFixture, PrintTakesTheTitleFromTheCaptionAndRefusesEmptyPanes)
{
    std::vector<std::pair<QString, QString>> printed;
    w->print_text = [&](const QString& title, const QString& text) {
        printed.push_back({title, text});
    };
    write(QStringLiteral("prog.z80"), "\tNOP\r\n");
    open(QStringLiteral("prog.z80"));
    trigger(asmedit::cmd::menuprintlisting);
    EXPECT_THAT(dialogs.popups(), ElementsAre("The listing viewer is empty."));
    QTest::keyClick(&source(), Qt::Key_P, Qt::ControlModifier);
    trigger(asmedit::cmd::menuassemble);
    trigger(asmedit::cmd::menuprintlisting);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].first, QStringLiteral("prog.z80"));
    EXPECT_EQ(printed[0].second, QStringLiteral("\tNOP\r\n"));
    EXPECT_EQ(printed[1].first, QStringLiteral("prog.z80.lst"));
    EXPECT_TRUE(printed[1].second.startsWith(QStringLiteral("-----")));
    trigger(asmedit::cmd::menunew);
    trigger(asmedit::cmd::menuprint);
    EXPECT_EQ(dialogs.popups().last(), QStringLiteral("Please save the file first."));
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(EditorFixture, BothPanesColourTheSameKeywords)
{
    EXPECT_EQ(source().keyword_count(), 113);
    EXPECT_EQ(listing().keyword_count(), 113);
}

}   // namespace

namespace {

TEST_F(EditorFixture, PlaceIsRestoredSavedAtCloseAndNeverOffTheScreens)
{
    w->move(40, 30);
    w->resize(500, 450);
    w->close();
    const std::string left = store.get_setting("Window6 Left", "");
    const std::string height = store.get_setting("Window6 Height", "");
    EXPECT_EQ(left, std::to_string(w->frameGeometry().x() * 15));
    w->move(200, 200);
    w->resize(400, 420);
    w->open_window();
    EXPECT_EQ(std::to_string(w->frameGeometry().x() * 15), left);
    EXPECT_EQ(std::to_string(w->frameGeometry().height() * 15), height);
    w->close();
    store.save_setting("Window6 Left", "9000000");   // far beyond any screen
    w->open_window();
    EXPECT_NE(QGuiApplication::screenAt(w->frameGeometry().center()), nullptr);
}

}   // namespace

namespace {

TEST_F(EditorFixture, WheelScrollsThePaneLastEnteredByItsOwnStep)
{
    store.save_setting("A Scroll Wheel Step", "7");
    w->close();
    w->open_window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QByteArray many;
    for (int i = 0; i < 300; ++i) many.append("\tNOP\r\n");
    type_source(many);
    listing().set_rows(std::make_shared<platform::TextRows>(many.toStdString()));
    auto first = [](const auto& p) { return p.first_visible_line() - 1; };
    QTest::mouseClick(listing().viewport(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(w->wheel_target(), asmedit::WheelTarget::listing);
    QWheelEvent down(QPointF(60, 10), listing().viewport()->mapToGlobal(QPointF(60, 10)), {},
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(listing().viewport(), &down);
    EXPECT_EQ(first(listing()), 7);
    EXPECT_EQ(first(source()), 0);
    source().setFocus();
    EXPECT_EQ(w->wheel_target(), asmedit::WheelTarget::source);
    w->mouse_wheel(0, -120, 0, 0);
    w->mouse_wheel(0, -120, 0, 0);
    w->mouse_wheel(0, 120, 0, 0);
    EXPECT_EQ(first(source()), 7);
}

}   // namespace

namespace {

TEST_F(EditorFixture, RightButtonOpensTheEditMenuOnlyInTheSourcePane)
{
    QMenu* edit = w->menu(asmedit::cmd::menu2);
    QTest::mousePress(listing().viewport(), Qt::RightButton, {}, QPoint(60, 10));
    EXPECT_FALSE(edit->isVisible());
    QTest::mousePress(source().viewport(), Qt::RightButton, {}, QPoint(60, 10));
    EXPECT_TRUE(edit->isVisible());
    edit->close();
}

}   // namespace
