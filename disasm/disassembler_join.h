#pragma once

namespace shell {
struct AppContext;
class MainWindow;
class WindowRegistry;
}   // namespace shell

namespace disasm {

// Joins the window to the program: the Tools item `shell::cmd::menudisassembler` shows it.
void install(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::MainWindow& main);

}   // namespace disasm
