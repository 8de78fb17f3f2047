#pragma once

namespace shell {
struct AppContext;
class MainWindow;
class RunControl;
class WindowRegistry;
}   // namespace shell

namespace basicedit {

class BasicCompilerWindow;

// Joins the BASIC editors to the program: the Tools item shell::cmd::menucompiler shows the
// compiler window, whose File menu opens the second editor. The windows are made
// once, owned by the main window, and reach the simulator through one
// editor::ShellEditorLink; the compiler window is returned for its compile part
// (install_compile), which binds its commands to it.
BasicCompilerWindow* install(shell::AppContext& ctx, shell::RunControl& run,
                             shell::WindowRegistry& windows, shell::MainWindow& main);

}   // namespace basicedit
