#pragma once

#include <QObject>
#include <memory>
#include <span>

namespace shell {
struct AppContext;
class MainWindow;
class RunControl;
class WindowRegistry;
}   // namespace shell

namespace basicedit {

class BasicCompilerWindow;
class BasicCompileCommands;
class BasicWarningsWindow;

// Joins to the BASIC compiler window what makes a program of its source and follows
// it in the simulator: the compile commands and buttons, the compiler options, the
// bookmarks and source breakpoints, the simulation items, the executed statement's
// mark, and the warnings viewer. Made once, owned by the main window.
class BasicCompileJoin : public QObject {
    Q_OBJECT
public:
    BasicCompileJoin(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
                     shell::MainWindow& main, BasicCompilerWindow& window);
    ~BasicCompileJoin() override;

    BasicCompileCommands& commands();
    BasicWarningsWindow& warnings_viewer();
    // The addresses the step compares PC with while a run goes.
    std::span<const int> break_addresses() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

BasicCompileJoin* install_compile(shell::AppContext& ctx, shell::RunControl& run,
                                  shell::WindowRegistry& windows, shell::MainWindow& main,
                                  BasicCompilerWindow& window);

}   // namespace basicedit
