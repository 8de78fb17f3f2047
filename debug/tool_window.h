#pragma once

#include "shell/windows/window_registry.h"

#include <QWidget>
#include <functional>

class QCheckBox;

namespace shell { struct AppContext; class WindowRegistry; }

namespace debug {

// The fixed-pitch font of the listing and log rows.
QFont rows_font();

// A tool window of the debugging tools: created once, hidden on close (never
// destroyed while a run or a prompt may have its code on the stack), its place
// restored when shown and saved when closed, its window_open entry kept.
class ToolWindow : public QWidget, public shell::ProgramWindow {
    Q_OBJECT
public:
    ToolWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::Form form,
               QWidget* parent);

    // Shows the window, loading it when closed; brings it to the front otherwise.
    void open_window();
    bool is_loaded() const;

    // Runs after the window is loaded or closed: the run control learns which
    // windows the step must serve.
    std::function<void()> open_state_changed;

protected:
    // The load and unload of the window; the base keeps place and window_open.
    virtual void on_load() {}
    virtual void on_unload() {}
    void closeEvent(QCloseEvent* event) override;
    void apply_main_font() override;
    // A resizable window also keeps its size: "Window<n> Height" and "Width".
    void keep_size() { m_keeps_size = true; }
    // The "Always On Top" box: a click puts the window in or out of the topmost
    // band and stores the choice as "On Top <n>", which restore_on_top brings
    // back on loading when the options keep it.
    void join_on_top(QCheckBox* box);
    void restore_on_top(QCheckBox* box);

    shell::AppContext& m_ctx;
    shell::WindowRegistry& m_windows;

private:
    shell::Form m_form;
    bool m_keeps_size = false;
};

}  // namespace debug
