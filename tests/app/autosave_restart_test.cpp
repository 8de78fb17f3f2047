// Autosave in the whole program: over two runs, the first ending in a crash with
// unsaved edits and the second reopening the file as it starts; and a run whose
// copies no folder takes.
#include "app/program_join.h"
#include "editor/editor_command_ids.h"
#include "editor/source_file_window.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/source_editor_widget.h"
#include "shell/main_window.h"
#include "shell/windows/window_registry.h"
#include "tests/editor/windows/every_editor.h"
#include "tests/support/qt_print.h"
#include "tests/support/scripted_dialog_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using every_editor_test::EditorCase;
using every_editor_test::every_editor;
using shell::Form;

// The editors open at start and reopen their files; copies every 3 minutes, three of them.
const QByteArray start_settings =
    "[General]\n"
    "Tips=1\n"
    "Check%20For%20Updates%20Automatically=0\n"
    "Auto%20Start%20Compiler=1\n"
    "Auto%20Start%20Assembler=1\n"
    "Assembler%20Auto%20Save%20Interval=3\n"
    "Assembler%20Auto%20Save%20Copies=3\n"
    "Basic%20Compiler%20Auto%20Save%20Interval=3\n"
    "Basic%20Compiler%20Auto%20Save%20Copies=3\n";
constexpr int ticks_per_copy = 3 * 4;

// One run of the program on the home's settings and data folder. It ends as a crash
// does: no quit, no question, the edits unsaved.
struct Session {
    explicit Session(const QTemporaryDir& home)
        : settings(home.filePath(QStringLiteral("settings.ini"))),
          instance(home.filePath(QStringLiteral("z80corvantis.lock")))
    {
        EXPECT_TRUE(instance.acquire());
        program = std::make_unique<app::Program>(settings, dialogs, instance,
                                                 app::ProgramEnds{[] {}, [] {}},
                                                 home.filePath(QStringLiteral("data/")));
        program->start();
        EXPECT_TRUE(QTest::qWaitFor([this] { return program->main_window().isVisible(); }, 10000));
    }
    // The editor as the user opens it; its autosave ticks only when the test says.
    editor::SourceFileWindow* editor(Form form)
    {
        shell::MainWindow& main = program->main_window();
        if (!program->windows().window(form)) {
            if (form == Form::assembler_editor)
                main.action(QString::fromLatin1(shell::cmd::menuassembler))->trigger();
            else main.action(QString::fromLatin1(shell::cmd::menucompiler))->trigger();
            if (form == Form::basic_editor_2)
                editor(Form::basic_editor)
                    ->action(QString::fromLatin1(basicedit::cmd::menuanothereditor))
                    ->trigger();
        }
        auto* w = dynamic_cast<editor::SourceFileWindow*>(program->windows().window(form));
        if (w) w->set_autosave_tick_ms(3600 * 1000);
        return w;
    }

    platform::SettingsStore settings;
    platform::ScriptedDialogService dialogs;
    platform::SingleInstance instance;
    std::unique_ptr<app::Program> program;
};

void command(editor::SourceFileWindow& w, const char* name)
{
    w.action(QString::fromLatin1(name))->trigger();
}

void interval_passes(editor::SourceFileWindow& w)
{
    for (int i = 0; i < ticks_per_copy; ++i) w.autosave_tick();
}

// The copies in the folder with the extension `ext`, and their bytes.
using Copies = std::map<std::string, std::string>;
Copies copies(const QString& folder, const char* ext)
{
    Copies files;
    const QStringList filter{QStringLiteral("*") + QString::fromLatin1(ext)};
    for (const QString& name : QDir(folder).entryList(filter, QDir::Files)) {
        QFile f(folder + name);
        files[name.toStdString()] =
            f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
    }
    return files;
}

std::string bytes(const platform::SourceEditor& pane)
{
    return pane.editor_bytes().toStdString();
}

// A home with the settings above (and `more`) and an empty source folder.
void make_home(const QTemporaryDir& home, const QByteArray& more = {})
{
    QFile f(home.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
    f.write(start_settings + more);
    f.close();
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("src"))));
}

