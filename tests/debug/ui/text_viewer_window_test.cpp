/*
 * Tests the text viewer window. A file is read in pieces while the program goes on, with a
 * progress bar, and show_text replaces caption and content. The tests also check that font, size
 * and place settings come back and are saved, that printing receives caption and text, and that
 * closing stops a load. A log past shown_limit shows only its first whole lines and a line naming
 * the file, and a FIFO is refused without being opened.
 */
#include "debug_ui_support.h"

#include "debug/text_viewer_window.h"
#include "tests/support/unread_files.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include <sys/stat.h>

namespace {

TEST(TextViewerWindow, HugeLogLoadsInPiecesWithProgressAndWholeText)
{
    DebugContext t;
    const QString path = t.path(QStringLiteral("log.txt"));
    QByteArray line(105, 'x');
    line[0] = '\xB5';   // a Latin-1 byte survives
    // Each line is 105 bytes plus CR LF; in the text box CR LF becomes one break, so a line counts
    // 106 characters.
    line += "\r\n";
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i) bytes += line;   // about 3 MB: several pieces
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
    w.show_file(path);
    EXPECT_EQ(w.windowTitle(), path);
    EXPECT_TRUE(w.loading());   // the first piece only: the program goes on meanwhile
    EXPECT_TRUE(w.progress()->isVisible());
    // qWaitFor processes events while it polls, for up to twenty seconds, so the remaining pieces
    // can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.loading(); }, 20000));
    EXPECT_FALSE(w.progress()->isVisible());
    const QString text = w.text_box()->toPlainText();
    EXPECT_EQ(w.text_box()->blockCount(), 30001);   // the last line break ends an empty line
    EXPECT_EQ(text.size(), 30000 * 106);
    EXPECT_EQ(text.at(0), QChar(0xB5));
    w.copy_text();
    EXPECT_EQ(QApplication::clipboard()->text().size(), text.size());
}

TEST(TextViewerWindow, LaterCallerReplacesCaptionAndContentAndFontDefaultsComeBack)
{
    DebugContext t;
    t.store.save_setting_long("Viewer Font Size", 14);
    debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
    w.show_text(QStringLiteral("User Variables"), QStringLiteral("a\nb"));
    EXPECT_EQ(w.text_box()->font().pointSize(), 14);
    w.show_text(QStringLiteral("Instructions Usage Statistics"), QStringLiteral("c"));
    EXPECT_EQ(w.windowTitle(), "Instructions Usage Statistics");
    EXPECT_EQ(w.text_box()->toPlainText(), "c");
    w.close();
    EXPECT_FALSE(t.ctx.window_open[shell::Form::text_viewer]);
    // After closing, the stored font size is 10 rather than the 14 read on opening, and the font
    // name is Lucida Console.
    EXPECT_EQ(t.store.get_setting_long("Viewer Font Size", 0), 10);
    EXPECT_EQ(t.store.get_setting("Viewer Font Name", ""), "Lucida Console");
}

TEST(TextViewerWindow, PlaceAndSizeComeBackAndAreSavedAlsoWhenCentred)
{
    DebugContext t;
    t.store.save_setting("Window63 Width", "9000");
    t.store.save_setting("Window63 Height", "7500");
    t.store.save_setting("Window63 Left", "1500");
    t.store.save_setting("Window63 Top", "1500");
    {
        debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
        w.show_text(QStringLiteral("a"), QStringLiteral("b"));
        // Stored values are divided by 15: 9000 by 7500 gives 600 by 500 pixels.
        EXPECT_EQ(w.size(), QSize(600, 500));
        w.resize(700, 520);
        w.close();
        EXPECT_EQ(t.store.get_setting("Window63 Width", ""), "10500");
        // Saving multiplies by 15 again: 700 by 520 becomes 10500 by 7800.
        EXPECT_EQ(t.store.get_setting("Window63 Height", ""), "7800");
    }
    t.options.opt_save_positions = false;
    debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
    w.show_text(QStringLiteral("a"), QStringLiteral("b"));
    // Stored left and top of 1500 would place the window at 100, 100; with saving positions off,
    // it is centred instead.
    EXPECT_NE(w.pos(), QPoint(100, 100));   // centred, not at the stored place
    w.move(30, 40);
    w.close();
    EXPECT_NE(t.store.get_setting("Window63 Left", ""), "1500");   // saved all the same
}

