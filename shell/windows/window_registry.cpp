/*
 * Holds one guarded pointer per form number, keeps the shared WindowOpen flags in step with it,
 * and hands program-wide actions (asking to close, unloading, theme, font, scale, topmost,
 * minimize) to the open tool windows in tool_windows order. Since a QPointer turns null once its
 * window is destroyed, window() gives null for a deleted window even while its flag still says
 * open.
 */
#include "shell/windows/window_registry.h"

#include "shell/windows/tool_window.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_positions.h"

#include <QWidget>

namespace shell {

void WindowRegistry::opened(Form form, QWidget* w)
{
    // at() throws for a form number past the array's 101 slots.
    m_windows.at(static_cast<std::size_t>(form)) = w;
    m_open[form] = true;
}

void WindowRegistry::closed(Form form)
{
    m_windows.at(static_cast<std::size_t>(form)) = nullptr;
    m_open[form] = false;
}

QWidget* WindowRegistry::window(Form form) const
{
    // A window counts only when its flag is set and its pointer still lives.
    return m_open[form] ? m_windows.at(static_cast<std::size_t>(form)).data() : nullptr;
}

bool WindowRegistry::query_close_all()
{
    // A fresh number for every round, so a window that agreed in an earlier round asks again in
    // this one.
    ++m_round;
    m_asking = true;
    bool agreed = true;
    for (Form n : tool_windows)
        if (auto* tool = dynamic_cast<ToolWindow*>(window(n)); tool && !tool->query_close()) {
            agreed = false;
            break;
        }
    m_asking = false;
    return agreed;
}

bool WindowRegistry::unload_all_windows()
{
    // The && means nothing is unloaded unless every window agreed.
    return query_close_all() && unload_all_agreed();
}

bool WindowRegistry::unload_all_agreed()
{
    for (Form n : tool_windows) {
        QWidget* w = window(n);
        if (!w) continue;
        // A widget that refuses close() stops the loop and leaves the windows after it open.
        if (auto* tool = dynamic_cast<ToolWindow*>(w)) tool->unload();
        else if (!w->close()) return false;
    }
    return true;
}

void WindowRegistry::follow_main_window_state(const QWidget* main)
{
    // A maximized main window leaves the tool windows as they are; a minimized one minimizes them,
    // otherwise they come back to normal.
    if (main->isMaximized()) return;
    for (Form n : tool_windows)
        if (QWidget* w = window(n)) {
            if (main->isMinimized()) w->showMinimized();
            else if (w->isMinimized() || w->isMaximized()) w->showNormal();
        }
}

void WindowRegistry::settheme_all(QWidget* main)
{
    // The main window is painted first, then the tool windows in order.
    if (auto* p = dynamic_cast<ProgramWindow*>(main)) p->settheme();
    for (Form n : tool_windows)
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->settheme();
}

void WindowRegistry::setfont_all(QWidget* main)
{
    if (auto* p = dynamic_cast<ProgramWindow*>(main)) p->apply_main_font();
    for (Form n : tool_windows)
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->apply_main_font();
}

void WindowRegistry::rescale_windows()
{
    for (Form n : {Form::memory_editor, Form::memory_editor_2, Form::memory_editor_3,
                   Form::ports_editor, Form::devices})
        if (auto* p = dynamic_cast<ProgramWindow*>(window(n))) p->apply_scale();
}

void WindowRegistry::clear_topmost_and_restore(QWidget* w)
{
    clear_topmost(w);
    for (Form n : {Form::memory_editor, Form::memory_editor_2, Form::memory_editor_3, Form::devices,
                   Form::breakpoints, Form::log_viewer, Form::interactive_editor,
                   Form::ports_editor, Form::watch, Form::help_viewer}) {
        QWidget* other = window(n);
        auto* p = dynamic_cast<ProgramWindow*>(other);
        // `w` itself stays cleared even when its own box is ticked.
        if (other && other != w && p && p->always_on_top_ticked()) set_topmost(other);
    }
}

}   // namespace shell
