/*
 * Gives each debugging tool window a load and unload cycle on one long-lived widget. open_window
 * restores the font, any stored size and the place, then registers the window, shows it and runs
 * on_load. A close request becomes a hide that first unregisters the window, runs on_unload and
 * saves its place and size. Whether the window counts as loaded is read from the context's
 * window_open entry for its form, and open_state_changed fires after each change.
 */
#include "debug/tool_window.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <string>

namespace debug {

QFont rows_font()
{
    QFont f(QStringLiteral("Lucida Console"));
    f.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(9.75);
    return f;
}

ToolWindow::ToolWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::Form form,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_windows(windows), m_form(form)
{
}

bool ToolWindow::is_loaded() const
{
    return m_ctx.window_open[m_form];
}

void ToolWindow::open_window()
{
    if (!is_loaded()) {
        apply_main_font();
        constexpr int tw = shell::twips_per_pixel;
        if (m_keeps_size && m_ctx.options.opt_save_positions) {
            // Sizes are stored in twips and read back divided by twips_per_pixel with integer
            // division; the current size, in twips, is the default, so a missing setting leaves
            // the window as it is.
            auto stored = [&](const char* what, int current) {
                return platform::rounded_int(platform::leading_number(m_ctx.settings.get_setting(
                           shell::window_key(m_form, what), std::to_string(current * tw))))
                       / tw;
            };
            resize(stored("Width", width()), stored("Height", height()));
        }
        shell::restore_window_place(this, m_ctx.settings, m_form,
                                    m_ctx.options.opt_save_positions);
        m_windows.opened(m_form, this);
        show();
        on_load();
        if (open_state_changed) open_state_changed();
    }
    // Reached on every call, so on a window that is already loaded this only undoes a minimize and
    // brings it to the front.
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
    on_unload();
    // Back to the normal state first, so the place and size saved are the normal geometry rather
    // than the minimized or maximized one.
    if (isMinimized() || isMaximized()) showNormal();
    shell::save_window_place(this, m_ctx.settings, m_form);
    if (m_keeps_size) {
        m_ctx.settings.save_setting(shell::window_key(m_form, "Height"),
                                    std::to_string(height() * shell::twips_per_pixel));
        m_ctx.settings.save_setting(shell::window_key(m_form, "Width"),
                                    std::to_string(width() * shell::twips_per_pixel));
    }
    hide();
    if (open_state_changed) open_state_changed();
}

void ToolWindow::join_on_top(QCheckBox* box)
{
    // clicked fires on user clicks, not on setChecked, so restore_on_top does not store the choice
    // again.
    connect(box, &QCheckBox::clicked, this, [this](bool on) {
        if (on) shell::set_topmost(this);
        else m_windows.clear_topmost_and_restore(this);
        m_ctx.settings.save_setting(shell::on_top_key(m_form), on ? "1" : "0");
    });
}

void ToolWindow::restore_on_top(QCheckBox* box)
{
    if (!m_ctx.options.opt_save_on_top) return;
    // Only an exact "1" turns it on; with no stored value it stays off.
    const bool on = m_ctx.settings.get_setting(shell::on_top_key(m_form), "0") == "1";
    box->setChecked(on);
    if (on) shell::set_topmost(this);
}

void ToolWindow::apply_main_font()
{
    QFont f = font();
    f.setFamily(QString::fromStdString(m_ctx.settings.get_setting("Main Font", "Tahoma")));
    setFont(f);
}

}  // namespace debug
