// The File menu of the main window: Clear Memory, Load Program, Reload, Save Memory.
#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/settings_store.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"
#include "shell/files/file_questions.h"
#include "shell/files/output_plan.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/run/step_sequence.h"
#include "shell/windows/elided_label.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace shell {

namespace {
// The dialogs' filter index follows this order (1 OBJ, 2 HEX, 3 all), and save_memory_command
// writes HEX output only when the index is 2.
const QString file_filter =
    QStringLiteral("Binary OBJ files (*.obj);;Intel HEX files (*.hex);;All files (*.*)");
}   // namespace

// Returns true after showing the notice, so each command can return at once without starting
// anything.
bool MainWindow::refuse_while_running()
{
    if (!m_run.state.sim_running) return false;
    m_ctx.notice(QStringLiteral("Please stop the simulation first."),
                 platform::MsgStyle::information);
    return true;
}

void MainWindow::disable_main_menus()
{
    for (const auto& [name, m] : m_named.menus()) m->menuAction()->setEnabled(false);
    // Each yield goes through the pacer, which may dispatch pending events, so the menu state can
    // take effect before the work that follows.
    m_ctx.pacer.yield();
    m_ctx.pacer.yield();
}

void MainWindow::enable_main_menus()
{
    for (const auto& [name, m] : m_named.menus()) m->menuAction()->setEnabled(true);
    m_ctx.pacer.yield();
    m_ctx.pacer.yield();
}

// The main label keeps native separators, and reload_command converts them back; the second label
// shows only when long_path_end gives text. An empty path clears the labels but leaves "Auto Start
// Hex File" as it was.
void MainWindow::set_program_label(const QString& path)
{
    m_program->setText(QDir::toNativeSeparators(path));
    m_loaded.program_file = byte_path(path);
    m_program2->setText(long_path_end(path));
    m_program2->setVisible(!m_program2->text().isEmpty());
    if (!path.isEmpty()) m_ctx.settings.save_setting("Auto Start Hex File", byte_path(path));
}

void MainWindow::clear_memory()
{
    // The breakpoints window is closed before the breakpoints it lists are cleared.
    if (QWidget* breakpoints = m_windows.window(Form::breakpoints)) breakpoints->close();
    shell::clear_memory(m_ctx.machine, m_loaded);
    m_run.clear_breakpoints();
    set_program_label(QString());
    m_run.clean();   // the statement map stays: only a successful load rebuilds it
    if (m_ctx.services.watch_clear) m_ctx.services.watch_clear();
}

// Returns false on a failed load and leaves the label and the run state untouched. On success it
// updates the label, refreshes the open memory editors, rebuilds the BASIC map and the watches,
// and shows the result.
bool MainWindow::load_program_file(const QString& path, const QString& failure_lead,
                                   const BuiltImage* built, platform::NoticeGroup* notices)
{
    // Each load gets a new group number, so a later load's notices can replace an earlier one's;
    // `notices` receives the same group.
    const platform::NoticeGroup load{++m_loads};
    if (notices) *notices = load;
    m_program_loading = true;
    // The guard's destructor resets m_program_loading on both returns below.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }   // on every way out
    } done{m_program_loading};
    const Result<int> r =
        shell::load_program_file(m_ctx.machine, m_loaded, byte_path(path),
                                 m_ctx.options.obj_load_offset, built ? &built->image : nullptr);
    if (!r) {
        Result<int> shown = r;
        // For example, autostartload's lead becomes the first line, followed by the loader's own
        // message.
        if (!failure_lead.isEmpty())
            shown.message = (failure_lead + '\n').toStdString() + r.message;
        m_ctx.show(shown, nullptr, load);
        return false;
    }
    set_program_label(path);
    m_run.clear_run_marks();
    m_ctx.pacer.yield();
    // Only open memory editors are repainted, and only while opt_refresh_memory is set.
    if (StepCalls* views = m_ctx.services.steps.views; views && m_ctx.options.opt_refresh_memory)
        for (Form form : memory_editors)
            if (m_ctx.window_open[form]) views->memorijaprint(form);
    // The notices of a load (its completion, a listing or watch.dat passed over) are
    // shown in turn, each for the pop-up's whole time, until a later load's replace them.
    m_ctx.show(r, nullptr, load);
    // The listing goes with the built image's address only when the build produced one; a load
    // from a file passes none.
    const std::optional<platform::WrittenAt> listing =
        built && built->listing
            ? std::optional(platform::WrittenAt{built->image.at, built->listing})
            : std::nullopt;
    m_basic_map = build_basic_map(m_loaded.program_file,
                                  m_ctx.settings.get_setting("Auto Start Bas File", ""),
                                  listing ? &*listing : nullptr);
    // The program runs without what the listing held; a pop-up, as this may be the start.
    if (!m_basic_map.refusal.empty())
        m_ctx.dialogs.popup_in_turn(this, QString::fromStdString(m_basic_map.refusal), load);
    if (m_ctx.services.watch_build) m_ctx.services.watch_build(load);
    return true;
}

