#pragma once

namespace shell {
struct AppContext;
class MainWindow;
}   // namespace shell

namespace services {

class DeveloperPanelWindow;

// The developer panel behind the main window's hidden "QM" button (shown by F12
// and the access code): created once, at its first opening.
void install_developer_panel(shell::AppContext& ctx, shell::MainWindow& main);

}   // namespace services