// Writes src/prog<ext> holding "saved" and opens it in `w`; its path.
QString open_source(Session& s, editor::SourceFileWindow& w, const QTemporaryDir& home,
                    const char* ext)
{
    const QString source = home.filePath(QStringLiteral("src/prog")) + QString::fromLatin1(ext);
    QFile f(source);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << source.toStdString();
    f.write("saved\r\n");
    f.close();
    s.dialogs.script_files({{source, 1}});
    command(w, editor::cmd::menuopen);
    EXPECT_EQ(w.file_path(), source);
    return source;
}

// After a crash the program started again and wrote the reopened, unedited file over
// copy 1, which held the crash's edits: the numbering began at 1 in every run and a
// copy was written whether the text held edits or not. A copy of the text as read
// or saved protects nothing; a run's first copy goes after the newest one on disk.
// Each run holds every editor window that autosaves, all on a file or all untitled.
TEST(AutosaveAcrossRestarts, TheCopyWithTheCrashsEditsOutlivesTheNextRun)
{
    struct Row {
        const EditorCase& e;
        QString source;   // empty: untitled
        QString folder;
        std::string crash_text;
        std::string copy(int n) const
        {
            return (source.isEmpty() ? "UNTITLED" : "prog") + std::string(".autosave")
                   + std::to_string(n) + e.extension;
        }
    };
    for (const bool untitled : {false, true}) {
        SCOPED_TRACE(untitled ? "untitled" : "a file");
        QTemporaryDir home;
        make_home(home);
        std::vector<Row> rows;
        {
            Session first(home);
            for (const EditorCase& e : every_editor) {
                SCOPED_TRACE(e.name);
                editor::SourceFileWindow* w = first.editor(e.form);
                ASSERT_NE(w, nullptr);
                if (!w->autosave_running()) continue;   // a window that keeps no copies
                Row& row = rows.emplace_back(Row{e, {}, {}, {}});
                if (!untitled) row.source = open_source(first, *w, home, e.extension);
                row.folder = w->autosave_folder();
                // Four copies with edits: 1, 2, 3 and 1 again, the newest.
                platform::SourceEditor& pane = *w->source_pane();
                pane.set_caret_position(platform::SourceEditor::caret_end);
                for (int n : {1, 2, 3, 1}) {
                    QTest::keyClicks(&pane, "x");
                    interval_passes(*w);
                    EXPECT_EQ(copies(row.folder, e.extension)[row.copy(n)], bytes(pane)) << n;
                }
                row.crash_text = bytes(pane);
            }
        }
        ASSERT_GE(rows.size(), 2u) << "the assembler editor and the BASIC compiler window";

        Session second(home);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.e.name);
            editor::SourceFileWindow* w = second.editor(row.e.form);
            ASSERT_NE(w, nullptr);
            platform::SourceEditor& pane = *w->source_pane();
            ASSERT_EQ(w->file_path(), row.source);
            ASSERT_EQ(pane.editor_bytes(), untitled ? QByteArray() : QByteArray("saved\r\n"));
            ASSERT_EQ(w->autosave_folder(), row.folder);
            const Copies after_crash = copies(row.folder, row.e.extension);
            ASSERT_EQ(after_crash.size(), 3u);
            ASSERT_EQ(after_crash.at(row.copy(1)), row.crash_text);

            // Nothing typed, and an edit undone again: the text is the file's own.
            interval_passes(*w);
            EXPECT_EQ(copies(row.folder, row.e.extension), after_crash) << "with no edit";
            pane.set_caret_position(platform::SourceEditor::caret_end);
            QTest::keyClicks(&pane, "u");
            command(*w, editor::cmd::menuundo);
            ASSERT_FALSE(w->modified());
            interval_passes(*w);
            EXPECT_EQ(copies(row.folder, row.e.extension), after_crash) << "with an edit undone";

            // One edit, then no typing for longer than the copies last: the edit has its
            // copy, which is the newest from then on, and the crash's copy stays.
            QTest::keyClicks(&pane, "y");
            interval_passes(*w);
            Copies edited = copies(row.folder, row.e.extension);
            EXPECT_EQ(edited.size(), 3u);
            EXPECT_EQ(edited[row.copy(1)], row.crash_text);
            EXPECT_EQ(edited[row.copy(2)], bytes(pane));
            for (int idle = 0; idle <= 3; ++idle) interval_passes(*w);
            EXPECT_EQ(copies(row.folder, row.e.extension), edited) << "idle";

            // An edit after the idle time has its copy, after the newest one: the crash's
            // copy is the last to go.
            QTest::keyClicks(&pane, "y");
            interval_passes(*w);
            Copies now = copies(row.folder, row.e.extension);
            EXPECT_EQ(now[row.copy(3)], bytes(pane));
            EXPECT_EQ(now[row.copy(2)], edited[row.copy(2)]);
            EXPECT_EQ(now[row.copy(1)], row.crash_text);
        }
    }
}

