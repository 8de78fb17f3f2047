#pragma once

#include "tests/app/every_window.h"

#include "asmedit/asmedit_command_ids.h"
#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basicedit_command_ids.h"
#include "editor/editor_command_ids.h"
#include "editor/source_file_window.h"
#include "editor/source_file_window_settings.h"
#include "platform/source_editor_widget.h"
#include "shell/command_ids.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace every_editor_test {

using platform::Answer;
using platform::SourceEditor;
using shell::Form;

// Every editor window of the program, each opened as the user opens it.
struct EditorCase {
    const char* name;
    Form form;
    const char* extension;
    bool marks;                // has bookmarks (and saves them with the file by default)
    const char* window_name;   // as the questions name it
};
inline constexpr EditorCase every_editor[] = {
    {"assembler editor", Form::assembler_editor, ".asm", true, "Assembler"},
    {"BASIC compiler window", Form::basic_editor, ".bas", true, "BASIC Compiler"},
    {"second BASIC editor", Form::basic_editor_2, ".bas", false, "Second BASIC Editor"},
};

// How every question and refusal of the write path ends: it names the window, as
// both BASIC windows share a caption, and the file.
inline QString named_file(const EditorCase& e, const QString& path)
{
    return QStringLiteral("\r\n\r\n") + QString::fromLatin1(e.window_name) + QStringLiteral(": ")
           + QDir::toNativeSeparators(path);
}

// The question before a window writes over its file changed elsewhere.
inline QString changed_elsewhere_question(const EditorCase& e, const QString& path)
{
    return QDir::toNativeSeparators(path)
           + QStringLiteral(
               " has been changed outside this window since it was opened. "
               "Save over it?")
           + named_file(e, path);
}

struct EveryEditor : EveryWindow {
    QString folder = path(QStringLiteral("src/"));

    EveryEditor()
    {
        QDir().mkpath(folder);
        options.last_path = folder;
        store.save_setting_long("Help To Improve Message", 1);   // no note before a compile
        basicedit::install_compile(ctx, run, windows, *window,
                                   *window->findChild<basicedit::BasicCompilerWindow*>());
        window->load();
    }
    editor::SourceFileWindow* open_editor(Form form)
    {
        const auto main_item = [this](const char* name) {
            window->action(QString::fromLatin1(name))->trigger();
        };
        if (form == Form::assembler_editor) main_item(shell::cmd::menuassembler);
        if (form == Form::basic_editor || form == Form::basic_editor_2)
            main_item(shell::cmd::menucompiler);
        if (form == Form::basic_editor_2)
            editor_at(Form::basic_editor)->action(basicedit::cmd::menuanothereditor)->trigger();
        editor::SourceFileWindow* w = editor_at(form);
        EXPECT_NE(w, nullptr);
        return w;
    }
    editor::SourceFileWindow* editor_at(Form form) const
    {
        return dynamic_cast<editor::SourceFileWindow*>(windows.window(form));
    }
    // "Undo Levels Number" of the editor's panes, stored and applied as Editor Setup does.
    void set_undo_levels(const EditorCase& e, platform::SourceEditor& pane, int levels)
    {
        if (e.form == Form::assembler_editor) {
            store.save_setting_long("A Undo Levels Number", levels);
            editor::apply_editor_settings_a(store, pane);
        } else {
            store.save_setting_long("C Undo Levels Number", levels);
            editor::apply_editor_settings_c(store, pane);
        }
    }
    // Runs `check` in every editor window with bookmarks and breakpoints.
    void in_each_marked_editor(
        const std::function<void(const EditorCase&, editor::SourceFileWindow&, SourceEditor&)>&
            check)
    {
        for (const EditorCase& e : every_editor) {
            if (!e.marks) continue;
            editor::SourceFileWindow* w = open_editor(e.form);
            ASSERT_NE(w, nullptr) << e.name;
            check(e, *w, *w->source_pane());
        }
    }
    static void command(editor::SourceFileWindow& w, const char* name)
    {
        QAction* a = w.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = folder + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
        f.write(bytes);
        return p;
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) return "<missing " + p.toUtf8() + ">";
        return f.readAll();
    }
    // Opens `p`, dropping what the window held.
    void open_file(editor::SourceFileWindow& w, const QString& p)
    {
        if (w.modified()) dialogs.script_messages({Answer::no});
        dialogs.script_files({{p, 1}});
        command(w, editor::cmd::menuopen);
        ASSERT_EQ(w.file_path(), p);
    }
};

// Where position `pos` of `p` stands on screen, a little inside its character.
inline QPoint point_of(SourceEditor& p, long pos)
{
    return {
        static_cast<int>(p.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 1,
        static_cast<int>(p.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2};
}

inline long text_end(SourceEditor& p)
{
    return p.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

// Drops `mime` onto `p` at position `pos`, as a drag from elsewhere ends.
inline void drop_on(SourceEditor& p, const QMimeData* mime, long pos)
{
    const QPoint at = point_of(p, pos);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(p.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(p.viewport(), &drop);
}

// Drags the selection of `p` with the mouse from position `inside`, as a user does;
// what the drag carries. Offscreen the drag ends at once, but its object stays until
// the events are next processed.
inline std::unique_ptr<QMimeData> drag_from(SourceEditor& p, long inside)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPoint at = point_of(p, inside);
    QTest::mousePress(p.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(p.viewport(), at + QPoint(30, 20));
    auto carried = std::make_unique<QMimeData>();
    const QList<QDrag*> drags = p.findChildren<QDrag*>();
    if (!drags.isEmpty() && drags.back()->mimeData())
        for (const QString& f : drags.back()->mimeData()->formats())
            carried->setData(f, drags.back()->mimeData()->data(f));
    QTest::mouseRelease(p.viewport(), Qt::LeftButton, {}, at + QPoint(30, 20));
    return carried;
}

}   // namespace every_editor_test
