/*
 * Declares the shell the editor windows use, bound to the application context, the run control and
 * the main window, whose implementation forwards each interface call to one of those three.
 */
#pragma once

#include "editor/editor_shell.h"

namespace shell {
struct AppContext;
class MainWindow;
class RunControl;
}   // namespace shell

namespace editor {

// The shell as the editors see it: the main window's loader and menus, the run control,
// and the editor windows the main window's registry holds open.
class ShellEditorLink final : public EditorShell {
public:
    // None of the three is owned: each is held by reference, so each must outlive this link.
    ShellEditorLink(shell::AppContext& ctx, shell::RunControl& run, shell::MainWindow& main)
        : m_ctx(ctx), m_run(run), m_main(main)
    {
    }
    bool sim_running() const override;
    shell::SimRate sim_rate() const override;
    void start() override;
    void stop() override;
    void step() override;
    void select_rate(shell::SimRate rate) override;
    void run_to_next_basic_statement() override;
    void toggle_basic_tracking() override;
    void disable_main_menus() override;
    void enable_main_menus() override;
    void clear_memory() override;
    platform::NoticeGroup load_program_file(const QString& path,
                                            const shell::BuiltImage& built) override;
    bool notices_pending(platform::NoticeGroup load) const override;
    int program_size() const override;
    QStringList held_files() const override;
    bool may_replace_files(shell::AnswerToken token, const shell::PlannedWrites& writes,
                           const QString& command) override;
    void file_replaced(const shell::Written& written, const platform::ReachedFolder& at,
                       shell::AnswerToken token) override;
    void command_ended(shell::AnswerToken token) override;

private:
    // Source of the dialog service, for pending notices, and of the file holders.
    shell::AppContext& m_ctx;
    // Source of the run state and of the run commands.
    shell::RunControl& m_run;
    // Source of the menus, memory clearing, program loading and the last program's size.
    shell::MainWindow& m_main;
};

}   // namespace editor