// A copy that neither the source's autosave folder nor the data folder could take was
// left out without a word, and the user believed the edits protected. Each window
// says so once, in a pop-up naming the copy and why; not at every interval after,
// only again once a copy was written and then one failed. Never in a box, which
// would take the keys the user types: not even with "Show Confirmations" on.
TEST(AutosaveWrittenNowhere, IsToldOncePerWindowNamingTheCopy)
{
    // Where a folder would go stands a file, so it cannot be made.
    const auto block = [](const QString& folder) {
        QDir(folder).removeRecursively();
        QFile f(folder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << folder.toStdString();
        f.write("a file where the folder would go");
    };
    for (const bool untitled : {false, true}) {
        SCOPED_TRACE(untitled ? "untitled" : "a file");
        QTemporaryDir home;
        make_home(home, untitled ? "Show%20Confirmations=ON\n" : "");
        const QString data_copies = home.filePath(QStringLiteral("data/autosave"));
        const QString source_copies = home.filePath(QStringLiteral("src/autosave"));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        block(data_copies);
        if (!untitled) block(source_copies);
        // The folder whose copy is told first, and that takes copies again later.
        const QString first = untitled ? data_copies : source_copies;
        Session session(home);
        int windows = 0;
        for (const EditorCase& e : every_editor) {
            SCOPED_TRACE(e.name);
            editor::SourceFileWindow* w = session.editor(e.form);
            ASSERT_NE(w, nullptr);
            if (!w->autosave_running()) continue;   // a window that keeps no copies
            ++windows;
            if (!untitled) open_source(session, *w, home, e.extension);
            const std::string copy =
                (untitled ? "UNTITLED" : "prog") + std::string(".autosave1") + e.extension;
            const auto reason = [&](const QString& folder) {
                return QStringLiteral("\r\n%1/%2: %1 is not a folder.")
                    .arg(folder, QString::fromStdString(copy));
            };
            const QString told = QStringLiteral(
                                     "Auto Save could not write the copy %1; until a copy can be "
                                     "written, only Save keeps the edits.")
                                     .arg(QString::fromStdString(copy))
                                 + reason(first) + (untitled ? QString() : reason(data_copies));
            platform::SourceEditor& pane = *w->source_pane();
            const auto edit_and_wait = [&] {
                pane.set_caret_position(platform::SourceEditor::caret_end);
                QTest::keyClicks(&pane, "x");
                interval_passes(*w);
            };
            struct Step {
                const char* what;
                std::function<void()> before;
                int told;   // the pop-ups of this window so far
                bool written = false;
            };
            const Step steps[] = {
                {"the first copy", [] {}, 1},
                {"more edits, more intervals", [&] { edit_and_wait(); }, 1},
                {"a folder takes copies again", [&] { ASSERT_TRUE(QFile::remove(first)); }, 1,
                 true},
                {"and no longer", [&] { block(first); }, 2},
                {"nor after", [] {}, 2},
            };
            session.dialogs.clear_shown();
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                step.before();
                edit_and_wait();
                EXPECT_EQ(session.dialogs.popups(), QStringList(step.told, told));
                for (const auto& shown : session.dialogs.shown())
                    EXPECT_TRUE(shown.in_turn) << "waits for another window's notice";
                EXPECT_TRUE(session.dialogs.messages().isEmpty()) << "asked nothing";
                if (step.written) {
                    EXPECT_EQ(copies(first + QStringLiteral("/"), e.extension)[copy], bytes(pane));
                }
            }
        }
        EXPECT_GE(windows, 2) << "the assembler editor and the BASIC compiler window";
    }
}

}   // namespace
