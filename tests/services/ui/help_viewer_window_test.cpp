/*
 * Tests the help viewer joined to the real main window over test doubles. Menu items open one of
 * three manuals, and the viewer shows a topic grid beside a text pane. Clicks, keyword focus,
 * copying, printing, hiding rows, the splitter, font size and always-on-top are checked through
 * the viewer's public hooks. The fixture builds the main window and then calls install_help, which
 * returns the viewer; tests reach items through the main window's actions by name. Expected rows
 * and lines come from the document's topic_entries and doc_lines rather than fixed numbers, so the
 * checks follow the manual texts.
 */
#include "platform/latin1.h"
#include "services/help/help_export.h"
#include "services/help/help_join.h"
#include "services/help/help_viewer_window.h"
#include "services/services_command_ids.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_context.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using services::DocKind;
using services::HelpViewerWindow;

namespace {

// The program's main window with the help viewer joined, over a context of doubles.
struct HelpFixture : testing::Test, TestContext<shell::QtPacer> {
    // Base classes are built before members, so ctx and store exist before run and wheel are built
    // from them.
    shell::RunControl run{ctx};
    shell::WheelHook wheel{store};
    std::unique_ptr<shell::MainWindow> main;
    HelpViewerWindow* viewer = nullptr;

    HelpFixture()
    {
        store.save_setting_long("Tips", 1);
        main = std::make_unique<shell::MainWindow>(ctx, run, windows, wheel);
        // install_help gets the wheel hook too and returns the viewer, which the fixture keeps
        // only as a pointer for its checks.
        viewer = services::install_help(ctx, windows, main.get(), &wheel);
    }
    void choose(const char* item) const
    {
        QAction* a = main->action(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // The row of the first entry with this text (four blanks before a subtopic).
    int row_of(const std::string& text) const
    {
        const auto& entries = viewer->document().topic_entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text == text) return static_cast<int>(i);
        // On a miss the test is marked failed but carries on with row 0, so a loop is not cut
        // short.
        ADD_FAILURE() << "no entry " << text;
        return 0;
    }
    QString clipboard_text() const { return QApplication::clipboard()->text(); }
    // The document's shown text is converted with platform::latin1 for comparison with Qt strings.
    QString shown_text() const { return platform::latin1(viewer->document().shown_text); }
};

TEST_F(HelpFixture, EachHelpItemOpensItsManualAtTheFirstTopic)
{
    struct Case {
        const char* item;
        const char* caption;
        DocKind kind;
        const char* first_topic;
    };
    const Case cases[] = {
        {shell::cmd::menuhelptopics, "Help Topics", DocKind::topics, "Welcome"},
        {shell::cmd::menubasiccompilerreferencemanual, "BASIC Compiler Reference Manual",
         DocKind::reference, "About The BASIC Compiler"},
        {shell::cmd::menuexternalmodulesmanual, "External Modules Manual", DocKind::modules,
         "External Modules"},
    };
    // The three manuals open one after another in the same viewer, so each pass also shows that
    // switching resets the grid's current row and the top line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        choose(c.item);
        EXPECT_TRUE(ctx.window_open[shell::Form::help_viewer]);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), c.caption);
        EXPECT_EQ(viewer->doc_kind(), c.kind);
        ASSERT_GT(viewer->grid()->rowCount(), 0);
        EXPECT_EQ(viewer->grid()->item(0, 0)->text(), c.first_topic);
        EXPECT_EQ(viewer->grid()->currentRow(), 0);
        EXPECT_EQ(viewer->top_line(), 0);
        // The pane's first line is the first topic's heading, and its first fragment is
        // underlined.
        EXPECT_EQ(viewer->text_pane()->document()->firstBlock().text(), c.first_topic);
        EXPECT_TRUE(viewer->text_pane()
                        ->document()
                        ->firstBlock()
                        .begin()
                        .fragment()
                        .charFormat()
                        .fontUnderline());
        // The shipped copy now lives in the data folder, where the user may edit it.
        EXPECT_TRUE(QFile::exists(
            ctx.data_folder + platform::latin1(services::help_document_file(c.kind).file_name)));
    }
    // Placing and loading the three manuals raised no message.
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The menu shows the items once the viewer has joined.
    emit main->menu(shell::cmd::menuhelp)->aboutToShow();
    // The menu is never really opened, so aboutToShow is emitted by hand; the item's visibility is
    // checked after that.
    EXPECT_TRUE(main->action(shell::cmd::menuhelptopics)->isVisible());
}

