#include "asm/assembler.h"
#include "debug/breakpoints_window.h"
#include "debug/debug_tools_join.h"
#include "debug/log_viewer_window.h"
#include "debug/text_viewer_window.h"
#include "debug/watch_list.h"
#include "debug/watch_window.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"
#include "tests/support/unread_files.h"
#include "tests/support/assemble_in_folder.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

// The debugging tools joined to the program's main window and run control.
struct JoinedToolsRig : TestContext<shell::QtPacer> {
    shell::RunControl run{ctx};
    shell::WheelHook wheel{store};
    std::unique_ptr<shell::MainWindow> window;

    JoinedToolsRig()
    {
        store.save_setting_long("Tips", 1);
        window = std::make_unique<shell::MainWindow>(ctx, run, windows, wheel);
        debug::install(ctx, run, windows, window.get());
    }
    ~JoinedToolsRig() { window.reset(); }
    QString copy_fixture_program(const QString& folder)
    {
        const QDir from(QStringLiteral(CORVANTIS_FIXTURES "/") + folder);
        EXPECT_TRUE(from.exists()) << "fixture folder missing: " << from.path().toStdString();
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), dir.filePath(f));
        return dir.filePath(QStringLiteral("prog.hex"));
    }
    void trigger(const char* name)
    {
        QAction* a = window->action(QString::fromLatin1(name));
        ASSERT_TRUE(a && a->isVisible()) << name;
        a->trigger();
    }
};

struct JoinedTools : JoinedToolsRig, testing::Test {};

TEST_F(JoinedTools, LoadBuildsTheWatchListAndClearEmptiesIt)
{
    ASSERT_TRUE(window->load_program_file(copy_fixture_program(QStringLiteral("basic"))));
    trigger(shell::cmd::menuwatch);
    auto* watch = dynamic_cast<debug::WatchWindow*>(windows.window(shell::Form::watch));
    ASSERT_NE(watch, nullptr);
    watch->paint_now();
    EXPECT_TRUE(
        watch->display()->toPlainText().startsWith("count (FEFE) = \t0\nflags(0) (FEFB) = \t0\n"));
    window->clear_memory();
    watch->paint_now();
    EXPECT_EQ(watch->display()->toPlainText(), "");
}

