/*
 * Builds a test fixture with a main window over the TestContext's context and a QtPacer, with its
 * own RunControl and WheelHook made from that context. The Tips setting is saved before the window
 * is made. Helpers write test files into the context's folder, read a register panel value's text,
 * and check the top menus.
 */
#pragma once

#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/register_panel_widget.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <memory>

// A main window over a context of its own: settings in a temporary folder,
// scripted dialogs, the tips already seen.
struct MainFixture : testing::Test, TestContext<shell::QtPacer> {
    using Options = shell::Options;
    // Base classes are built before members, so the ctx and store from TestContext are ready here
    // for run, wheel and the window.
    shell::RunControl run{ctx};
    shell::WheelHook wheel{store};
    std::unique_ptr<shell::MainWindow> window;

    MainFixture()
    {
        store.save_setting_long("Tips", 1);
        window = std::make_unique<shell::MainWindow>(ctx, run, windows, wheel);
        // Each time the pacer is about to serve events, the window first paints whatever it has
        // marked dirty.
        pacer.before_events = [this] { window->paint_if_dirty(); };
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString panel(const char* name) const
    {
        return window->panel()->value(QString::fromLatin1(name))->text();
    }
    bool menus_enabled() const
    {
        for (const char* name : {shell::cmd::menu1, shell::cmd::menusim, shell::cmd::menurate,
                                 shell::cmd::menu4, shell::cmd::menuhelp}) {
            const QAction* a = window->menu(QString::fromLatin1(name))->menuAction();
            // Only a visible menu whose action is disabled makes the result false; a hidden menu
            // is passed over.
            if (a->isVisible() && !a->isEnabled()) return false;   // hidden is disabled too
        }
        return true;
    }
};