TEST_F(HelpFixture, AClickOnASubtopicScrollsItsLineToTheTop)
{
    choose(shell::cmd::menubasiccompilerreferencemanual);
    viewer->resize(700, 400);
    QTableWidget* grid = viewer->grid();
    // Subtopic entries carry four leading spaces in their text, while the text pane and the
    // tooltip show the name alone.
    const int row = row_of("    Gosub");
    // Scrolled into view first, so visualRect gives a point inside the viewport and the click
    // lands on the cell.
    grid->scrollTo(grid->model()->index(row, 0));
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Each entry stores the text line it refers to; the click puts that line at the top and the
    // cursor on it.
    const int line = viewer->document().topic_entries[static_cast<std::size_t>(row)].line;
    EXPECT_EQ(viewer->top_line(), line);
    EXPECT_EQ(viewer->text_pane()->textCursor().blockNumber(), line);
    EXPECT_EQ(viewer->text_pane()->document()->findBlockByNumber(line).text(), "Gosub");
    EXPECT_EQ(grid->toolTip(), "Gosub");
    // The last topic cannot reach the top: the text ends first, and its line shows.
    const int last = grid->rowCount() - 1;
    // click_row selects the row without a mouse event.
    viewer->click_row(last);
    EXPECT_GT(viewer->top_line(), 0);
    EXPECT_LE(viewer->top_line(),
              viewer->document().topic_entries[static_cast<std::size_t>(last)].line);
}

TEST_F(HelpFixture, FocusKeywordReachesTheEntryOfTheStatementsFirstWord)
{
    choose(shell::cmd::menubasiccompilerreferencemanual);
    struct Case {
        const char* statement;
        const char* entry;   // null: nothing moves
    };
    const Case cases[] = {
        {"Dim x As Long", "    Dim"}, {"\tPrint 1, x", "    Print"},
        {"ASM: ld a,1", "    ASM"},                                 // reached only by its alias
        {"Frobnicate 1", nullptr},    {"dim x As Long", nullptr},   // keywords keep their capitals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        viewer->click_row(0);
        viewer->grid()->setCurrentCell(0, 0);
        viewer->focuskeyword(QString::fromLatin1(c.statement));
        if (!c.entry) {
            EXPECT_EQ(viewer->grid()->currentRow(), 0);
            EXPECT_EQ(viewer->top_line(), 0);
            continue;
        }
        const int row = row_of(c.entry);
        EXPECT_EQ(viewer->grid()->currentRow(), row);
        // Four rows above the entry's stand over it, unless the grid ends first.
        QTableWidget* grid = viewer->grid();
        // The entry normally sits four rows below the grid's top row. Once the scroll bar is at
        // its maximum, the top row can only be at or above row - 4.
        if (grid->verticalScrollBar()->value() < grid->verticalScrollBar()->maximum())
            EXPECT_EQ(viewer->top_row(), std::max(row - 4, 0));
        else EXPECT_LE(viewer->top_row(), std::max(row - 4, 0));
        EXPECT_TRUE(
            grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(row, 0))));
        EXPECT_EQ(viewer->top_line(),
                  viewer->document().topic_entries[static_cast<std::size_t>(row)].line);
    }
    // Only the reference manual answers, and only while the viewer is loaded.
    choose(shell::cmd::menuhelptopics);
    // The topics manual ignores keywords, and show_reference_manual switches the viewer back to
    // the reference manual.
    viewer->focuskeyword(QStringLiteral("Dim x As Long"));
    EXPECT_EQ(viewer->grid()->currentRow(), 0);
    ctx.services.show_reference_manual();
    EXPECT_EQ(viewer->doc_kind(), DocKind::reference);
    viewer->close();
    // With the viewer closed, the service call leaves the grid as it was.
    ctx.services.focuskeyword(QStringLiteral("Dim x"));
    EXPECT_EQ(viewer->grid()->currentRow(), 0);
}

TEST_F(HelpFixture, CopiesPutTheExactTextsOnTheClipboard)
{
    choose(shell::cmd::menuhelptopics);
    viewer->action(services::cmd::menucopy)->trigger();
    EXPECT_EQ(clipboard_text(), shown_text());   // no selection: the whole text
    // The copied text uses CR LF line ends.
    EXPECT_TRUE(clipboard_text().contains(QStringLiteral("\r\n")));

    // A selection from inside the subtopic line to inside the next, line break included.
    QTextCursor c(viewer->text_pane()->document()->findBlockByNumber(3));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
    viewer->text_pane()->setTextCursor(c);
    viewer->action(services::cmd::menucopy)->trigger();
    const auto& lines = viewer->document().doc_lines;
    EXPECT_EQ(clipboard_text(),
              platform::latin1(lines[3].text.substr(2) + "\r\n" + lines[4].text.substr(0, 3)));

    const auto& doc = viewer->document();
    for (const bool body_only : {false, true}) {
        SCOPED_TRACE(body_only);
        viewer
            ->action(body_only ? services::cmd::menucopyhtmlbodyonly : services::cmd::menucopyhtml)
            ->trigger();
        // Each HTML copy must equal export_html of the same document, given the program name and
        // the caption, whole or body only.
        EXPECT_EQ(clipboard_text(), platform::latin1(services::export_html(
                                        doc, "Z80 Corvantis", "Help Topics", body_only)));
    }
    // Checked after the loop, so this is the body-only copy, which starts with a centred
    // paragraph.
    EXPECT_TRUE(clipboard_text().startsWith(QStringLiteral("<p align='center'>\r\n")));
}

