/*
 * Creates the five debugging tool windows as children of the main widget and wires them to the
 * shell. Each window's opening or closing makes the step recompute its routes. The shell's service
 * hooks (watch clear, build and tracking reset, log cleaning, text showing) are filled with calls
 * into the windows, and the Tools menu gets four items. DebugTools then serves as the step's debug
 * receiver: each step call reaches its window only while that window is open, and the table
 * getters return core::no_address while it is closed. The destructor clears the step receiver (if
 * it is still this object) and the service hooks it filled.
 */
#include "debug/debug_tools_join.h"

#include "core/batch.h"
#include "debug/breakpoints_window.h"
#include "debug/ieee754_window.h"
#include "debug/log_viewer_window.h"
#include "debug/text_viewer_window.h"
#include "debug/watch_list.h"
#include "debug/watch_window.h"
#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "shell/run/step_sequence.h"
#include "shell/run/trace_record.h"

#include <QAction>
#include <QObject>

#include <memory>

namespace debug {
namespace {

// Owns the windows and answers the step's calls for them.
class DebugTools final : public QObject, public shell::StepCalls {
public:
    // Members are built in declaration order, so m_watch_list exists before the watch window is
    // given a reference to it; keep m_watch_list declared above the window pointers. The
    // breakpoints window works directly on run.state.breakpoints.
    DebugTools(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
               QWidget* main, shell::WheelHook* wheel)
        : QObject(main), m_ctx(ctx), m_run(run), m_main(main),
          m_ieee(new Ieee754Window(ctx, windows, main)),
          m_viewer(new TextViewerWindow(ctx, windows, main)),
          m_watch(new WatchWindow(ctx, windows, m_watch_list, main)),
          m_breakpoints(new BreakpointsWindow(ctx, windows, run.state.breakpoints, main)),
          m_log(new LogViewerWindow(ctx, windows, main))
    {
        // The cast gives null when main is not a shell::MainWindow. Every lambda below checks for
        // that and then gives an empty path, a size of 0 or no command.
        auto* main_window = dynamic_cast<shell::MainWindow*>(main);
        m_program_file = [main_window]() -> std::string {
            return main_window ? main_window->program().program_file : std::string();
        };
        // The step feeds only the windows it routes to, so any window opening or closing must make
        // it recompute those routes.
        for (shell::ToolWindow* w : std::initializer_list<shell::ToolWindow*>{
                 m_ieee, m_viewer, m_watch, m_breakpoints, m_log})
            w->open_state_changed = [this] { m_run.routes_changed(); };
        // Only the three windows with scrolled rows take the wheel hook; without a hook the wheel
        // is left alone.
        if (wheel)
            for (shell::ToolWindow* w :
                 std::initializer_list<shell::ToolWindow*>{m_watch, m_breakpoints, m_log})
                w->hook_wheel(wheel);
        m_breakpoints->program_file = m_program_file;
        m_breakpoints->program_size = [main_window] {
            return main_window ? main_window->program().program_size : 0;
        };
        // A run counts as active whenever the run controls' start flag is false.
        m_breakpoints->run_active = [this] { return !m_run.controls.start; };
        // The command runs only when the main window has an action of that name and the action is
        // enabled, so the breakpoints window cannot trigger a menu item the main window has
        // disabled.
        m_breakpoints->run_command = [main_window](const QString& name) {
            if (QAction* a = main_window ? main_window->action(name) : nullptr; a && a->isEnabled())
                a->trigger();
        };
        m_watch->program_file = m_program_file;
        ctx.services.watch_clear = [this] {
            m_watch_list.watch_clear();
            refreshwatch();
        };
        // The program file and data folder are refreshed before every build, and the sort order
        // comes from the stored "Watch Variables Sort" setting (0 when absent).
        ctx.services.watch_build = [this](platform::NoticeGroup load) {
            m_watch_list.program_file = m_program_file();
            m_watch_list.data_folder = shell::byte_path(m_ctx.data_folder);
            m_watch_list.watch_build(
                watch_sort_of(m_ctx.settings.get_setting_long("Watch Variables Sort", 0)), false);
            refreshwatch();
            // A watch.dat passed over is told once, not at every load, after the
            // load's other notices: told once it has shown, so a later load that
            // replaced it before then tells it again.
            if (const std::string& why = m_watch_list.user_refusal;
                !why.empty() && why != *m_watch_told)
                m_ctx.dialogs.popup_in_turn(m_main, QString::fromStdString(why), load,
                                            [told = m_watch_told, why] { *told = why; });
        };
        ctx.services.watch_reset_tracking = [this] { m_watch_list.reset_tracking(); };
        // When the log viewer is closed, nothing is cleaned.
        ctx.services.log_viewer_clean = [this] {
            if (m_ctx.window_open[LogViewerWindow::form_number]) m_log->logclean();
        };
        ctx.services.show_text_file = [this](const QString& path) { m_viewer->show_file(path); };
        ctx.services.show_text = [this](const QString& caption, const QString& text) {
            m_viewer->show_text(caption, text);
        };
        // Registers this object as the step's debug receiver; the destructor removes it only while
        // it is still this object, so a later receiver is not cleared.
        ctx.services.steps.debug = this;
        if (ctx.services.add_tool) {
            ctx.services.add_tool(shell::cmd::menuieee754, [this] { m_ieee->open_window(); });
            ctx.services.add_tool(shell::cmd::menuwatch, [this] { m_watch->open_window(); });
            // The main window refuses the item while no program is loaded.
            ctx.services.add_tool(shell::cmd::menubreak, [this] { m_breakpoints->open_window(); });
            ctx.services.add_tool(shell::cmd::menulogviewer, [this] { m_log->open_window(); });
        }
        // Called once everything is joined, so the first routes see every window and hook in
        // place.
        m_run.routes_changed();
    }
    ~DebugTools() override
    {
        // Only the debug receiver is compared first; the service hooks are cleared
        // unconditionally, so no call can reach a destroyed window.
        if (m_ctx.services.steps.debug == this) m_ctx.services.steps.debug = nullptr;
        m_ctx.services.show_text_file = nullptr;
        m_ctx.services.show_text = nullptr;
        m_ctx.services.watch_clear = nullptr;
        m_ctx.services.watch_build = nullptr;
        m_ctx.services.watch_reset_tracking = nullptr;
        m_ctx.services.log_viewer_clean = nullptr;
    }