// watch.dat over its bound, or no regular file (a FIFO, a folder), is passed over, left
// as it is, and said once, not at every load. A FIFO is never opened: opening it to
// read would wait for a writer.
TEST(JoinedWatchList, AWatchDatOverItsBoundOrNoRegularFileIsToldOnceAndLeftAsItIs)
{
    const qint64 over = debug::watch_file_bound.limit + 1;
    struct Case {
        const char* what;
        std::function<bool(const QString& dat)> make;
        QString told;                                   // %1 the file, %2 its size
        std::function<bool(const QString& dat)> kept;   // watch.dat as it was made
        bool fifo = false;
    };
    const QString not_regular =
        QStringLiteral("The file %1 is not a regular file, and is not read.");
    const Case cases[] = {
        {"over its bound",
         [&](const QString& dat) { return corvantis_test::make_sparse_file(dat, over); },
         QStringLiteral("The file %1 has %2 bytes, more than the 4 MB a watch list may have, and "
                        "is not read."),
         [&](const QString& dat) {
             return QFileInfo(dat).isFile() && QFileInfo(dat).size() == over;
         }},
        {"a FIFO",
         [](const QString& dat) { return ::mkfifo(QFile::encodeName(dat).constData(), 0600) == 0; },
         not_regular,
         [](const QString& dat) {
             struct stat st {};
             return ::lstat(QFile::encodeName(dat).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
         },
         true},
        {"a folder",
         [](const QString& dat) {
             return QDir().mkdir(dat) && corvantis_test::make_sparse_file(dat + "/kept", 1);
         },
         not_regular, [](const QString& dat) { return QFileInfo(dat + "/kept").isFile(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JoinedToolsRig rig;
        const QString dat = rig.ctx.data_folder + "watch.dat";
        ASSERT_TRUE(c.make(dat)) << dat.toStdString();
        const QString program = rig.copy_fixture_program(QStringLiteral("basic"));
        {
            std::optional<corvantis_test::FifoWatchdog> watchdog;
            if (c.fifo) watchdog.emplace(dat);
            ASSERT_TRUE(rig.window->load_program_file(program));
            ASSERT_TRUE(rig.window->load_program_file(program));
            EXPECT_FALSE(watchdog && watchdog->fired()) << "opened to be read";
        }
        const QString told =
            c.told.contains(QStringLiteral("%2")) ? c.told.arg(dat).arg(over) : c.told.arg(dat);
        EXPECT_EQ(rig.dialogs.popups().count(told), 1)
            << rig.dialogs.popups().join('|').toStdString();
        EXPECT_TRUE(c.kept(dat));
    }
}

// A load with its listing and watch.dat both passed over showed only watch.dat's
// notice: each pop-up replaced the one before, "Operation completed." too. The
// notices of one load wait their turn, each shown for the pop-up's whole time.
TEST_F(JoinedTools, TheNoticesOfOneLoadAreShownInTurn)
{
    const QString program = copy_fixture_program(QStringLiteral("basic"));
    const QString listing = dir.filePath(QStringLiteral("prog.lst"));
    ASSERT_TRUE(QFile::remove(listing));
    ASSERT_TRUE(corvantis_test::make_sparse_file(listing, 64 * 1024 * 1024 + 1))
        << listing.toStdString();
    const QString dat = ctx.data_folder + "watch.dat";
    ASSERT_TRUE(corvantis_test::make_sparse_file(dat, 4 * 1024 * 1024 + 1)) << dat.toStdString();
    dialogs.clear_shown();
    ASSERT_TRUE(window->load_program_file(program));
    QStringList told;
    for (const platform::ScriptedDialogService::Shown& s : dialogs.shown()) {
        ASSERT_EQ(s.kind, platform::ScriptedDialogService::Shown::Kind::popup)
            << s.text.toStdString();
        EXPECT_TRUE(s.in_turn) << s.text.toStdString();
        EXPECT_NE(s.group.load, 0u) << "a load's: " << s.text.toStdString();
        EXPECT_EQ(s.group, dialogs.shown().front().group) << "of one load";
        told << s.text;
    }
    ASSERT_EQ(told.size(), 3) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Operation completed.")))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(listing)) << told[1].toStdString();
    EXPECT_TRUE(told[2].contains(dat)) << told[2].toStdString();

    // The next load's notices are a group of their own, a later one, which replaces these.
    const platform::NoticeGroup first = dialogs.shown().front().group;
    dialogs.clear_shown();
    ASSERT_TRUE(window->load_program_file(program));
    ASSERT_FALSE(dialogs.shown().empty());
    for (const platform::ScriptedDialogService::Shown& s : dialogs.shown())
        EXPECT_GT(s.group.load, first.load) << s.text.toStdString();
}

TEST_F(JoinedTools, BreakpointsManagerNeedsALoadedProgram)
{
    trigger(shell::cmd::menubreak);
    EXPECT_EQ(dialogs.popups(), QStringList{"Please load program file first."});
    EXPECT_FALSE(ctx.window_open[shell::Form::breakpoints]);
    ASSERT_TRUE(window->load_program_file(copy_fixture_program(QStringLiteral("basic"))));
    trigger(shell::cmd::menubreak);
    EXPECT_TRUE(ctx.window_open[shell::Form::breakpoints]);
    window->clear_memory();   // a load closes it
    EXPECT_FALSE(ctx.window_open[shell::Form::breakpoints]);
}

TEST_F(JoinedTools, SteppedRunFeedsTheLogViewerAndALoggedStopShowsLogTxt)
{
    options.opt_logging = true;
    m.memory[0] = 0x3C;   // INC A
    m.memory[1] = 0x3C;
    trigger(shell::cmd::menulogviewer);
    auto* log = dynamic_cast<debug::LogViewerWindow*>(windows.window(shell::Form::log_viewer));
    ASSERT_NE(log, nullptr);
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    run.step();
    run.step();
    EXPECT_EQ(log->records().count(), 2);
    EXPECT_EQ(log->records().raw(2).substr(0, 7), "2      ");
    run.stop();
    auto* viewer = dynamic_cast<debug::TextViewerWindow*>(windows.window(shell::Form::text_viewer));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), ctx.data_folder + "log.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->loading(); }));
    EXPECT_TRUE(viewer->text_box()->toPlainText().contains("INC A"));
    run.start();   // Start empties the live log
    EXPECT_EQ(log->records().count(), 0);
    run.stop();
}

// A logged run whose log.txt passes what the viewer may hold: Stop shows the log's
// first part, in whole lines, and its last line says where the rest is. (The viewer's
// bound is made small here: 64 MB of text in the viewer would take the test minutes.)
TEST_F(JoinedTools, ALoggedStopPastTheViewersBoundShowsTheFirstPartAndNamesTheFile)
{
    options.opt_logging = true;
    m.memory[0] = 0x18;   // JR 0000h, for ever
    m.memory[1] = 0xFE;
    auto* viewer = window->findChild<debug::TextViewerWindow*>();
    ASSERT_NE(viewer, nullptr);
    viewer->shown_limit = 16 * 1024;
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    for (int i = 0; i < 400; ++i) run.step();
    run.stop();
    const QString path = ctx.data_folder + "log.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray log = file.readAll();
    ASSERT_GT(log.size(), viewer->shown_limit);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(viewer->windowTitle(), path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->loading(); }));
    QByteArray head = log.left(viewer->shown_limit);
    head.truncate(head.lastIndexOf('\n') + 1);
    head.replace("\r\n", "\n");
    const QString text = viewer->text_box()->toPlainText();
    EXPECT_EQ(text.left(head.size()), QString::fromLatin1(head));
    EXPECT_EQ(text.mid(head.size()),
              QStringLiteral("The rest of the log is in the file %1, which has %2 bytes.")
                  .arg(path)
                  .arg(log.size()));
}

// A program that writes thirty watched variables in turn and calls a routine far
// down its listing, run to a breakpoint after its last call with the watch window and the breakpoints
// manager open: at Ultimate, where the steps run in batches, it leaves both
// windows as at Fast, where every step makes its calls.
TEST(ToolsAtUltimate, LeaveTheWindowsAsSingleStepsDo)
{
    struct Outcome {
        std::int64_t instructions = 0;
        int watch_view = 0, listing_view = 0, marker_row = 0;
        std::vector<QColor> colours;
        QString watch_text;
    };
    const auto run_to_breakpoint = [](shell::SimRate rate) {
        JoinedToolsRig r;
        std::string source =
            "\tORG 0\n\tLD SP,0F000H\n\tLD BC,150\n"
            "OUTER:\tLD HL,4000H\n\tLD D,30\n"
            "INNER:\tLD (HL),C\n\tINC HL\n\tINC HL\n\tDEC D\n\tJR NZ,INNER\n"
            "\tCALL FAR\n\tLD A,C\n\tAND 7\n\tADD A,A\n\tLD L,A\n\tLD H,40H\n"
            "\tLD (HL),B\n\tDEC BC\n\tLD A,B\n\tOR C\n\tJP NZ,OUTER\n\tLD (4032H),A\n\tCALL FAR\n"
            "DONE:\tHALT\n";
        for (int i = 0; i < 80; ++i) source += "\tNOP\n";
        source += "FAR:\tLD (4050H),A\n\tLD (4038H),A\n\tRET\n\tEND\n";
        const std::filesystem::path folder = r.dir.path().toStdString();
        {
            std::ofstream out(folder / "loop.asm", std::ios::binary);
            out << source;
        }
        int mode = 1000;
        assembler::Assembly assembly;
        EXPECT_EQ(corvantis_test::assemble_in_folder(folder, "loop.asm", mode, {}, {}, assembly),
                  0);
        std::string variables;
        for (int i = 0; i < 30; ++i)
            variables += "v" + std::to_string(i) + ",3," + std::to_string(0x4000 + 2 * i) + ",0,";
        const QString obj = r.dir.filePath(QStringLiteral("loop.obj"));
        std::ofstream(folder / "watch.dat", std::ios::binary)
            << "file1|" << obj.toLower().toStdString() << "|" << variables << "\r\n";
        EXPECT_TRUE(r.window->load_program_file(obj));
        r.trigger(shell::cmd::menuwatch);
        r.trigger(shell::cmd::menubreak);
        auto* watch = dynamic_cast<debug::WatchWindow*>(r.windows.window(shell::Form::watch));
        auto* manager =
            dynamic_cast<debug::BreakpointsWindow*>(r.windows.window(shell::Form::breakpoints));
        EXPECT_TRUE(watch && manager);
        Outcome o;
        if (!watch || !manager) return o;
        r.run.state.breakpoints[0] = 0x28;   // DONE, after the last call of FAR
        r.run.routes_changed();
        r.run.select_rate(rate);
        r.run.start();   // returns at the breakpoint
        EXPECT_EQ(r.m.reg_pc, 0x28);
        watch->paint_now();
        manager->paint_now();
        o.instructions = r.m.instruction_count;
        o.watch_view = watch->scroll_bar()->value();
        o.listing_view = manager->scroll_bar()->value();
        o.marker_row = manager->pc_marker_row();
        for (int line = 0; line < 30; ++line) o.colours.push_back(watch->line_colour(line));
        o.watch_text = watch->display()->toPlainText();
        r.run.stop();
        return o;
    };
    const Outcome fast = run_to_breakpoint(shell::SimRate::extremely_fast),
                  ultimate = run_to_breakpoint(shell::SimRate::ultimate);
    EXPECT_GT(fast.instructions, 20000);
    EXPECT_EQ(ultimate.instructions, fast.instructions);
    EXPECT_GT(fast.watch_view, 1);   // both windows followed the run
    EXPECT_GT(fast.listing_view, 1);
    EXPECT_EQ(ultimate.watch_view, fast.watch_view);
    EXPECT_EQ(ultimate.listing_view, fast.listing_view);
    EXPECT_EQ(ultimate.marker_row, fast.marker_row);
    EXPECT_EQ(ultimate.colours, fast.colours);
    EXPECT_EQ(ultimate.watch_text, fast.watch_text);
}

}   // namespace
