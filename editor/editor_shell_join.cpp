#include "editor/editor_shell_join.h"

#include "editor/source_file_window.h"
#include "platform/dialog_service.h"
#include "platform/safe_file.h"
#include "shell/app_context.h"
#include "shell/boxes/box_service.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_positions.h"

#include <QAction>
#include <vector>

namespace editor {
namespace {

// The open editor windows that hold a file.
std::vector<SourceFileWindow*> editors_with_files(const shell::WindowRegistry& windows)
{
    std::vector<SourceFileWindow*> found;
    for (shell::Form f : shell::tool_windows)
        if (auto* w = dynamic_cast<SourceFileWindow*>(windows.window(f)); w && !w->untitled())
            found.push_back(w);
    return found;
}

// Those whose file an output written at `path` changes.
std::vector<SourceFileWindow*> holders(const shell::WindowRegistry& windows, const QString& path)
{
    std::vector<SourceFileWindow*> found = editors_with_files(windows);
    std::erase_if(found, [&](const SourceFileWindow* w) {
        return !platform::output_replaces(shell::byte_path(path), shell::byte_path(w->file_path()));
    });
    return found;
}

}   // namespace

QStringList held_files(const shell::WindowRegistry& windows)
{
    QStringList files;
    for (const SourceFileWindow* w : editors_with_files(windows)) files << w->file_path();
    return files;
}

bool may_replace_files(const shell::WindowRegistry& windows, const QStringList& paths,
                       const QString& command)
{
    for (const QString& p : paths)
        for (SourceFileWindow* w : holders(windows, p))
            if (!w->may_give_way(command, paths)) return false;
    return true;
}

void file_replaced(const shell::WindowRegistry& windows, const QString& path)
{
    for (SourceFileWindow* w : holders(windows, path)) w->take_replaced_file();
}

std::optional<QString> listing_target(const shell::WindowRegistry& windows, const QString& path)
{
    // The writer follows the user's links to the file it replaces; a chain it refuses
    // to follow is refused by the write itself, with the reason.
    const std::optional<std::filesystem::path> file = platform::link_target(shell::byte_path(path));
    if (!file) return path;
    const QString target = shell::qt_path(file->string());
    if (!may_replace_files(windows, {target}, QStringLiteral("Save Listing"))) return std::nullopt;
    return target;
}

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
void ShellEditorLink::load_program_file(const QString& path)
{
    m_main.load_program_file(path);
}
bool ShellEditorLink::program_loading() const
{
    return m_main.program_loading();
}
bool ShellEditorLink::info_popup_open() const
{
    return m_ctx.dialogs.popup_open();
}
int ShellEditorLink::program_size() const
{
    return m_main.program().program_size;
}

QStringList ShellEditorLink::held_files() const
{
    return editor::held_files(m_main.windows());
}

bool ShellEditorLink::may_replace_files(const QStringList& paths, const QString& command)
{
    return editor::may_replace_files(m_main.windows(), paths, command);
}

void ShellEditorLink::file_replaced(const QString& path)
{
    editor::file_replaced(m_main.windows(), path);
}

}   // namespace editor
