/*
 * Tests where windows open, using the EveryWindow fixture. Places far beyond the screen are stored
 * before the main window loads; then each tool window is opened through its menu action and must
 * land on a screen. The IN prompt, HEX prompt and ASCII keyboard each run through modal(), and
 * each must stand within 2 pixels of the screen's centre.
 */
#include "shell/command_ids.h"
#include "tests/app/whole_program.h"
#include "views/ascii_keyboard_dialog.h"
#include "views/value_prompt_dialog.h"

#include <QAction>
#include <QScreen>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST_F(EveryWindow, AStoredPlaceBeyondTheScreenOpensOnAScreen)
{
    using shell::Form;
    // Pairs a menu command id with the Form of the window it opens, so windows.window(form) can
    // find that window once the action has fired.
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
    // The places are stored before load(), which reads them; the main window's own place is
    // checked once it is shown.
    window->load();
    window->show();
    EXPECT_TRUE(on_a_screen(window.get())) << "main window";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* open = window->action(QString::fromLatin1(c.action));
        ASSERT_NE(open, nullptr);
        open->trigger();
        // The window is looked up only after trigger(), since a tool window such as a memory
        // editor may be made only when its item first opens it.
        const QWidget* w = windows.window(c.form);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(on_a_screen(w))
            << "frame at " << w->frameGeometry().x() << "," << w->frameGeometry().y();
    }
}

// The prompts of an IN and of a device, and the keyboard they open, stand in the
// middle of the screen wherever the window that opened them is.
TEST_F(EveryWindow, TheValuePromptsAndTheKeyboardOpenInTheMiddleOfTheScreen)
{
    struct Case {
        const char* dialog;
        Open open;
    };
    // Each dialog opens through its real static entry point. modal() looks at it from a zero-delay
    // timer while the call blocks, then closes it with done(0).
    const Case cases[] = {
        {"IN prompt",
         modal([this] { views::InPromptDialog::ask(ctx, run, "a", "b", window.get()); })},
        {"HEX prompt", modal([this] { views::HexPromptDialog::ask(ctx, window.get()); })},
        {"ASCII Keyboard",
         modal([this] { views::AsciiKeyboardDialog::pick(ctx, 65, window.get()); })},
    };
    window->load();
    window->show();
    window->setGeometry(10, 10, 300, 200);   // well away from the middle
    // The screen's centre, not the window's: at 10,10 a dialog centred on its parent would miss it
    // by far.
    const QPoint middle = window->screen()->geometry().center();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.open([&](QWidget* d) {
            ASSERT_NE(d, nullptr);
            // A Manhattan length of at most 2: an offset of 1,-1 passes, while 2,1 fails.
            const QPoint off = d->frameGeometry().center() - middle;
            EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
        });
    }
}

}   // namespace