void MainWindow::clear_memory_command()
{
    if (refuse_while_running()) return;
    disable_main_menus();
    clear_memory();
    enable_main_menus();
}

// Memory is cleared before loading, so a failed load leaves it empty rather than holding the old
// program.
void MainWindow::load_program_command()
{
    if (refuse_while_running()) return;
    m_filter_index = m_ctx.settings.get_setting_long("File Load Filter Index", 1);
    const platform::FileChoice c =
        m_ctx.dialogs.open_file(QStringLiteral("Select Program File"), m_ctx.options.last_path,
                                file_filter, m_filter_index);
    // An empty path means the dialog gave no file, and nothing changes.
    if (c.path.isEmpty()) return;
    remember_last_path(m_ctx, c.path);
    // The index stored for the next dialog comes from filter_index_for, which is given both the
    // file name and the filter the dialog returned.
    m_filter_index = filter_index_for(byte_path(c.path), c.filter_index);
    m_ctx.settings.save_setting_long("File Load Filter Index", m_filter_index);
    disable_main_menus();
    clear_memory();
    load_program_file(c.path);
    enable_main_menus();
}

void MainWindow::reload_command()
{
    if (refuse_while_running()) return;
    // Reloads whatever file the label names, converting the separators back to the form
    // set_program_label replaced.
    const QString path = QDir::fromNativeSeparators(m_program->text());
    if (path.isEmpty()) return;
    // A vanished file leaves the memory and the label as they are.
    if (!QFileInfo(path).isFile()) {
        m_ctx.notice(QStringLiteral("The file do not exist any more."),
                     platform::MsgStyle::information);
        return;
    }
    remember_last_path(m_ctx, path);
    disable_main_menus();
    clear_memory();
    load_program_file(path);
    enable_main_menus();
}

// Unlike the commands, this does not check the run state or disable the menus. A missing file
// clears the setting without any notice.
void MainWindow::autostartload()
{
    const QString path = qt_path(m_ctx.settings.get_setting("Auto Start Hex File", ""));
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile()) {
        m_ctx.settings.save_setting("Auto Start Hex File", "");
        return;
    }
    remember_last_path(m_ctx, path);
    clear_memory();
    // A file that no longer loads is reported this once, not at every start; the
    // box names it, as nothing else tells which file was meant.
    const QString lead = QStringLiteral("The last program %1 could not be loaded.")
                             .arg(QDir::toNativeSeparators(path));
    if (!load_program_file(path, lead)) m_ctx.settings.save_setting("Auto Start Hex File", "");
}

void MainWindow::save_memory_command()
{
    if (refuse_while_running()) return;
    // A negative result means there is no nonzero byte to save.
    if (last_nonzero_address(m_ctx.machine) < 0) {
        m_ctx.notice(QStringLiteral("The memory is empty."), platform::MsgStyle::information);
        return;
    }
    m_filter_index = m_ctx.settings.get_setting_long("File Load Filter Index", 1);
    const platform::FileChoice c = m_ctx.dialogs.save_file(
        QStringLiteral("Save Memory As"), m_ctx.options.last_path, file_filter, m_filter_index);
    if (c.path.isEmpty()) return;
    remember_last_path(m_ctx, c.path);
    const std::string chosen = byte_path(platform::name_of(c.path));
    m_filter_index = filter_index_for(chosen, c.filter_index);
    m_ctx.settings.save_setting_long("File Load Filter Index", m_filter_index);
    // The path is rebuilt from last_path, which remember_last_path has just set, and from the name
    // save_file_name forms for the chosen filter.
    const QString path =
        m_ctx.options.last_path + QString::fromStdString(save_file_name(chosen, m_filter_index));
    // A declined overwrite returns before the menus are disabled, so they are never left greyed.
    if (!may_overwrite(m_ctx, path)) return;
    disable_main_menus();
    // A window holding the file replaced (through the user's own link too) is asked
    // over its edits and takes the new file.
    const std::optional<Result<int>> r = save_memory(
        m_ctx.machine, m_loaded, byte_path(path), m_filter_index == 2, [&](std::string_view bytes) {
            return save_to_chosen_name(*m_ctx.file_holders, m_ctx.dialogs,
                                       QStringLiteral("Save Memory"), path, bytes);
        });
    // Only a successful save renames the program label, so Reload then reads the saved file. An
    // empty optional shows nothing.
    if (r && *r) set_program_label(path);
    if (r) m_ctx.show(*r);
    enable_main_menus();
}

}   // namespace shell
