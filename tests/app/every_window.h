/*
 * Test fixture that builds on MainFixture and, in its constructor, joins each module's windows to
 * the main window, so tests start from a fully joined program. It adds a helper that tells whether
 * a widget's frame centre lies on any screen.
 */
#pragma once

#include "tests/support/main_fixture.h"

#include "asmedit/assembler_editor_join.h"
#include "asmedit/interactive_editor_join.h"
#include "basicedit/basic_editor_join.h"
#include "debug/debug_tools_join.h"
#include "disasm/disassembler_join.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_registry.h"
#include "views/modules_join.h"
#include "views/views_join.h"

#include <QGuiApplication>
#include <QScreen>

// The program's windows joined to the main window as main() joins them.
struct EveryWindow : MainFixture {
    EveryWindow()
    {
        views::install_modules(ctx, run, windows, *window);
        asmedit::install(ctx, run, windows, *window);
        basicedit::install(ctx, run, windows, *window);
        debug::install(ctx, run, windows, window.get(), &wheel);
        disasm::install(ctx, windows, *window);
        asmedit::install_interactive_editor(ctx, windows, *window, wheel);
        views::install(ctx, run, windows, window.get(), &wheel);
    }
    static bool on_a_screen(const QWidget* w)
    {
        // screenAt gives null when the point lies on no screen, so a window centred off every
        // screen gives false.
        return QGuiApplication::screenAt(w->frameGeometry().center()) != nullptr;
    }
};
