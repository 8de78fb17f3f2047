#pragma once

namespace shell {
struct AppContext;
class MainWindow;
class WheelHook;
class WindowRegistry;
}   // namespace shell

namespace asmedit {

// Joins the window to the program: the Tools item shell::cmd::menuinteractive shows it.
void install_interactive_editor(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                shell::MainWindow& main, shell::WheelHook& wheel);

}   // namespace asmedit
