/*
 * Tests the simulation log viewer with fixed-width records that logadd takes from a run or that
 * the viewer reads from a saved file. The vertical bar moves one record per step up to 30000
 * records and one page of 15 beyond that. Columns are coloured by position unless "No Colors" was
 * ticked when a record came in. Saved files reopen in place of the live log, and corrupt,
 * oversized or cancelled opens leave an empty live viewer.
 */
#include "debug_ui_support.h"

#include "debug/log_viewer_window.h"

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

std::string record(int n)
{
    char head[16];
    // The sixteen-byte buffer holds any int's digits; snprintf never writes past it.
    std::snprintf(head, sizeof head, "%-7d", n);
    std::string r = head;
    for (int c = 8; c <= 105; ++c) r += static_cast<char>('A' + c % 26);
    return r;
}

struct LogFixture : testing::Test {
    DebugContext t;
    debug::LogViewerWindow w{t.ctx, t.windows, nullptr};

    // Opening in the constructor gives every test a live viewer that takes records.
    LogFixture() { w.open_window(); }
    void add(int from, int to)
    {
        for (int n = from; n <= to; ++n) w.logadd(record(n));
    }
    QString write_file(const QString& name, const QByteArray& bytes)
    {
        QFile f(t.path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(LogFixture, ScrollBarGoesFromRecordsToPagesAbove30000)
{
    add(1, 15);
    EXPECT_FALSE(w.vertical_bar()->isEnabled());
    add(16, 16);
    EXPECT_TRUE(w.vertical_bar()->isEnabled());
    // Fifteen rows are shown, so 16 records give a maximum of 16 - 15 + 1 = 2, and 30000 records
    // give 29986.
    EXPECT_EQ(w.vertical_bar()->maximum(), 2);
    add(17, 30000);
    EXPECT_EQ(w.vertical_bar()->maximum(), 29986);
    w.vertical_bar()->setValue(29986);
    EXPECT_TRUE(w.row_text(14).startsWith("30000"));
    add(30001, 30001);
    // Past 30000 the bar counts pages of 15: 30001 records need ceil(30001 / 15) = 2001 pages, and
    // the last page holds only record 30001.
    EXPECT_EQ(w.vertical_bar()->maximum(), 2001);
    EXPECT_EQ(w.vertical_bar()->value(), 2001);
    EXPECT_TRUE(w.row_text(0).startsWith("30001"));
    EXPECT_TRUE(w.row_text(1).isEmpty());
    w.keep_last()->click();
    w.vertical_bar()->setValue(1);
    add(30002, 30016);   // every new record scrolls to the last page
    // 30016 records make 2002 pages, and page 2002 starts at record 2001 * 15 + 1 = 30016.
    EXPECT_EQ(w.vertical_bar()->value(), 2002);
    EXPECT_TRUE(w.row_text(0).startsWith("30016"));
}

TEST_F(LogFixture, ColumnsShownFromTheHorizontalPositionInTheirColours)
{
    add(1, 1);
    w.horizontal_bar()->setValue(46);
    // Bar value 46 shows 60 columns from column 46, which is substr(45, 60) of the record; row
    // column 59 is record column 105.
    EXPECT_EQ(w.row_text(0), QString::fromStdString(record(1).substr(45, 60)));
    EXPECT_TRUE(w.header_text().endsWith("L'"));
    EXPECT_EQ(w.row_colour(0, 59), QColor(255, 128, 255));   // column 105, L'
    w.horizontal_bar()->setValue(1);
    EXPECT_EQ(w.row_colour(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(w.row_colour(0, 13), QColor(255, 192, 128));
    // Added while "No Colors" is checked: white for good.
    w.no_colors()->click();
    add(2, 2);
    EXPECT_EQ(w.row_colour(0, 0), QColor(Qt::white));
    w.no_colors()->click();
    EXPECT_EQ(w.row_colour(0, 0), QColor(255, 0, 0));
    // Record 2 came in while "No Colors" was ticked, so unticking restores record 1's colour only.
    EXPECT_EQ(w.row_colour(1, 0), QColor(Qt::white));
}

TEST_F(LogFixture, SavedLogOpensAgainAndAFileIgnoresTheRun)
{
    add(1, 20);
    const QString saved = t.path(QStringLiteral("run.LOG"));
    t.dialogs.script_files({{saved, 1}});
    w.save_log_file();
    // The name was given with .LOG and the file is written as .log.
    const QString written = t.path(QStringLiteral("run.log"));
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << written.toStdString();
    const QByteArray bytes = f.readAll();
    // Twenty records of 105 characters, each ended by CR LF, make 107 bytes a line.
    EXPECT_EQ(bytes.size(), 20 * 107);
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromStdString(record(1) + "\r\n")));

    w.close_log_file();
    EXPECT_EQ(w.records().count(), 0);
    t.dialogs.script_files({{written, 1}});
    w.open_log_file();
    EXPECT_EQ(w.windowTitle(), "Simulation Log Viewer - run.log");
    ASSERT_EQ(w.records().count(), 20);
    EXPECT_EQ(w.records().raw(20), record(20));
    EXPECT_TRUE(w.file_menu()->isEnabled());
    EXPECT_FALSE(w.takes_records());   // the step makes no record for it
    w.logadd(record(99));
    w.logclean();
    EXPECT_EQ(w.records().count(), 20);   // a run neither adds nor empties
    // Overwriting asks first; No keeps the file.
    t.dialogs.script_files({{written, 1}});
    // The file now exists, so saving asks first; the scripted No stops the overwrite.
    t.dialogs.script_messages({platform::Answer::no});
    w.save_log_file();
    EXPECT_EQ(t.dialogs.messages().value(0),
              "Do you want to overwrite existing file " + written + "?");
}

TEST_F(LogFixture, LinesReadFromAFileWhileNoColorsIsTickedStayWhite)
{
    add(1, 3);
    const QString saved = t.path(QStringLiteral("white.log"));
    t.dialogs.script_files({{saved, 1}});
    w.save_log_file();
    w.no_colors()->click();
    t.dialogs.script_files({{saved, 1}});
    w.open_log_file();
    ASSERT_EQ(w.records().count(), 3);
    w.no_colors()->click();   // as records of a run: white for good
    EXPECT_EQ(w.row_colour(0, 0), QColor(Qt::white));
    EXPECT_EQ(w.row_colour(2, 13), QColor(Qt::white));
}

TEST_F(LogFixture, BadFilesGiveTheirNoticeAndAnEmptyLiveViewer)
{
    const std::string line = record(1) + "\r\n";
    struct Case {
        QByteArray bytes;
        const char* notice;
    };
    // The three ways a file is corrupt here: an empty last line, a 104-character record and a
    // 106-character record.
    const Case cases[] = {
        {QByteArray::fromStdString(line + "\r\n"),
         "The log file is corrupted."},   // last line empty
        {QByteArray::fromStdString(line + record(2).substr(0, 104) + "\r\n"),
         "The log file is corrupted."},
        {QByteArray::fromStdString(line + record(2) + "x\r\n"), "The log file is corrupted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        t.dialogs.clear_shown();
        t.dialogs.script_files({{write_file(QStringLiteral("bad.log"), c.bytes), 1}});
        w.open_log_file();
        EXPECT_EQ(t.dialogs.popups(), QStringList{c.notice});
        EXPECT_EQ(w.records().count(), 0);
        EXPECT_FALSE(w.log_file_open());
        EXPECT_TRUE(w.file_menu()->isEnabled());
    }
    t.dialogs.clear_shown();
    // No file is scripted, so the dialog counts as cancelled.
    w.open_log_file();   // cancelled: empty
    EXPECT_EQ(w.records().count(), 0);
    w.save_log_file();
    EXPECT_EQ(t.dialogs.popups(), QStringList{"Simulation Log Viewer is empty."});
}

TEST_F(LogFixture, FileOfTheLimitOpensAndOneMoreLineIsTooLarge)
{
    QByteArray bytes;
    const QByteArray line = QByteArray::fromStdString(record(7) + "\r\n");
    // Reserved for limit + 1 lines, so the extra line added later fits the same buffer.
    bytes.reserve(line.size() * (debug::log_limit + 1));
    for (int i = 0; i < debug::log_limit; ++i) bytes += line;
    t.dialogs.script_files({{write_file(QStringLiteral("full.log"), bytes), 1}});
    w.open_log_file();
    EXPECT_EQ(w.records().count(), debug::log_limit);
    EXPECT_EQ(w.vertical_bar()->maximum(), 30000);
    bytes += line;
    t.dialogs.script_files({{write_file(QStringLiteral("over.log"), bytes), 1}});
    w.open_log_file();
    EXPECT_EQ(t.dialogs.popups(), QStringList{"The log file too large."});
    EXPECT_EQ(w.records().count(), 0);
}

TEST_F(LogFixture, ClosingTheWindowDuringARead)
{
    QByteArray bytes;
    // Twenty thousand records make the read long enough to be caught while it is still in
    // progress.
    for (int i = 0; i < 20000; ++i) bytes += QByteArray::fromStdString(record(i) + "\r\n");
    t.dialogs.script_files({{write_file(QStringLiteral("long.log"), bytes), 1}});
    // The file dialog runs the event loop too: the close waits for the read to begin.
    bool closed = false;
    // The function captures itself by reference so it can schedule itself again on each pass of
    // the event loop until reading() turns true.
    std::function<void()> close_while_reading = [&] {
        if (!w.reading()) {
            QTimer::singleShot(0, &w, close_while_reading);
            return;
        }
        closed = true;
        w.close();
    };
    QTimer::singleShot(0, &w, close_while_reading);
    w.open_log_file();
    EXPECT_TRUE(closed);
    // Closing ends the read and leaves no records.
    EXPECT_FALSE(w.reading());
    EXPECT_EQ(w.records().count(), 0);
    EXPECT_FALSE(t.ctx.window_open[shell::Form::log_viewer]);
}

}   // namespace
