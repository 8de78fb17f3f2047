#pragma once

#include "services/autostart/auto_start.h"

#include <QObject>

namespace shell {
struct AppContext;
class MainWindow;
}   // namespace shell

namespace services {

// Auto start in the program: the main window's load ends with it, its unload
// remembers the open windows, and Options "Auto Start Options" sets it.
class AutoStarter : public QObject {
    Q_OBJECT
public:
    AutoStarter(shell::AppContext& ctx, shell::MainWindow& main);

    void auto_start_windows();
    void remember_open_windows();
    void show_options();   // the dialog, modal

    // The options in memory, from the start-up to the exit.
    const AutoStartOptions& options() const { return m_options; }

private:
    shell::AppContext& m_ctx;
    shell::MainWindow& m_main;
    AutoStartOptions m_options;
};

AutoStarter* install_auto_start(shell::AppContext& ctx, shell::MainWindow& main);

}   // namespace services