TEST(TextViewerWindow, PrintTakesTheCaptionAsTitleAndTheWholeText)
{
    DebugContext t;
    debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
    QString title, text;
    // Replacing the print callback captures what a print would receive, with no printer involved.
    w.print = [&](const QString& a, const QString& b) {
        title = a;
        text = b;
    };
    w.show_text(QStringLiteral("User Variables"), QStringLiteral("x\ty\nz"));
    w.print_text();
    EXPECT_EQ(title, "User Variables");
    EXPECT_EQ(text, "x\ty\nz");
}

TEST(TextViewerWindow, ClosingDuringALoadStopsTheReader)
{
    DebugContext t;
    const QString path = t.path(QStringLiteral("log.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        // Three MiB are enough that the load is still running when close is called.
        f.write(QByteArray(3 << 20, 'y'));
    }
    debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
    w.show_file(path);
    ASSERT_TRUE(w.loading());
    w.close();
    EXPECT_FALSE(w.loading());
}

// log.txt past the viewer's bound is shown up to it, in whole lines, with a last line
// naming the file and its size; of a file of any size only that much is read, and a
// FIFO in its place is never opened. (The bound is made small: 64 MB in the viewer
// would take the test minutes.)
TEST(TextViewerWindow, ALogPastTheBoundShowsItsFirstPartAndAFifoIsNeverOpened)
{
    // A count below 0 means the process's read counter is unavailable, and the read-size checks
    // below would mean nothing.
    ASSERT_GE(corvantis_test::bytes_read_so_far(), 0)
        << "no read count at " << corvantis_test::process_io_path;
    DebugContext t;
    debug::TextViewerWindow w(t.ctx, t.windows, nullptr);
    w.shown_limit = 64 * 1024;
    const QString path = t.path(QStringLiteral("log.txt"));
    struct Case {
        const char* what;
        qint64 size;        // -1: a FIFO
        QByteArray lines;   // repeated to `size`, or empty for a sparse file of zeros
        QString shown;      // the viewer's text, %1 the path
        QStringList boxes;
    };
    const QString rest =
        QStringLiteral("The rest of the log is in the file %1, which has %2 bytes.");
    // The 100 GB sparse file is all zeros with no line break, so no whole line fits in the bound
    // and only the closing line is shown. With 11-byte lines, 65536 / 11 gives 5957 whole lines,
    // 65527 bytes, before the closing line.
    const Case cases[] = {
        {"100 GB", 100LL << 30, {}, rest.arg(path).arg(100LL << 30), {}},
        {"one line past the bound",
         64 * 1024 + 10,
         "abcdefghi\r\n",
         QStringLiteral("abcdefghi\n").repeated(64 * 1024 / 11)
             + rest.arg(path).arg(64 * 1024 + 10),
         {}},
        {"a FIFO",
         -1,
         {},
         {},
         {QStringLiteral("The file %1 is not a regular file, and is not opened.").arg(path)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        if (c.size < 0) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (c.lines.isEmpty()) {
            ASSERT_TRUE(corvantis_test::make_sparse_file(path, c.size));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
            QByteArray bytes;
            while (bytes.size() < c.size) bytes += c.lines;
            f.write(bytes.left(c.size));
        }
        t.dialogs.clear_shown();
        const long long before = corvantis_test::bytes_read_so_far();
        {
            // The watchdog is held only around show_file, so its fired() reports whether the FIFO
            // was opened by that call.
            std::optional<corvantis_test::FifoWatchdog> watchdog;
            if (c.size < 0) watchdog.emplace(path);
            w.show_file(path);
            EXPECT_FALSE(watchdog && watchdog->fired()) << "the FIFO was opened";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.loading(); }, 20000));
        // The bytes read stay below the bound plus 64 KiB, so the 100 GB file is never read
        // through.
        EXPECT_LT(corvantis_test::bytes_read_so_far() - before, w.shown_limit + 64 * 1024);
        EXPECT_EQ(w.text_box()->toPlainText(), c.shown);
        EXPECT_EQ(t.dialogs.messages(), c.boxes);
    }
}

}   // namespace
