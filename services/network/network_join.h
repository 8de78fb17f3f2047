#pragma once

class QWidget;

namespace shell {
struct AppContext;
class WindowRegistry;
}   // namespace shell

namespace services {

// Makes the update check and bug report windows (hidden), brings them to the
// main window's Help items and answers the silent check at start-up.
void install_network(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* main);

}   // namespace services
