#include "shell/command_ids.h"
#include "tests/app/every_window.h"

#include <QAction>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST_F(EveryWindow, AStoredPlaceBeyondTheScreenOpensOnAScreen)
{
    using shell::Form;
    struct Case {
        const char* action;
        Form form;
    };
    const Case cases[] = {
        {shell::cmd::menueditor, Form::memory_editor},
        {shell::cmd::menueditor2, Form::memory_editor_2},
        {shell::cmd::menueditor3, Form::memory_editor_3},
        {shell::cmd::menuperipheral, Form::devices},
        {shell::cmd::menuassembler, Form::assembler_editor},
        {shell::cmd::menudisassembler, Form::disassembler},
        {shell::cmd::menuieee754, Form::ieee754},
        {shell::cmd::menulogviewer, Form::log_viewer},
        {shell::cmd::menuinteractive, Form::interactive_editor},
        {shell::cmd::menuio, Form::ports_editor},
        {shell::cmd::menuexternal, Form::modules},
        {shell::cmd::menuwatch, Form::watch},
    };
    // 60000 twips: 4000 pixels right of and below the origin, beyond the screen.
    store.save_setting(shell::window_key(Form::main, "Left"), "60000");
    store.save_setting(shell::window_key(Form::main, "Top"), "60000");
    for (const Case& c : cases) {
        store.save_setting(shell::window_key(c.form, "Left"), "60000");
        store.save_setting(shell::window_key(c.form, "Top"), "60000");
    }
    window->load();
    window->show();
    EXPECT_TRUE(on_a_screen(window.get())) << "main window";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* open = window->action(QString::fromLatin1(c.action));
        ASSERT_NE(open, nullptr);
        open->trigger();
        const QWidget* w = windows.window(c.form);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(on_a_screen(w))
            << "frame at " << w->frameGeometry().x() << "," << w->frameGeometry().y();
    }
}

}   // namespace
