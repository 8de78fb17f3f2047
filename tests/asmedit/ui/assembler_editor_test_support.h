/*
 * Gives the assembler editor window tests a fixture: a real editor window, opened and active, over
 * a recording fake of the editor shell and a source folder inside the test context's temporary
 * directory. The fake appends one text line to `calls` for each command the window sends, so tests
 * can compare the sequence the window issued. Only its clear and program-load paths change machine
 * memory, through the shell's real routines. The fixture helpers drive the window through its
 * named menu actions and read and write files in that folder.
 */
#pragma once

#include "editor/editor_shell.h"
#include "asmedit/asmedit_command_ids.h"
#include "asmedit/assembler_editor_window.h"
#include "platform/source_editor_widget.h"
#include "shell/files/file_access.h"
#include "shell/files/program_images.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QFile>
#include <QTest>

// The shell as a recording fake: every call is listed; the loader really loads.
struct FakeShell : editor::EditorShell {
    // Machine and options are borrowed from the test context and must outlive the fake.
    core::Machine& m;
    shell::Options& options;
    // One entry per command received, in arrival order; loads keep only the file name.
    std::vector<std::string> calls;
    // The run state and rate are plain fields, so a test can set them before a command reads them;
    // only start and stop change `running`.
    bool running = false;
    shell::SimRate rate = shell::SimRate::fast;
    // Shared by clear_memory and load_program_file, so a clear removes what an earlier load put
    // in.
    shell::LoadedProgram loaded;

    FakeShell(core::Machine& machine, shell::Options& o) : m(machine), options(o) {}
    bool sim_running() const override { return running; }
    shell::SimRate sim_rate() const override { return rate; }
    // Marks the simulation running, so a later sim_running() returns true until stop() is called.
    void start() override
    {
        calls.push_back("start");
        running = true;
    }
    void stop() override
    {
        calls.push_back("stop");
        running = false;
    }
    void step() override { calls.push_back("step"); }
    void select_rate(shell::SimRate r) override
    {
        calls.push_back("select_rate " + std::to_string(shell::rate_number(r)));
    }
    void run_to_next_basic_statement() override { calls.push_back("run_to_next_basic_statement"); }
    void toggle_basic_tracking() override { calls.push_back("toggle_basic_tracking"); }
    void disable_main_menus() override { calls.push_back("disable_main_menus"); }
    void enable_main_menus() override { calls.push_back("enable_main_menus"); }
    void clear_memory() override
    {
        calls.push_back("clear_memory");
        shell::clear_memory(m, loaded);
    }
    // Loads the built image for real at the configured offset, then returns a group number that
    // counts up: the first load returns 1, the second 2.
    platform::NoticeGroup load_program_file(const QString& path,
                                            const shell::BuiltImage& built) override
    {
        // Keeps only what follows the last slash, e.g. ".../src/prog.hex" is recorded as
        // "load_program_file prog.hex"; a path with no slash is kept whole, because lastIndexOf
        // returns -1.
        calls.push_back("load_program_file " + path.mid(path.lastIndexOf('/') + 1).toStdString());
        shell::load_program_file(m, loaded, shell::byte_path(path), options.obj_load_offset,
                                 &built.image);
        return {++loads};
    }
    // The loads begun; while `notices_showing`, every load's notices are still on the
    // screen. Each look at them is counted.
    std::uint64_t loads = 0;
    bool notices_showing = false;
    mutable int notice_looks = 0;
    // The group argument is ignored: every group gets the same answer.
    bool notices_pending(platform::NoticeGroup) const override
    {
        ++notice_looks;
        return notices_showing;
    }
    int program_size() const override { return loaded.program_size; }
    QStringList held;   // the files open in editor windows
    QStringList held_files() const override { return held; }
    // Approves every planned write, so save paths never stop at the shell's question.
    bool may_replace_files(shell::AnswerToken, const shell::PlannedWrites&, const QString&) override
    {
        return true;
    }
    void file_replaced(const shell::Written&, const platform::ReachedFolder&,
                       shell::AnswerToken) override
    {
    }
};

// Each test gets a new window, with `folder` as the last path, so file dialogs and relative names
// start in the source folder.
struct EditorFixture : testing::Test, TestContext<> {
    FakeShell shell_calls{m, options};
    // Ends in a slash, so helpers can append a bare file name.
    QString folder = dir.path() + QStringLiteral("/src/");
    std::unique_ptr<asmedit::AssemblerEditorWindow> w;

    EditorFixture()
    {
        QDir().mkpath(folder);
        options.last_path = folder;
        w = std::make_unique<asmedit::AssemblerEditorWindow>(ctx, windows, shell_calls);
        w->open_window();
        w->activateWindow();   // the menu keys act in the active window
        // A window that never becomes active fails the test here, before any menu key goes astray.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    platform::SourceEditor& source() { return *w->source_pane(); }
    platform::ListingView& listing() { return *w->listing_pane(); }
    void trigger(const char* name)
    {
        QAction* a = w->action(QString::fromLatin1(name));
        // On a missing action, ASSERT returns from this helper only; the calling test goes on
        // unless it checks for fatal failures.
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << (folder + name).toStdString();
        f.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile f(folder + name);
        // A file that cannot be opened reads as "<missing>", which no expected content in these
        // tests equals.
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll();
    }
    bool exists(const QString& name) { return QFile::exists(folder + name); }
    // Opens a file of the source folder through the File menu.
    void open(const QString& name)
    {
        // Scripts the next file dialog to return this path before the Open action asks for it.
        dialogs.script_files({{folder + name, 1}});
        trigger(asmedit::cmd::menuopen);
    }
    void type_source(const QByteArray& text)
    {
        // Replaces the whole editor text at once rather than typing key by key.
        source().set_editor_bytes(text);   // an edit: the source is modified
    }
};
