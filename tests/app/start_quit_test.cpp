#include "app/program_join.h"
#include "platform/module_loader.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/main_window.h"
#include "shell/run/step_sequence.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_dialog_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<no file at " + path.toStdString() + ">";
    return f.readAll().toStdString();
}

// A user's folders of the test's own: the settings file, the lock, the data folder
// and the modules folder the program searches (under $HOME while Qt's test mode is on).
struct Home {
    QTemporaryDir dir;
    QString settings = dir.filePath(QStringLiteral("cfg/settings.ini"));
    QByteArray old_home = qgetenv("HOME");
    QByteArray old_data = qgetenv("XDG_DATA_HOME");

    Home()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        QDir().mkpath(dir.filePath(QStringLiteral("cfg")));
        QDir().mkpath(modules());
    }
    ~Home()
    {
        qputenv("HOME", old_home);
        qputenv("XDG_DATA_HOME", old_data);
    }
    static QString modules() { return platform::module_folders().front(); }
    void module(const QString& progid, const char* library) const
    {
        QFile f(modules() + QStringLiteral("/test.module"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        f.write("progid=" + progid.toUtf8() + "\nlibrary=" + library + "\n");
    }
    // No tips, no update check, the module in slot 1.
    void settings_with_module(const QString& progid) const
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << settings.toStdString();
        f.write(
            "[General]\nTips=1\nCheck%20For%20Updates%20Automatically=0\n"
            "External%20Module%201="
            + progid.toUtf8() + "\n");
    }
};

// The program as main() starts it, on the home's files, its way out counted.
struct Started {
    // `before` sees the program made, before it starts.
    explicit Started(const Home& home, const std::function<void(Started&)>& before = {})
        : settings(home.settings), instance(home.dir.filePath(QStringLiteral("z80corvantis.lock")))
    {
        EXPECT_TRUE(instance.acquire());
        program = std::make_unique<app::Program>(settings, dialogs, instance,
                                                 app::ProgramEnds{[this] { ++quits; }, [] {}},
                                                 home.dir.path() + QStringLiteral("/data/"));
        if (before) before(*this);
        program->start();
        EXPECT_TRUE(QTest::qWaitFor([this] { return program->main_window().isVisible(); }, 10000));
    }
    // A value of the session's end, saved where the open windows are remembered: in
    // the quit's own batch.
    void mark_the_session_end()
    {
        shell::AppContext& ctx = program->context();
        ctx.services.remember_open_windows = [&ctx, before = ctx.services.remember_open_windows] {
            if (before) before();
            ctx.settings.save_setting("Session End", "kept");
        };
    }
    // The slots are filled and their modules made in one go, after the start.
    bool module_made() const
    {
        shell::StepCalls* modules = program->context().services.steps.modules;
        return modules && modules->module_present(1);
    }
    bool lock_held(const Home& home) const
    {
        platform::SingleInstance second(home.dir.filePath(QStringLiteral("z80corvantis.lock")));
        return !second.acquire();
    }

    platform::SettingsStore settings;
    platform::ScriptedDialogService dialogs;
    platform::SingleInstance instance;
    int quits = 0;
    std::unique_ptr<app::Program> program;
};

// Each start below runs in a child process of the test (a death test, forked while the
// test program runs no program of its own), which the module is to end; a child still
// there after the wait ends normally, which the death test reports.
void no_core_file()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

void start_and_wait_for_the_module(const Home& home)
{
    no_core_file();
    Started started(home);
    QTest::qWait(10000);
    std::_Exit(0);
}

// Ends with 0 when the start says once why the module is left out, 1 otherwise.
void start_and_expect_the_skip(const Home& home, const QString& told)
{
    no_core_file();
    Started started(home);
    (void)QTest::qWaitFor([&] { return !started.dialogs.messages().isEmpty(); }, 10000);
    const QStringList messages = started.dialogs.messages();
    if (messages != QStringList{told})
        std::fprintf(stderr, "told: %s\n", messages.join(QLatin1Char('|')).toUtf8().constData());
    std::_Exit(messages == QStringList{told} ? 0 : 1);
}

