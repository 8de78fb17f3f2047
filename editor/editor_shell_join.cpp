/*
 * Forwards every call of the editors' shell interface to one of three objects it holds by
 * reference and keeps no state of its own. Run queries and run commands go to the run control;
 * menus, memory clearing, loading and the program's size go to the main window; notice checks and
 * the four file-holder questions go to the application context. Each answer therefore reflects
 * those objects at the moment of asking.
 */
#include "editor/editor_shell_join.h"

#include "platform/dialog_service.h"
#include "shell/app_context.h"
#include "shell/boxes/box_service.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_positions.h"

#include <QAction>

namespace editor {
bool ShellEditorLink::sim_running() const
{
    return m_run.state.sim_running;
}
shell::SimRate ShellEditorLink::sim_rate() const
{
    return m_run.state.sim_rate;
}
void ShellEditorLink::start()
{
    m_run.start();
}
void ShellEditorLink::stop()
{
    m_run.stop();
}
void ShellEditorLink::step()
{
    m_run.step();
}
void ShellEditorLink::select_rate(shell::SimRate rate)
{
    m_run.select_rate(rate);
}
void ShellEditorLink::run_to_next_basic_statement()
{
    m_run.run_to_next_basic_statement();
}
void ShellEditorLink::toggle_basic_tracking()
{
    // The command goes through the main window's own action, so it takes the same path as that
    // window's menu item; if no such action exists the call does nothing.
    if (QAction* a = m_main.action(shell::cmd::menutracking)) a->trigger();
}
void ShellEditorLink::disable_main_menus()
{
    m_main.disable_main_menus();
}
void ShellEditorLink::enable_main_menus()
{
    m_main.enable_main_menus();
}
void ShellEditorLink::clear_memory()
{
    m_main.clear_memory();
}
platform::NoticeGroup ShellEditorLink::load_program_file(const QString& path,
                                                         const shell::BuiltImage& built)
{
    // The loader records the group of the notices it raises here, and the group is returned so the
    // caller can later ask notices_pending whether any of them is still showing.
    platform::NoticeGroup notices;
    m_main.load_program_file(path, {}, &built, &notices);
    return notices;
}
bool ShellEditorLink::notices_pending(platform::NoticeGroup load) const
{
    return m_ctx.dialogs.notices_pending(load);
}
int ShellEditorLink::program_size() const
{
    return m_main.program().program_size;
}

QStringList ShellEditorLink::held_files() const
{
    // The file-holder calls pass straight through with the same token, so a command's question,
    // its written files and its end are matched by the holders behind the context.
    return m_ctx.file_holders->held_files();
}

bool ShellEditorLink::may_replace_files(shell::AnswerToken token,
                                        const shell::PlannedWrites& writes, const QString& command)
{
    return m_ctx.file_holders->may_replace_files(token, writes, command);
}

void ShellEditorLink::file_replaced(const shell::Written& written,
                                    const platform::ReachedFolder& at, shell::AnswerToken token)
{
    m_ctx.file_holders->file_replaced(written, at, token);
}

void ShellEditorLink::command_ended(shell::AnswerToken token)
{
    m_ctx.file_holders->command_ended(token);
}

}   // namespace editor