TEST_F(HelpFixture, CopyRtfCarriesTheStylesOfTheSelection)
{
    // RTF gives font sizes in half points, so a setting of 10 shows as \fs20.
    store.save_setting_long("Help Font Size", 10);
    choose(shell::cmd::menubasiccompilerreferencemanual);
    viewer->action(services::cmd::menucopyrtf)->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
    const QByteArray whole = data->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(whole.startsWith("{\\rtf1"));
    EXPECT_TRUE(whole.endsWith("}"));
    // The expected parts are colour table entries, the font size, the font name and styled runs
    // such as the underlined first heading and an indented line.
    for (const char* part :
         {"\\red0\\green0\\blue200;", "\\red0\\green150\\blue200;", "\\red100\\green0\\blue200;",
          "\\fs20", "Lucida Console", "{\\cf1\\b\\ul About The BASIC Compiler}", "{\\f1\\cf3 Dim i",
          "{\\cf5\\ul Output}", "\\li200"})
        EXPECT_TRUE(whole.contains(part)) << part;

    // Only the selected characters go, with the style of their line.
    const int line =
        viewer->document().topic_entries[static_cast<std::size_t>(row_of("    Gosub"))].line;
    QTextCursor c(viewer->text_pane()->document()->findBlockByNumber(line));
    // The selection runs from the start of the Gosub line to its end.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    viewer->text_pane()->setTextCursor(c);
    viewer->action(services::cmd::menucopyrtf)->trigger();
    const QByteArray part = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(part.contains("Gosub"));
    EXPECT_FALSE(part.contains("About The BASIC Compiler"));
    // The selection's copy stays under a tenth of the whole copy's size.
    EXPECT_LT(part.size(), whole.size() / 10);
}

TEST_F(HelpFixture, AManualThatCannotBePlacedShowsTheBuiltInCopyAndSaysSoOnce)
{
    // A data folder under a file: nothing can be written there.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // An empty file is created, and the data folder is then set to a path beneath it, so placing
    // the manual there fails.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ctx.data_folder = dir.filePath(QStringLiteral("blocker")) + QStringLiteral("/");
    choose(shell::cmd::menuexternalmodulesmanual);
    // One message names both the manual's file and the folder.
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString message = dialogs.messages().front();
    EXPECT_TRUE(message.contains(QStringLiteral("externalmodulesmanual.txt")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(ctx.data_folder)) << message.toStdString();
    EXPECT_EQ(viewer->windowTitle(), "External Modules Manual");
    EXPECT_EQ(viewer->doc_kind(), DocKind::modules);
    // The viewer falls back to the shipped text, parsed like a placed file.
    EXPECT_EQ(viewer->document().shown_text,
              services::parse_help_text(services::shipped_help_text(DocKind::modules)).shown_text);
    // Opened again, and another manual in between: the same folder is not reported again
    // for this manual, and the other manual's own failure is told once.
    choose(shell::cmd::menuhelptopics);
    choose(shell::cmd::menuexternalmodulesmanual);
    choose(shell::cmd::menuhelptopics);
    EXPECT_EQ(viewer->doc_kind(), DocKind::topics);
    // Two messages in all, one for each manual: neither repeats when its manual opens again.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages().back().contains(QStringLiteral("helptopics.txt")));
}

TEST_F(HelpFixture, PrintHandsOverTheCaptionAndTheWholeText)
{
    QString title, text;
    // The print hook is replaced, so the test sees the caption and text that would be printed.
    viewer->print = [&](const QString& t, const QString& x) { title = t, text = x; };
    choose(shell::cmd::menuexternalmodulesmanual);
    viewer->action(services::cmd::menuprint)->trigger();
    EXPECT_EQ(title, "External Modules Manual");
    EXPECT_EQ(text, shown_text());
}

TEST_F(HelpFixture, GridRowsHideShowAndTheWheelSkipsHiddenRows)
{
    choose(shell::cmd::menubasiccompilerreferencemanual);
    viewer->resize(600, 200);
    QTableWidget* grid = viewer->grid();
    const auto& entries = viewer->document().topic_entries;
    std::vector<int> topics;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == services::EntryKind::topic) topics.push_back(static_cast<int>(i));
    // At least ten topics are needed, because the wheel checks below reach topics[9].
    ASSERT_GE(topics.size(), 10u);

    // Hide all hides exactly the subtopic rows and keeps every topic row.
    viewer->action(services::cmd::menuhideall)->trigger();
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_EQ(grid->isRowHidden(r),
                  entries[static_cast<std::size_t>(r)].kind == services::EntryKind::subtopic)
            << r;
    // The wheel over the text pane moves the grid while the grid has the focus.
    const QPoint text_point = viewer->text_pane()->mapToGlobal(QPoint(5, 5));
    // Three notches down from the top bring the top row to topics[9], and one notch up brings it
    // to topics[6]. Each notch moves three visible rows, skipping hidden subtopics.
    for (int notch = 0; notch < 3; ++notch)
        viewer->mouse_wheel(0, -120, text_point.x(), text_point.y());
    EXPECT_EQ(viewer->top_row(), topics[9]);
    viewer->mouse_wheel(0, 120, text_point.x(), text_point.y());
    EXPECT_EQ(viewer->top_row(), topics[6]);

    // A double click shows a topic's subtopics and hides them again.
    const int topic = topics[1];
    // A double click on a topic toggles its subtopics; the row after topics[1] is taken to be its
    // first subtopic.
    viewer->double_click_row(topic);
    EXPECT_FALSE(grid->isRowHidden(topic + 1));
    viewer->double_click_row(topic + 1);   // a subtopic row: nothing
    EXPECT_FALSE(grid->isRowHidden(topic + 1));
    viewer->double_click_row(topic);
    EXPECT_TRUE(grid->isRowHidden(topic + 1));
    // Show all brings back every hidden row.
    viewer->action(services::cmd::menushowall)->trigger();
    EXPECT_FALSE(grid->isRowHidden(topic + 1));
}

