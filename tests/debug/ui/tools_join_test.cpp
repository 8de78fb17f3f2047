#include "debug/debug_tools_window.h"
#include "debug/log_viewer_window.h"
#include "debug/text_viewer_window.h"
#include "debug/watch_window.h"
#include "tests/support/scripted_dialog_service.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"
#include "shell/pacer.h"
#include "shell/run_control.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The debugging tools joined to the program's main window and run control.
struct JoinedTools : testing::Test {
    QTemporaryDir dir;
    core::Machine m;
    shell::Options options;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    platform::ScriptedDialogService dialogs;
    shell::QtPacer pacer;
    shell::AppContext ctx{m, options, store, dialogs, pacer, dir.path() + QStringLiteral("/")};
    shell::WindowRegistry windows{ctx.window_open};
    shell::RunControl run{ctx};
    shell::WheelHook wheel{store};
    std::unique_ptr<shell::MainWindow> window;

    JoinedTools()
    {
        store.save_setting_long("Tips", 1);
        window = std::make_unique<shell::MainWindow>(ctx, run, windows, wheel);
        debug::install(ctx, run, windows, window.get());
    }
    ~JoinedTools() override { window.reset(); }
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

TEST_F(JoinedTools, LoadBuildsTheWatchListAndClearEmptiesIt)
{
    ASSERT_TRUE(window->load_program_file(copy_fixture_program(QStringLiteral("basic"))));
    trigger("menuwatch");
    auto* watch = dynamic_cast<debug::WatchWindow*>(windows.window(39));
    ASSERT_NE(watch, nullptr);
    watch->paint_now();
    EXPECT_TRUE(watch->display()->toPlainText().startsWith("count (FEFE) = \t0\nflags(0) (FEFB) = \t0\n"));
    window->clear_memory();
    watch->paint_now();
    EXPECT_EQ(watch->display()->toPlainText(), "");
}

TEST_F(JoinedTools, BreakpointsManagerNeedsALoadedProgram)
{
    trigger("menubreak");
    EXPECT_EQ(dialogs.popups(), QStringList{"Please load program file first."});
    EXPECT_FALSE(ctx.window_open[8]);
    ASSERT_TRUE(window->load_program_file(copy_fixture_program(QStringLiteral("basic"))));
    trigger("menubreak");
    EXPECT_TRUE(ctx.window_open[8]);
    window->clear_memory();   // a load closes it
    EXPECT_FALSE(ctx.window_open[8]);
}

TEST_F(JoinedTools, SteppedRunFeedsTheLogViewerAndALoggedStopShowsLogTxt)
{
    options.opt_logging = true;
    m.memory[0] = 0x3C;   // INC A
    m.memory[1] = 0x3C;
    trigger("menulogviewer");
    auto* log = dynamic_cast<debug::LogViewerWindow*>(windows.window(16));
    ASSERT_NE(log, nullptr);
    run.select_rate(1);
    run.start();
    run.step();
    run.step();
    EXPECT_EQ(log->records().count(), 2);
    EXPECT_EQ(log->records().raw(2).substr(0, 7), "2      ");
    run.stop();
    auto* viewer = dynamic_cast<debug::TextViewerWindow*>(windows.window(63));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), ctx.data_folder + "log.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->loading(); }));
    EXPECT_TRUE(viewer->text_box()->toPlainText().contains("INC A"));
    run.start();   // Start empties the live log
    EXPECT_EQ(log->records().count(), 0);
    run.stop();
}

}  // namespace
