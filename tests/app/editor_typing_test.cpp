#include "tests/app/every_window.h"

#include "asmedit/editor_setup_dialog.h"
#include "basicedit/basic_compiler_window.h"
#include "editor/source_file_window.h"
#include "platform/source_editor_widget.h"
#include "editor/editor_command_ids.h"
#include "shell/command_ids.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <Qsci/qscicommandset.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The source-file windows: their menus' keys must reach the menus.
std::vector<QWidget*> editor_windows()
{
    std::vector<QWidget*> found;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<editor::SourceFileWindow*>(w)) found.push_back(w);
    return found;
}

// A key bound by the editor control wins over a menu item's while the control has
// the focus (Ctrl+D duplicated the line instead of running Definition).
TEST_F(EveryWindow, NoEditorKeyShadowsAMenuShortcutOfAnEditorWindow)
{
    ctx.services.show_assembler_source({});   // made at its first opening
    const std::vector<QWidget*> windows_found = editor_windows();
    std::set<std::string> kinds;
    for (QWidget* w : windows_found) kinds.insert(w->metaObject()->className());
    EXPECT_EQ(kinds, (std::set<std::string>{"asmedit::AssemblerEditorWindow",
                                            "basicedit::BasicCompilerWindow",
                                            "basicedit::SecondBasicEditorWindow"}));
    for (QWidget* w : windows_found) {
        SCOPED_TRACE(w->metaObject()->className());
        const auto* pane = w->findChildren<platform::SourceEditor*>().front();
        for (QAction* a : w->findChildren<QAction*>()) {
            // Items left to the pane on purpose: it binds the same command itself.
            if (a->shortcutContext() == Qt::WidgetShortcut) continue;
            for (const QKeySequence& k : a->shortcuts()) {
                if (k.isEmpty()) continue;
                const QsciCommand* c =
                    const_cast<platform::SourceEditor*>(pane)->standardCommands()->boundTo(
                        k[0].toCombined());
                EXPECT_EQ(c, nullptr)
                    << k.toString().toStdString() << " of \"" << a->text().toStdString()
                    << "\" is bound to \"" << (c ? c->description().toStdString() : "") << '"';
            }
        }
    }
}

// Editor Setup's "Auto Case Control Enabled" (on by default): a keyword typed in
// any case takes the compiler's spelling when the word ends; words in a comment
// or a string keep theirs. Switched off in the dialog, typing changes nothing.
TEST_F(EveryWindow, AutoCaseGivesFinishedKeywordsTheCompilersSpelling)
{
    auto* basic = window->findChild<basicedit::BasicCompilerWindow*>();
    ASSERT_NE(basic, nullptr);
    basic->open_window();
    basic->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(basic));
    platform::SourceEditor& e = *basic->editor();
    e.setFocus();
    QTest::keyClicks(&e, "dim x as INTEGER\rfor x = 1 to 2 ' next x \"to\"\r");
    EXPECT_EQ(e.editor_bytes(),
              QByteArray("Dim x As Integer\r\nFor x = 1 To 2 ' next x \"to\"\r\n"));

    // The dialog is modal: switch the row off and save from inside its loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<asmedit::EditorSetupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->click_row(0, 15);   // "Auto Case Control Enabled"
        d->save();
    });
    basic->action(QString(shell::cmd::menueditorsetup))->trigger();
    e.clear_editor();
    e.setFocus();
    QTest::keyClicks(&e, "dim x as integer\r");
    EXPECT_EQ(e.editor_bytes(), QByteArray("dim x as integer\r\n"));
}

}   // namespace