void start_and_quit(const Home& home)
{
    no_core_file();
    Started started(home);
    started.mark_the_session_end();
    (void)QTest::qWaitFor([&] { return started.module_made(); }, 10000);
    started.program->main_window().close();
    (void)QTest::qWaitFor([&] { return started.quits == 1; }, 10000);
    std::_Exit(0);
}

// The loading mark was set inside the main window's load batch, so a module that
// crashed while loading took it along: every later start crashed the same way.
TEST(StartAndQuitDeathTest, AModuleThatCrashesWhileLoadingIsSkippedFromTheNextStartOn)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CORVANTIS_CRASH_MODULE)))
        << "crash module not found at " << CORVANTIS_CRASH_MODULE;
    Home home;
    home.module(QStringLiteral("Test.CrashOnLoad"), CORVANTIS_CRASH_MODULE);
    home.settings_with_module(QStringLiteral("Test.CrashOnLoad"));
    EXPECT_EXIT(start_and_wait_for_the_module(home), testing::KilledBySignal(SIGSEGV), "");
    ASSERT_NE(read_bytes(home.settings).find("External%20Module%201%20Loading=Test.CrashOnLoad"),
              std::string::npos)
        << read_bytes(home.settings);

    // The next start comes up and says why the module is left out.
    EXPECT_EXIT(
        start_and_expect_the_skip(
            home, QStringLiteral("Could not establish connection with External Module 1.\r\n"
                                 "The program ended while loading Test.CrashOnLoad last "
                                 "time, so it is skipped. To try it again, enter it anew "
                                 "with DEL and SET in Tools > External Modules.")),
        testing::ExitedWithCode(0), "");
}

// The modules were made while the main window's load processed events, before it
// was shown: a module's failure box stood alone on the screen for as long as it was
// open. The main window is on the screen first.
TEST(StartAndQuit, AModulesFailureBoxAtTheStartComesOverTheMainWindow)
{
    Home home;
    home.settings_with_module(QStringLiteral("No.Such"));
    struct AtTheBox {
        int boxes = 0;
        bool main_window_shown = false;
    } at_the_box;
    Started started(home, [&at_the_box](Started& s) {
        s.dialogs.on_message = [&at_the_box, &s](const QString&) {
            if (at_the_box.boxes++ == 0)
                at_the_box.main_window_shown = s.program->main_window().isVisible();
        };
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return at_the_box.boxes > 0; }, 10000));
    EXPECT_EQ(
        started.dialogs.messages(),
        QStringList{QStringLiteral("Could not establish connection with External Module 1.\r\n"
                                   "No *.module manifest declares this ProgID.")});
    EXPECT_TRUE(at_the_box.main_window_shown);
}

// The quit's batch was still open while the modules' release code ran: a module
// that hung or crashed there took the window places, the open windows and the
// last program with it.
TEST(StartAndQuitDeathTest, TheSessionIsOnDiskBeforeAModulesReleaseCodeRuns)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(CORVANTIS_RELEASE_MODULE)))
        << "release module not found at " << CORVANTIS_RELEASE_MODULE;
    struct Case {
        const char* progid;
        int signal;
    };
    for (const Case c : {Case{"Test.Hang", SIGALRM}, Case{"Test.Crash", SIGSEGV}}) {
        SCOPED_TRACE(c.progid);
        Home home;
        home.module(QString::fromLatin1(c.progid), CORVANTIS_RELEASE_MODULE);
        home.settings_with_module(QString::fromLatin1(c.progid));
        EXPECT_EXIT(start_and_quit(home), testing::KilledBySignal(c.signal), "");
        EXPECT_NE(read_bytes(home.settings).find("Session%20End=kept"), std::string::npos)
            << read_bytes(home.settings);
    }
}

