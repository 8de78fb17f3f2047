#pragma once

#include "tests/app/every_window.h"

#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_compiler_window.h"
#include "services/autostart/auto_start_join.h"
#include "services/help/help_join.h"
#include "services/help/help_viewer_window.h"
#include "services/network/network_join.h"
#include "services/shortcuts/shortcut_panel_join.h"
#include "services/themes/theme_join.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

// A window is opened, handed to a look, and a dialog closed again.
using Look = std::function<void(QWidget* window)>;
using Open = std::function<void(const Look&)>;

// A modal dialog through its real entry point: the look sees it while it runs.
inline Open modal(std::function<void()> exec)
{
    return [exec](const Look& look) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            look(d);
            seen = true;
            if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->done(0);
        });
        exec();
        EXPECT_TRUE(seen);
    };
}

// A dialog made as its window makes it, shown without blocking.
inline Open made(std::function<std::unique_ptr<QWidget>()> make)
{
    return [make](const Look& look) {
        std::unique_ptr<QWidget> d = make();
        d->show();
        QApplication::processEvents();
        look(d.get());
    };
}

// Every window and service joined as main() joins them.
struct WholeProgram : EveryWindow {
    WholeProgram()
    {
        basicedit::install_compile(ctx, run, windows, *window,
                                   *window->findChild<basicedit::BasicCompilerWindow*>());
        help = services::install_help(ctx, windows, window.get(), &wheel);
        services::install_shortcuts_panel(ctx, *window);
        services::install_auto_start(ctx, *window);
        services::install_theme_items(ctx, windows, *window);
        services::install_network(ctx, windows, window.get());
    }
    // A tool window through its menu item; one painted or scaled only as it loads
    // is closed again.
    Open tool(const char* item, shell::Form form, bool close_after = false)
    {
        return [this, item, form, close_after](const Look& look) {
            if (!windows.window(form)) window->action(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
            look(windows.window(form));
            if (close_after) dynamic_cast<shell::ToolWindow*>(windows.window(form))->unload();
        };
    }
    services::HelpViewerWindow* help = nullptr;
};