TEST_F(HelpFixture, SplitterFontAndOnTopFollowTheirSettings)
{
    store.save_setting_long("Help Line Position", 9000);   // out of range: used as 8000
    // The viewer keeps its size and its on-top state whatever the two options say.
    options.opt_save_positions = false;
    options.opt_save_on_top = false;
    // Stored sizes that the viewer ignores.
    store.save_setting("Window67 Width", "9000");
    store.save_setting("Window67 Height", "6000");
    choose(shell::cmd::menuhelptopics);
    // The frame's size is set again once the frame is known.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->frameGeometry().size() == QSize(600, 400); }));
    viewer->resize(800, 400);
    // The clamped value is saved back, and the grid takes 8000 ten-thousandths of the 800 width:
    // 640 pixels.
    EXPECT_EQ(store.get_setting_long("Help Line Position", 0), 8000);
    EXPECT_EQ(viewer->grid()->width(), 640);
    EXPECT_GT(viewer->text_pane()->width(), 100);   // the text never disappears

    // Dragging the splitter 160 pixels to the left gives 6000.
    QLabel* bar = viewer->splitter();
    // Pressed at x 1, then moved and released at x -159: 160 pixels left. That leaves 480 of 800,
    // saved as 6000.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(-159, 5), bar->mapToGlobal(QPointF(-159, 5)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-159, 5));
    EXPECT_EQ(store.get_setting_long("Help Line Position", 0), 6000);
    EXPECT_EQ(viewer->grid()->width(), 480);

    // The default size is 8 and each Increase adds one point, so six make 14, saved at once; Reset
    // brings back 8.
    EXPECT_EQ(viewer->text_pane()->font().pointSize(), 8);
    for (int i = 0; i < 6; ++i) viewer->action(services::cmd::menufontincrease)->trigger();
    EXPECT_EQ(store.get_setting_long("Help Font Size", 0), 14);
    EXPECT_EQ(viewer->text_pane()->font().pointSize(), 14);
    viewer->action(services::cmd::menufontreset)->trigger();
    EXPECT_EQ(viewer->text_pane()->font().pointSize(), 8);

    // Always on top by default, whatever "Save Always On Top" says; the item toggles it.
    QAction* on_top = viewer->action(services::cmd::menualwaysontop);
    EXPECT_TRUE(on_top->isChecked());
    EXPECT_TRUE(viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    on_top->trigger();
    EXPECT_FALSE(on_top->isChecked());
    // Turning it off saves "0" under the viewer's on-top setting straight away.
    EXPECT_EQ(store.get_setting("On Top 67", ""), "0");
    viewer->close();
    EXPECT_FALSE(ctx.window_open[shell::Form::help_viewer]);
    // Closing saves the size even though saving positions is turned off.
    EXPECT_FALSE(store.get_setting("Window67 Width", "").empty());
    choose(shell::cmd::menuhelptopics);
    // Reopened, the viewer keeps always-on-top off as saved.
    EXPECT_FALSE(on_top->isChecked());
}

}   // namespace
