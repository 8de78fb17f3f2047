#include "app/program_join.h"
#include "asmedit/asmedit_command_ids.h"
#include "basicedit/basicedit_command_ids.h"
#include "editor/source_file_window.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/boxes/popup_window.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/windows/window_registry.h"
#include "tests/support/scripted_dialog_service.h"
#include "tests/support/unread_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace {

// The boxes scripted, the pop-ups in the program's own pop-up window, which keeps its
// time on its own timer: a notice stays for "Messages Duration" seconds.
class RealPopups : public platform::ScriptedDialogService {
public:
    explicit RealPopups(platform::SettingsStore& settings)
        : window({[&settings](const QString& n, int d) {
                      return static_cast<int>(settings.get_setting_long(n.toStdString(), d));
                  },
                  [&settings](const QString& n, int v) {
                      settings.save_setting_long(n.toStdString(), v);
                  }},
                 *this)
    {
    }
    void popup(QWidget* owner, const QString& text) override
    {
        ScriptedDialogService::popup(owner, text);
        window.showmessage(owner, text);
    }
    // Seen when the pop-up window shows it, not when it is queued.
    void popup_in_turn(QWidget* owner, const QString& text, platform::NoticeGroup group,
                       const platform::NoticeSeen& seen = {}) override
    {
        ScriptedDialogService::popup_in_turn(owner, text, group);
        window.showmessage_in_turn(owner, text, group, seen);
    }
    bool notices_pending(platform::NoticeGroup group) const override
    {
        return window.pending(group);
    }

    shell::PopupWindow window;
};

std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// The program as main() joins it, with an assembler source and a BASIC source open in
// their editors, each notice shown for ten seconds.
struct LoadNotices : testing::Test {
    QTemporaryDir dir;
    platform::SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    RealPopups dialogs{settings};
    platform::SingleInstance instance{dir.filePath(QStringLiteral("lock"))};
    int quits = 0;
    std::optional<app::Program> program;

    LoadNotices()
    {
        EXPECT_TRUE(instance.acquire());
        write(QStringLiteral("count.asm"), "\tLD A,1\r\n\tHALT\r\n");
        write(QStringLiteral("prog.bas"), "Dim i As Integer\r\ni = 1\r\nEnd\r\n");
        settings.save_setting_long("Tips", 1);
        settings.save_setting_long("Check For Updates Automatically", 0);
        settings.save_setting_long("Help To Improve Message", 1);
        settings.save_setting_long("Messages Duration", 10);
        settings.save_setting("Auto Start Asm File",
                              dir.filePath(QStringLiteral("count.asm")).toStdString());
        settings.save_setting("Auto Start Bas File",
                              dir.filePath(QStringLiteral("prog.bas")).toStdString());
        program.emplace(settings, dialogs, instance, app::ProgramEnds{[this] { ++quits; }, [] {}},
                        dir.path() + '/');
        program->start();
        trigger(main(), shell::cmd::menuassembler);
        trigger(main(), shell::cmd::menucompiler);
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        f.write(bytes);
    }
    shell::MainWindow& main() { return program->main_window(); }
    editor::SourceFileWindow* window(shell::Form form)
    {
        return dynamic_cast<editor::SourceFileWindow*>(program->windows().window(form));
    }
    static void trigger(shell::MainWindow& w, const char* name)
    {
        w.action(QString::fromLatin1(name))->trigger();
    }
    static void trigger(editor::SourceFileWindow* w, const char* name)
    {
        w->action(QString::fromLatin1(name))->trigger();
    }
    bool under_way() { return program->context().commands_under_way.any(); }
    // The latest load that gave a notice.
    platform::NoticeGroup last_load() const
    {
        platform::NoticeGroup last;
        for (const platform::ScriptedDialogService::Shown& s : dialogs.shown())
            last.load = std::max(last.load, s.group.load);
        return last;
    }
};

