/*
 * A tool window keyed by a form number that is loaded and unloaded rather than created and
 * destroyed: open_window restores its place, registers it, shows it and runs on_load, and a close
 * request is ignored and becomes a hide after unregistering, saving the place and running
 * on_unload.
 */
#include "debug/tool_window_widget.h"

#include "shell/app_context.h"

#include <QCloseEvent>

namespace debug {

ToolWindow::ToolWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, int form_number,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_windows(windows), m_form(form_number)
{
}

bool ToolWindow::is_loaded() const
{
    return m_ctx.window_open[m_form];
}

void ToolWindow::open_window()
{
    if (!is_loaded()) {
        shell::restore_window_place(this, m_ctx.settings, m_form,
                                    m_ctx.options.opt_save_positions);
        m_windows.opened(m_form, this);
        show();
        on_load();
        if (open_state_changed) open_state_changed();
    }
    showNormal();
    raise();
    activateWindow();
}

void ToolWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();   // hidden, not destroyed
    if (!is_loaded()) {
        hide();
        return;
    }
    m_windows.closed(m_form);
    // Saved before on_unload, while the window still has its shown geometry.
    shell::save_window_place(this, m_ctx.settings, m_form);
    on_unload();
    hide();
    if (open_state_changed) open_state_changed();
}

}  // namespace debug
