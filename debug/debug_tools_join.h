#pragma once

class QWidget;

namespace shell {
struct AppContext;
class RunControl;
class WindowRegistry;
}   // namespace shell

namespace debug {

// Creates the debugging tool windows (hidden), joins their Tools items, their step
// calls and the shell's calls into them.
void install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
             QWidget* main);

}   // namespace debug
