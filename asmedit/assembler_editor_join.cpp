/*
 * Joins the assembler editor to the program. install creates one Join, owned by the main window,
 * and registers closures on the shared services that all reach the editor through Join::window.
 * The window is built on first use. At that point an EditorSteps adapter is published as the
 * steps' asm_editor route, and the run control is told that its routes changed. EditorSteps
 * forwards each step call to the window, using the source pane for pane 1 and the listing pane for
 * any other number.
 */
#include "asmedit/assembler_editor_join.h"
#include "asmedit/asmedit_command_ids.h"

#include "asmedit/assembler_editor_window.h"
#include "asmedit/editor_setup_dialog.h"
#include "editor/editor_shell_join.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"

#include <memory>

namespace asmedit {
namespace {

// The editor's part of the step calls.
class EditorSteps final : public shell::StepCalls {
public:
    // Holds only a reference, so the window must outlive the adapter; Join owns both and declares
    // the adapter last, so it is destroyed first.
    explicit EditorSteps(AssemblerEditorWindow& w) : m_w(w) {}
    void prepare_assembler_edit_menu() override { m_w.prepare_assembler_edit_menu(); }
    bool asm_tracking_valid() override { return m_w.asm_tracking_valid(); }
    int asm_line_of_address(std::uint16_t a) override { return m_w.asm_line_of_address(a); }
    int asm_row_of_address(std::uint16_t a) override { return m_w.asm_row_of_address(a); }
    std::span<const int> asm_break_addrs() override { return m_w.asm_break_addrs(); }
    void marks_set(std::uint16_t a) override { m_w.marks_set(a); }
    void marks_set_next(std::uint16_t a) override { m_w.marks_set_next(a); }
    const std::uint8_t* asm_tracking_stops() override { return m_w.asm_tracking_stops(); }
    int hit_line(int pane) override
    {
        return pane == 1 ? m_w.source_pane()->hit_line() : m_w.listing_pane()->hit_line();
    }
    void clear_hit_line(int pane) override { show_hit_line(pane, 0); }
    void scroll_to_line(int pane, int line) override
    {
        if (pane == 1) m_w.source_pane()->scroll_to_line(line);
        else m_w.listing_pane()->scroll_to_line(line);
    }
    void show_hit_line(int pane, int line) override
    {
        if (pane == 1) m_w.source_pane()->show_hit_line(line);
        else m_w.listing_pane()->show_hit_line(line);
    }
    void marks_clear() override { m_w.marks_clear(); }
    void assembler_breakpoints() override { m_w.assembler_breakpoints(); }

private:
    AssemblerEditorWindow& m_w;
};

// Owns the window for the program's lifetime: it is created once and hidden on close.
class Join : public QObject {
public:
    // Its QObject parent is the main window, and Qt deletes it with that window; this is how the
    // object created by install is freed.
    Join(shell::AppContext& ctx, shell::RunControl& run, shell::MainWindow& main,
         shell::WindowRegistry& windows)
        : QObject(&main), m_ctx(ctx), m_run(run), m_link(ctx, run, main), m_windows(windows)
    {
    }
    ~Join() override
    {
        // Resets the route only while it still points at this Join's adapter, so a route set by
        // another owner is left alone.
        if (m_ctx.services.steps.asm_editor == m_steps.get())
            m_ctx.services.steps.asm_editor = nullptr;
    }
    AssemblerEditorWindow& window()
    {
        if (!m_window) {
            m_window = std::make_unique<AssemblerEditorWindow>(m_ctx, m_windows, m_link);
            m_steps = std::make_unique<EditorSteps>(*m_window);
            // The route is published only once the window and the adapter both exist, and
            // routes_changed comes last so the run control sees it.
            m_ctx.services.steps.asm_editor = m_steps.get();
            m_run.routes_changed();
        }
        return *m_window;
    }

private:
    shell::AppContext& m_ctx;
    shell::RunControl& m_run;
    // Declared before m_window, which keeps a reference to it, so it is destroyed after the
    // window.
    editor::ShellEditorLink m_link;
    shell::WindowRegistry& m_windows;
    std::unique_ptr<AssemblerEditorWindow> m_window;
    std::unique_ptr<EditorSteps> m_steps;
};

}   // namespace

void install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
             shell::MainWindow& main)
{
    // Each closure below captures this raw pointer and so depends on the main window still
    // existing when it is called.
    auto* join = new Join(ctx, run, main, windows);
    ctx.services.add_tool(shell::cmd::menuassembler, [join] { join->window().open_window(); });
    ctx.services.show_assembler_source = [join](const QString& path) {
        join->window().show_source_from_setting(path);
    };
    ctx.services.hand_over_assembler_source =
        [join](const QString& path, const platform::ReachedFolder& at,
               const platform::HeldFile& written, shell::AnswerToken answers) {
            join->window().take_compiled_source(path, at, written, answers);
        };
    ctx.services.asm_keyword_log = [join] { return join->window().keyword_load_log(); };
    // Captures ctx and main rather than join, so opening Editor Setup never creates the editor
    // window.
    ctx.services.dialogs_by_item[shell::cmd::menueditorsetup] = [&ctx, &main] {
        run_editor_setup(ctx, &main);
    };
}

}   // namespace asmedit