    void logadd(const std::string& record) override
    {
        if (m_ctx.window_open[LogViewerWindow::form_number]) m_log->logadd(record);
    }
    // The trace snapshot is built only while the log viewer is open, so a closed viewer costs
    // nothing per step.
    void logadd_step(const core::Machine& m) override
    {
        if (m_ctx.window_open[LogViewerWindow::form_number])
            m_log->logadd(shell::trace_snapshot(m));
    }
    // Unlike the other calls, this one asks the log window directly, whether or not it is open.
    bool logadd_wanted() override { return m_log->takes_records(); }

    void drawlines() override
    {
        if (m_ctx.window_open[BreakpointsWindow::form_number]) m_breakpoints->drawlines();
    }
    void refreshwatch() override
    {
        if (m_ctx.window_open[WatchWindow::form_number]) m_watch->refreshwatch();
    }
    void watchvariableswriteaccess() override
    {
        if (m_ctx.window_open[WatchWindow::form_number]) m_watch->watchvariableswriteaccess();
    }
    // A closed breakpoints window yields the shared core::no_address table, so the caller always
    // gets a 65536-byte table to index.
    const std::uint8_t* drawlines_stops() override
    {
        return m_ctx.window_open[BreakpointsWindow::form_number] ? m_breakpoints->drawlines_stops()
                                                                 : core::no_address.data();
    }
    const std::uint8_t* watch_write_marks() override
    {
        return m_ctx.window_open[WatchWindow::form_number] ? m_watch->write_marks()
                                                           : core::no_address.data();
    }
    // Write accesses are forwarded only while the watch window is open.
    void watch_writes(std::span<const std::uint16_t> addresses) override
    {
        if (m_ctx.window_open[WatchWindow::form_number]) m_watch->write_accesses(addresses);
    }

private:
    shell::AppContext& m_ctx;
    shell::RunControl& m_run;
    QWidget* m_main;
    WatchList m_watch_list;   // outlives the window
    // The last refusal of watch.dat told, shared with the pop-up that tells it.
    std::shared_ptr<std::string> m_watch_told = std::make_shared<std::string>();
    // Shared by the breakpoints window, the watch window and watch_build; it gives an empty path
    // when main is not a MainWindow.
    std::function<std::string()> m_program_file;
    Ieee754Window* m_ieee;
    TextViewerWindow* m_viewer;
    WatchWindow* m_watch;
    BreakpointsWindow* m_breakpoints;
    LogViewerWindow* m_log;
};

}   // namespace

// Nothing is returned or kept: the object is a QObject child of main, and it is deleted with main,
// at which point its destructor unhooks the services.
void install(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
             QWidget* main, shell::WheelHook* wheel)
{
    new DebugTools(ctx, run, windows, main, wheel);   // owned by the main window
}

}   // namespace debug
