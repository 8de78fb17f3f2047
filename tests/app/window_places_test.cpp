#include "tests/shell_ui/main_fixture.h"

#include "asmedit/assembler_editor_join.h"
#include "asmedit/interactive_editor_window.h"
#include "debug/debug_tools_join.h"
#include "disasm/disassembler_window.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_registry.h"
#include "views/modules_window.h"
#include "views/views_join.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <string>

namespace {

// The program's windows joined to the main window as main() joins them.
struct EveryWindow : MainFixture {
    EveryWindow()
    {
        views::install_modules(ctx, run, windows, *window);
        asmedit::install(ctx, run, *window, windows);
        debug::install(ctx, run, windows, window.get());
        disasm::install(ctx, windows, *window);
        asmedit::install_interactive_editor(ctx, windows, wheel, *window);
        views::install(ctx, run, window.get(), &windows, &wheel);
    }
    static bool on_a_screen(const QWidget* w)
    {
        return QGuiApplication::screenAt(w->frameGeometry().center()) != nullptr;
    }
};

TEST_F(EveryWindow, AStoredPlaceBeyondTheScreenOpensOnAScreen)
{
    struct Case { const char* action; int form; };
    const Case cases[] = {
        {"menueditor", 2},     {"menueditor2", 3},       {"menueditor3", 4},
        {"menuperipheral", 5}, {"menuassembler", 6},     {"menudisassembler", 9},
        {"menuieee754", 13},   {"menulogviewer", 16},    {"menuinteractive", 17},
        {"menuio", 20},        {"menuexternal", 21},     {"menuwatch", 39},
    };
    // 60000 twips: 4000 pixels right of and below the origin, beyond the screen.
    for (int form : {1, 2, 3, 4, 5, 6, 9, 13, 16, 17, 20, 21, 39}) {
        const std::string name = "Window" + std::to_string(form);
        store.save_setting(name + " Left", "60000");
        store.save_setting(name + " Top", "60000");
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
        EXPECT_TRUE(on_a_screen(w)) << "frame at " << w->frameGeometry().x() << ","
                                    << w->frameGeometry().y();
    }
}

}  // namespace
