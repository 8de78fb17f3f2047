#pragma once

class QWidget;

namespace shell {
struct AppContext;
class RunControl;
}  // namespace shell

namespace views {

// Joins the machine views and devices to the program: their Tools items, their
// places in the step and port routes, their redraws.
void install(shell::AppContext& ctx, shell::RunControl& run, QWidget* main);

}  // namespace views