// Assemble & Load pressed again and again: each press waited in an event loop of its
// own until every notice queued so far had shown, the next press ran inside it, and so
// each held its folder's descriptors and the quit. The notices of one load belong
// together; a later load's replace them, and no command waits on another's: F9's
// report, which follows its own load's notices, no longer waits once they are replaced.
TEST_F(LoadNotices, PressedAgainAndAgainEveryLoadReplacesTheNoticesOfTheOneBefore)
{
    editor::SourceFileWindow* assembler = window(shell::Form::assembler_editor);
    editor::SourceFileWindow* basic = window(shell::Form::basic_editor);
    ASSERT_NE(assembler, nullptr);
    ASSERT_NE(basic, nullptr);
    ASSERT_EQ(assembler->file_path(), dir.filePath(QStringLiteral("count.asm")));
    ASSERT_EQ(basic->file_path(), dir.filePath(QStringLiteral("prog.bas")));

    // One of each first: whatever a first load opens for good is open before the count.
    trigger(assembler, asmedit::cmd::menuassembleload);
    trigger(main(), shell::cmd::menureload);
    const std::size_t descriptors = open_descriptors();

    // F9's report follows its own load's notices; a later load replaces them, and the
    // report waits no longer, while that load's notice still shows.
    const platform::NoticeGroup before = last_load();
    trigger(basic, basicedit::cmd::menucompileload);   // runs once the item's handler returns
    ASSERT_TRUE(QTest::qWaitFor([&] { return last_load().load > before.load; }, 10000));
    const platform::NoticeGroup compiled = last_load();
    EXPECT_TRUE(dialogs.window.pending(compiled));
    EXPECT_TRUE(under_way()) << "F9's report waits for its load's notices";
    trigger(assembler, asmedit::cmd::menuassembleload);
    const platform::NoticeGroup assembled = last_load();
    EXPECT_FALSE(dialogs.window.pending(compiled));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !under_way(); }, 10000));
    EXPECT_TRUE(dialogs.window.pending(assembled));

    // F8 pressed twenty times, and the main window's Reload between, each as soon as
    // the one before has loaded and returned. Each press is an event of its own, as a
    // key press is (a timer's slot is never run again while it runs).
    int presses = 0;
    bool returned = true;
    int held_at_a_press = 0;
    std::size_t most_descriptors = 0;
    platform::NoticeGroup pressed_at;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (presses == 40 || !returned || last_load().load == pressed_at.load) return;
        // Nothing of the presses before is left open or under way.
        most_descriptors = std::max(most_descriptors, open_descriptors());
        if (under_way()) ++held_at_a_press;
        pressed_at = last_load();
        returned = false;
        QTimer::singleShot(0, &main(), [&, f8 = presses++ % 2 == 0] {
            if (f8) trigger(assembler, asmedit::cmd::menuassembleload);
            else trigger(main(), shell::cmd::menureload);
            returned = true;
        });
    });
    presser.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses == 40 && returned && !under_way(); }, 10000))
        << presses << " presses";
    presser.stop();
    const platform::NoticeGroup last = last_load();
    EXPECT_EQ(last.load - assembled.load, 40u) << "every press loaded";
    EXPECT_TRUE(dialogs.window.pending(last)) << "nothing waited for the last load's notices";
    EXPECT_EQ(dialogs.window.waiting(), 0u) << "the earlier loads' notices are gone";
    EXPECT_EQ(most_descriptors, descriptors);
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(held_at_a_press, 0);

    // The quit goes on at once: no command is under way.
    main().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 5000));
    EXPECT_TRUE(dialogs.window.pending(last));
}

// A quit while F9 waited for its load's notices waited with them, silently: with ten
// seconds a notice and watch.dat a FIFO, the program ended some twenty seconds later,
// and a second quit changed nothing. A notice only informs: the quit goes ahead.
TEST_F(LoadNotices, AQuitDuringTheNoticesOfALoadGoesAheadAtOnce)
{
    editor::SourceFileWindow* basic = window(shell::Form::basic_editor);
    ASSERT_NE(basic, nullptr);
    const QString dat = dir.filePath(QStringLiteral("watch.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dat).constData(), 0600), 0) << dat.toStdString();
    const corvantis_test::FifoWatchdog watchdog(dat);
    const platform::NoticeGroup before = last_load();
    trigger(basic, basicedit::cmd::menucompileload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return last_load().load > before.load; }, 10000));
    ASSERT_TRUE(dialogs.window.pending(last_load()));
    ASSERT_TRUE(under_way()) << "F9's report waits for its load's notices";
    main().close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 1000)) << "the quit waited";
    EXPECT_FALSE(watchdog.fired()) << "the FIFO was opened";
}

// A watch.dat that is no regular file is told once. It was marked told when its notice
// was queued behind the load's "Operation completed": a second load before it showed
// replaced it, and no load told it again. It is told when it has shown.
TEST_F(LoadNotices, AWatchDatNoticeReplacedBeforeItShowedIsShownAtTheNextLoad)
{
    settings.save_setting_long("Messages Duration", 1);
    const QString dat = dir.filePath(QStringLiteral("watch.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dat).constData(), 0600), 0) << dat.toStdString();
    const corvantis_test::FifoWatchdog watchdog(dat);
    write(QStringLiteral("prog.hex"), ":010000007689\r\n:00000001FF\r\n");
    const QString told = QStringLiteral("The file %1 is not a regular file, and is not read.")
                             .arg(QDir::toNativeSeparators(dat));
    const auto showing = [&] {
        return dialogs.window.open()
               && dialogs.window.text_label()->text().remove(QLatin1Char('\n')) == told;
    };
    const auto queued = [&] { return dialogs.popups().count(told); };
    // Whatever the start showed has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.window.open(); }, 10000));

    ASSERT_TRUE(main().load_program_file(dir.filePath(QStringLiteral("prog.hex"))));
    ASSERT_EQ(queued(), 1);
    EXPECT_FALSE(showing()) << "it waits behind the load's own notice";
    // The second load within the first load's notice.
    ASSERT_TRUE(main().load_program_file(dir.filePath(QStringLiteral("prog.hex"))));
    EXPECT_EQ(queued(), 2) << "told again: the first was replaced before it showed";
    EXPECT_TRUE(QTest::qWaitFor(showing, 5000)) << "the notice never showed";

    // Seen: the next loads do not tell it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.window.open(); }, 5000));
    ASSERT_TRUE(main().load_program_file(dir.filePath(QStringLiteral("prog.hex"))));
    EXPECT_EQ(queued(), 2);
    EXPECT_FALSE(watchdog.fired()) << "the FIFO was opened";
}

}   // namespace
