/*
 * Takes a tool window through load and unload. Load scales, sets the font and theme, lays out,
 * places the frame, registers the window, shows it, runs on_load and restores the on-top box.
 * Unload deregisters it, runs on_unload, saves the frame and hides it. is_loaded reads window_open
 * in the shared context by form. A close event becomes an unload, so the widget lives on.
 */
#include "shell/windows/tool_window.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/wheel_hook.h"

#include <QCheckBox>

namespace shell {

ToolWindow::ToolWindow(AppContext& ctx, WindowRegistry& windows, Form form, QWidget& self)
    : m_ctx(ctx), m_windows(windows), m_self(self), m_form(form), m_look(self, ctx)
{
}

ToolWindow::~ToolWindow()
{
    // A window destroyed while still loaded is reported closed to the registry; the wheel is let
    // go only if this window holds it.
    if (m_wheel) m_wheel->wheel_unhook(&m_self);
    if (is_loaded()) m_windows.closed(m_form);
}

bool ToolWindow::is_loaded() const
{
    return m_ctx.window_open[m_form];
}

void ToolWindow::open_window()
{
    if (!is_loaded()) load();
    // A plain show would leave a minimised window minimised.
    if (m_self.isMinimized()) m_self.showNormal();
    else m_self.show();
    m_self.raise();
    m_self.activateWindow();
}

void ToolWindow::load()
{
    const platform::SettingsStore::Batch batch(m_ctx.settings);   // one write for the load
    if (m_scaled) m_look.apply_scale();
    apply_main_font();
    settheme();
    lay_out();
    // A window that keeps no place is centred; others restore their place when restore_always or
    // "Save Positions" is on.
    if (m_no_place) centre_window(&m_self);
    else
        restore_window_frame(&m_self, m_ctx.settings, m_form,
                             m_restore_always || m_ctx.options.opt_save_positions, m_size);
    m_windows.opened(m_form, &m_self);
    m_self.show();
    on_load();
    if (m_on_top && (m_restore_always || m_ctx.options.opt_save_on_top)) {
        // A stored "1" ticks the box and "0" leaves it clear; a missing value falls back to the
        // default. set_on_top then saves the value back.
        const std::string stored =
            m_ctx.settings.get_setting(on_top_key(m_form), m_on_top_default ? "1" : "0");
        const bool on = platform::rounded_int(platform::leading_number(stored)) == 1;
        m_on_top->setChecked(on);
        set_on_top(on);
    }
    if (open_state_changed) open_state_changed();
}

void ToolWindow::unload()
{
    // A window that is not loaded is only hidden: no on_unload, no saved frame, no registry call.
    if (!is_loaded()) {
        m_self.hide();
        return;
    }
    const platform::SettingsStore::Batch batch(m_ctx.settings);
    m_windows.closed(m_form);
    on_unload();
    if (m_wheel) m_wheel->wheel_unhook(&m_self);
    // Restored to normal first, since the kept width and height are read from the widget's current
    // size.
    if (m_self.isMinimized() || m_self.isMaximized()) m_self.showNormal();
    if (!m_no_place) save_window_frame(&m_self, m_ctx.settings, m_form, m_size);
    m_self.hide();
    if (open_state_changed) open_state_changed();
}

void ToolWindow::close_event(QCloseEvent* event)
{
    // Only a loaded window is asked; a refusal ignores the event, keeping the window and its work
    // open.
    if (is_loaded() && !query_close()) {
        event->ignore();
        return;
    }
    unload();
    event->accept();   // hidden, not destroyed
}

void ToolWindow::change_event(QEvent* event)
{
    // Activation hooks the wheel; losing it unhooks, but only while this window is still the
    // hooked one.
    if (event->type() == QEvent::ActivationChange && m_wheel) {
        if (m_self.isActiveWindow()) m_wheel->wheel_hook(&m_self);
        else m_wheel->wheel_unhook(&m_self);
    }
}

void ToolWindow::join_on_top(QCheckBox* box)
{
    m_on_top = box;
    // Connected to clicked, not toggled, so the setChecked in load does not run this; load calls
    // set_on_top itself.
    QObject::connect(box, &QCheckBox::clicked, &m_self, [this](bool on) { set_on_top(on); });
}

void ToolWindow::set_on_top(bool on)
{
    if (on) set_topmost(&m_self);
    else m_windows.clear_topmost_and_restore(&m_self);
    m_ctx.settings.save_setting(on_top_key(m_form), on ? "1" : "0");
}

bool ToolWindow::always_on_top_ticked() const
{
    return m_on_top && m_on_top->isChecked();
}

void ToolWindow::settheme()
{
    m_look.settheme();
}

void ToolWindow::apply_main_font()
{
    m_look.apply_main_font();
}

void ToolWindow::apply_scale()
{
    // A window that is closed or in no scale group is skipped; a closed one is scaled at its next
    // load.
    if (!m_scaled || !is_loaded()) return;
    m_look.apply_scale();
    lay_out();
}

}   // namespace shell
