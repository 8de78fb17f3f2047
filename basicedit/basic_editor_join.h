#pragma once

namespace shell {
struct AppContext;
class MainWindow;
class WindowRegistry;
}   // namespace shell

namespace basicedit {

class BasicCompilerWindow;

// Joins the BASIC editors to the program: the Tools item cmd::menucompiler shows the
// compiler window, whose File menu opens the second editor. The windows are made
// once, owned by the main window; the compiler window is returned for the parts
// that join it later (compile commands, explorer, help panel).
BasicCompilerWindow* install(shell::AppContext& ctx, shell::WindowRegistry& windows,
                             shell::MainWindow& main);

}   // namespace basicedit
