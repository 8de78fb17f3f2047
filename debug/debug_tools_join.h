#pragma once

class QWidget;

namespace shell {
struct AppContext;
class RunControl;
class WheelHook;
class WindowRegistry;
}   // namespace shell

namespace debug {

// Creates the debugging tool windows (hidden), joins their Tools items, their step
// calls and the shell's calls into them; the wheel hook turns the breakpoints
// manager's, the watch window's and the log viewer's rows.
void install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
             QWidget* main, shell::WheelHook* wheel = nullptr);

}   // namespace debug
