/*
 * Builds a fixture that sets up the BASIC compiler window and the second editor offscreen, both on
 * the same fake shell. The two windows are linked, and the compiler window is opened and made
 * active before any test body runs. Helpers trigger named actions on either window and read and
 * write files under the test's src/ folder. Opening a file queues the path as the file dialog's
 * next answer, then triggers the window's Open command, which consumes it. The destructor unlinks
 * the second editor before the members are destroyed.
 */
#pragma once

#include "basicedit/basic_compiler_window.h"
#include "basicedit/basicedit_command_ids.h"
#include "basicedit/second_basic_editor_window.h"
#include "platform/source_editor_widget.h"
#include "shell/files/file_access.h"
#include "tests/basicedit/basic_compile_fakes.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

// Both BASIC windows offscreen, their sources in the folder src/ of the test's own
// temporary folder.
struct BasicWindowFixture : testing::Test, TestContext<> {
    // Ends in a slash, so write, read and open can append a bare file name.
    QString folder = dir.path() + QStringLiteral("/src/");
    FakeBasicShell shell{m};
    std::unique_ptr<basicedit::BasicCompilerWindow> w;
    // Declared after w, so it is destroyed before w.
    std::unique_ptr<basicedit::SecondBasicEditorWindow> w2;

    BasicWindowFixture()
    {
        // Created before the windows are built, so the folder that last_path names already exists.
        QDir().mkpath(folder);
        // Set before construction; a second-editor test checks that it still equals folder after
        // opening a file elsewhere.
        options.last_path = folder;
        w = std::make_unique<basicedit::BasicCompilerWindow>(ctx, windows, shell);
        // Given the compiler window's keywords; a second-editor test compares keyword counts
        // against the compiler window's.
        w2 = std::make_unique<basicedit::SecondBasicEditorWindow>(ctx, windows, shell,
                                                                  w->keywords());
        w->set_second_editor(w2.get());
        w->open_window();
        w->activateWindow();
        // EXPECT rather than ASSERT, since a fatal assertion cannot return out of a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // The body runs before the members are destroyed, so w no longer points at w2 when w2 goes
    // first.
    ~BasicWindowFixture() override { w->set_second_editor(nullptr); }
    platform::SourceEditor& source() { return *w->editor(); }
    static void trigger(basicedit::BasicSourceWindow& win, const char* name)
    {
        QAction* a = win.action(QString::fromLatin1(name));
        // A failure here returns only from this helper, with the action's name in the message.
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    void trigger(const char* name) { trigger(*w, name); }
    static void write_file(const QString& path, const QByteArray& bytes)
    {
        // Parent folders are made first, so a path into a new subfolder such as inc/ can be
        // written.
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray read_file(const QString& path)
    {
        QFile f(path);
        // A missing file becomes readable text naming the path, so a failed comparison shows which
        // file was absent.
        if (!f.open(QIODevice::ReadOnly)) return "<missing " + path.toUtf8() + ">";
        return f.readAll();
    }
    void write(const QString& name, const QByteArray& bytes) { write_file(folder + name, bytes); }
    QByteArray read(const QString& name) { return read_file(folder + name); }
    void open(basicedit::BasicSourceWindow& win, const QString& path)
    {
        // Queues the path as the dialog's next answer; the Open command triggered next consumes
        // it.
        dialogs.script_files({{path, 1}});
        trigger(win, basicedit::cmd::menuopen);
    }
    void open(const QString& name) { open(*w, folder + name); }
};
