#include "shell/windows/window_registry.h"

#include "shell/windows/window_frame.h"
#include "shell/windows/window_positions.h"

#include <QWidget>

namespace shell {

void WindowRegistry::opened(int form_number, QWidget* w)
{
    m_windows.at(form_number) = w;
    m_open.at(form_number) = true;
}

void WindowRegistry::closed(int form_number)
{
    m_windows.at(form_number) = nullptr;
    m_open.at(form_number) = false;
}

QWidget* WindowRegistry::window(int form_number) const
{
    return m_open.at(form_number) ? m_windows.at(form_number).data() : nullptr;
}

void WindowRegistry::unload_all_windows()
{
    for (int n : tool_windows)
        if (QWidget* w = window(n)) w->close();
}

void WindowRegistry::follow_main_window_state(const QWidget* main)
{
    if (main->isMaximized()) return;
    for (int n : tool_windows)
        if (QWidget* w = window(n)) {
            if (main->isMinimized()) w->showMinimized();
            else if (w->isMinimized() || w->isMaximized()) w->showNormal();
        }
}

void WindowRegistry::settheme_all(QWidget* main)
{
    if (auto* p = dynamic_cast<ProgramWindow*>(main)) p->settheme();
    for (int n : tool_windows)
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->settheme();
}

void WindowRegistry::setfont_all(QWidget* main)
{
    if (auto* p = dynamic_cast<ProgramWindow*>(main)) p->apply_main_font();
    for (int n : tool_windows)
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->apply_main_font();
}

void WindowRegistry::clear_topmost_and_restore(QWidget* w)
{
    clear_topmost(w);
    for (int n : {2, 3, 4, 5, 8, 16, 17, 20, 39, 67}) {
        QWidget* other = window(n);
        auto* p = dynamic_cast<ProgramWindow*>(other);
        if (other && other != w && p && p->always_on_top_ticked()) set_topmost(other);
    }
}

}  // namespace shell
