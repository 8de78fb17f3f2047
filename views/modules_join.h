#pragma once

namespace shell {
struct AppContext;
class MainWindow;
class RunControl;
class WindowRegistry;
}   // namespace shell

namespace views {

// Joins the external modules and the server to the program: the slots, the step and
// port routes, the Tools item, the session-bus server.
void install_modules(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
                     shell::MainWindow& main);

}   // namespace views
