#pragma once

namespace shell {
struct AppContext;
class MainWindow;
class RunControl;
class WindowRegistry;
}   // namespace shell

namespace asmedit {

// Joins the assembler editor to the program: the Tools item shell::cmd::menuassembler, the
// step calls' assembler route and the shell's loader and run commands.
void install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
             shell::MainWindow& main);

}   // namespace asmedit