// The program started with a module whose release code makes the file `note`, so a
// test sees whether the "could not be saved" box came before that code, before the
// lock went and before the quit.
struct QuitWithANote : testing::Test {
    Home home;
    QString note = home.dir.filePath(QStringLiteral("released"));
    bool prepared = prepare();
    Started started{home};
    struct AtTheBox {
        int quits = -1;
        bool lock_held = false;
        bool released = true;
    } at_the_box;

    bool prepare() const
    {
        qputenv("CORVANTIS_RELEASE_NOTE", QFile::encodeName(note));
        home.module(QStringLiteral("Test.Note"), CORVANTIS_RELEASE_MODULE);
        home.settings_with_module(QStringLiteral("Test.Note"));
        return true;
    }
    void SetUp() override
    {
        started.mark_the_session_end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.module_made(); }, 10000));
        ASSERT_TRUE(started.dialogs.messages().isEmpty()) << told();
        started.dialogs.on_message = [this](const QString& text) {
            if (!text.contains(QStringLiteral("could not be saved"))) return;
            at_the_box = {started.quits, started.lock_held(home), QFileInfo::exists(note)};
        };
    }
    ~QuitWithANote() override { qunsetenv("CORVANTIS_RELEASE_NOTE"); }
    bool quit()
    {
        started.program->main_window().close();
        return QTest::qWaitFor([&] { return started.quits == 1; }, 10000);
    }
    std::string told() const
    {
        return started.dialogs.messages().join(QLatin1Char('|')).toStdString();
    }
    void expect_the_last_box_before_the_release() const
    {
        EXPECT_EQ(at_the_box.quits, 0);
        EXPECT_TRUE(at_the_box.lock_held);
        EXPECT_FALSE(at_the_box.released);
        EXPECT_TRUE(QFileInfo::exists(note));   // released after the box
    }
};

// With a read-only settings folder the "could not be saved" box came after the quit
// was requested, and closed at once, and after the lock had gone. It comes while the
// program still holds its lock, before any module's release code and before the quit.
TEST_F(QuitWithANote, AFailedWriteAtTheQuitIsShownBeforeTheModulesAndTheLockGo)
{
    QFile::setPermissions(home.dir.filePath(QStringLiteral("cfg")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root writes into a read-only folder: a file size limit fails its write instead.
    std::optional<corvantis_test::FileSizeLimit> limit;
    if (::geteuid() == 0) limit.emplace(1);
    const bool quitted = quit();
    limit.reset();
    QFile::setPermissions(home.dir.filePath(QStringLiteral("cfg")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(quitted);
    ASSERT_EQ(started.dialogs.messages().size(), 1) << told();
    expect_the_last_box_before_the_release();
}

// The told mark of a failed write was never cleared: read-only settings, a change
// (told), writable again, a change (saved), read-only again, a change and the quit
// lost the session without a word. Each failure after a success is told, and the
// quit's always, before the modules' release code and before the lock goes.
TEST_F(QuitWithANote, AFailureAfterASuccessfulWriteAndAtTheQuitIsToldAgain)
{
    // A write fails part way as on a full disk (a read-only folder does not stop root).
    std::optional<corvantis_test::FileSizeLimit> full;
    struct Step {
        const char* what;
        bool disk_full;
        const char* font;   // the change made, or none: the quit
        qsizetype told;     // failures told so far
    };
    const Step steps[] = {{"a change that fails", true, "A", 1},
                          {"a change that is saved", false, "B", 1},
                          {"a change that fails again", true, "C", 2},
                          {"the quit", true, nullptr, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.disk_full && !full) full.emplace(1);
        if (!s.disk_full) full.reset();
        if (s.font) started.program->context().settings.save_setting("Main Font", s.font);
        else EXPECT_TRUE(quit());
        EXPECT_EQ(started.dialogs.messages().size(), s.told) << told();
    }
    full.reset();
    EXPECT_NE(read_bytes(home.settings).find("Main%20Font=B"), std::string::npos)
        << read_bytes(home.settings);
    expect_the_last_box_before_the_release();
}

}   // namespace
