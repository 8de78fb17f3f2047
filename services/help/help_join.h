#pragma once

class QWidget;

namespace shell {
struct AppContext;
class WheelHook;
class WindowRegistry;
}   // namespace shell

namespace services {

class HelpViewerWindow;

// Makes the help viewer (hidden) and joins the Help menu's three manuals and the
// BASIC window's calls: the reference manual and its context help.
HelpViewerWindow* install_help(shell::AppContext& ctx, shell::WindowRegistry& windows,
                               QWidget* main, shell::WheelHook* wheel);

}   // namespace services
