/*
 * Wires the BASIC compiler window to the compile commands and to the run's step. Parts owns every
 * piece: LineTarget gives the warnings viewer a way back to the window, WindowLink adapts the
 * window to the BasicCompileWindow interface the commands drive, and BasicSteps answers the step's
 * calls for the statement mark, the breakpoint addresses and the run-time Edit items. The join's
 * constructor binds the commands to the window and registers the steps in the shared services. It
 * also watches the window's close events, so a close during a busy command waits until that
 * command finishes. The destructor unregisters the steps only while they are still the registered
 * ones.
 */
#include "basicedit/basic_compile_join.h"
#include "basicedit/basicedit_command_ids.h"

#include "basic/compiler.h"
#include "basicedit/basic_breakpoints.h"
#include "basicedit/basic_compile_commands.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_editor_layout.h"
#include "basicedit/basic_options.h"
#include "basicedit/basic_warnings.h"
#include "basicedit/basic_warnings_window.h"
#include "basicedit/second_basic_editor_window.h"
#include "editor/editor_shell_join.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/boxes/box_service.h"
#include "shell/command_ids.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_registry.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include <functional>
#include <utility>

namespace basicedit {
namespace {

using platform::SourceEditor;

// The window as the compile commands see it.
class WindowLink final : public BasicCompileWindow {
public:
    WindowLink(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::MainWindow& main,
               BasicCompilerWindow& w, BasicWarningsWindow& viewer)
        : m_ctx(ctx), m_windows(windows), m_main(main), m_w(w), m_viewer(viewer)
    {
    }

    bool editor_empty() const override { return m_w.editor()->is_empty(); }
    std::string editor_bytes() const override
    {
        const QByteArray b = m_w.editor()->editor_bytes();
        // Built by length, so a NUL byte in the source text stays part of the string.
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    QString source_path() const override { return m_w.file_path(); }
    bool save_source_as() override { return m_w.save_for_compile(true); }
    bool save_source(platform::ReachedFolder& reached) override
    {
        return m_w.save_for_compile(false, &reached);
    }
    CompilerOptionValues compiler_options() const override
    {
        return read_compiler_options(m_ctx.settings);
    }
    void set_editing_enabled(bool on) override { m_w.editor()->set_editing_enabled(on); }
    void set_menus_enabled(bool on) override
    {
        // Each menu is looked up by object name, and any name the window lacks is skipped.
        for (const char* name : {cmd::menu1, cmd::menu2, cmd::menu3, cmd::menu4})
            if (QMenu* m = m_w.menu(QString::fromLatin1(name))) m->menuAction()->setEnabled(on);
        m_ctx.pacer.yield();
        m_ctx.pacer.yield();
    }
    void clear_line_marks() override { m_w.editor()->clear_line_marks(); }
    void mark_line(int line) override { m_w.editor()->mark_line(line); }
    void goto_line(int line) override { m_w.editor()->goto_line(line); }
    void hpanel_hide() override { m_w.hpanel_hide(); }
    void show_warnings_box(bool visible) override { m_w.show_warnings_box(visible); }
    void explorer_rebuild() override { m_w.explorer_rebuild(); }
    void show_progress(bool visible) override
    {
        QFrame* box = m_w.compile_status();
        // Placed and raised before it is shown, so the box first appears at its place and above
        // the editor.
        if (visible) {
            m_w.place_compile_status();
            box->raise();
        }
        box->setVisible(visible);
    }
    void set_progress(const QString& text, int value) override
    {
        m_w.compile_status_text()->setText(text);
        m_w.compile_status_bar()->setValue(value);
    }
    void show_include_file(const QString& path, int line) override
    {
        // With no second editor the request is dropped.
        if (SecondBasicEditorWindow* second = m_w.second_editor())
            second->show_include_file(path, line);
    }
    void notice(const QString& text) override
    {
        m_ctx.notice(text, platform::MsgStyle::information, &m_w);
    }
    void load_notice(const QString& text, platform::NoticeGroup load) override
    {
        m_ctx.notice(text, platform::MsgStyle::information, &m_w, load);
    }
    void open_assembler_editor(const QString& source) override
    {
        QWidget* assembler = m_windows.window(shell::Form::assembler_editor);
        // The window counts as closed if the registry has no widget for it or its open flag is
        // off; in that case `source` is not passed on.
        if (!assembler || !m_ctx.window_open[shell::Form::assembler_editor]) {
            // A closed window opens as its Tools item opens it: its own load reopens
            // the file only while "Auto Start Asm" is on.
            if (QAction* open = m_main.action(QString::fromLatin1(shell::cmd::menuassembler)))
                open->trigger();
            return;
        }
        // An empty source only brings the open window forward; otherwise the text goes to the
        // service, if one is set.
        if (source.isEmpty()) {
            assembler->raise();
            assembler->activateWindow();
            return;
        }
        if (m_ctx.services.show_assembler_source) m_ctx.services.show_assembler_source(source);
    }
    void show_warnings_viewer(const QString& warnings) override
    {
        m_viewer.show_warnings(warnings);
    }
    void close_warnings_viewer() override
    {
        // The viewer is closed only while it is marked open.
        if (m_ctx.window_open[shell::Form::warnings_viewer]) m_viewer.close();
    }

private:
    shell::AppContext& m_ctx;
    shell::WindowRegistry& m_windows;
    shell::MainWindow& m_main;
    BasicCompilerWindow& m_w;
    BasicWarningsWindow& m_viewer;
};

// The step's calls into the window: the statement mark, painted at the next event
// dispatch (a run at the fast rates may mark many lines between two paints), the
// breakpoint addresses and the run-time Edit items.
class BasicSteps final : public QObject, public shell::StepCalls {
public:
    BasicSteps(shell::AppContext& ctx, shell::RunControl& run, shell::MainWindow& main,
               BasicCompilerWindow& w)
        : m_ctx(ctx), m_run(run), m_main(main), m_w(w)
    {
    }

    // The step reads these through basic_break_addrs; basic_compiler_breakpoints replaces them,
    // which ends any span handed out earlier.
    std::vector<int> breaks;

    std::span<const int> basic_break_addrs() override { return breaks; }
    void markline(int line) override
    {
        m_line = line;
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            // unmarklines clears the flag, so a paint queued before it is dropped.
            if (!m_pending) return;
            m_pending = false;
            SourceEditor* e = m_w.editor();
            e->clear_line_marks();
            // A line of 0 or less only clears the marks.
            if (m_line > 0) {
                // Shown, never reached by the caret: the user may be typing elsewhere.
                e->mark_line(m_line);
                e->scroll_to_line(m_line);
            }
        });
    }
    void unmarklines() override
    {
        m_pending = false;
        // Only the marks go: the caret and the selection are the user's.
        m_w.editor()->clear_line_marks();
    }
    // Recomputes the addresses from the editor's breakpoint markers. With no map service, or a
    // null map, the list is left empty.
    void basic_compiler_breakpoints() override
    {
        const shell::BasicMap* map =
            m_ctx.services.basic_map ? m_ctx.services.basic_map() : nullptr;
        breaks.clear();
        if (map == nullptr) return;
        const std::vector<int> lines = m_w.editor()->marker_lines(SourceEditor::breakpoint);
        breaks = basic_break_addresses(lines, *map, m_main.program().program_file,
                                       m_run.state.sim_running);
    }
    void prepare_compiler_edit_menu() override
    {
        const bool running = m_run.state.sim_running;
        const shell::BasicMap* map =
            m_ctx.services.basic_map ? m_ctx.services.basic_map() : nullptr;
        const bool tracking = m_ctx.options.opt_basic_tracking;
        // Step, Run Next and Tracking are shown only while the simulator runs. Run Next is enabled
        // only with tracking on and a valid map.
        for (const char* name : {cmd::menustep, cmd::menurunnext, shell::cmd::menutracking})
            if (QAction* a = m_w.action(QString::fromLatin1(name))) a->setVisible(running);
        if (QAction* a = m_w.action(cmd::menurunnext))
            a->setEnabled(tracking && map && map->basic_map_valid);
        if (QAction* a = m_w.action(shell::cmd::menutracking)) a->setChecked(tracking);
    }

private:
    shell::AppContext& m_ctx;
    shell::RunControl& m_run;
    shell::MainWindow& m_main;
    BasicCompilerWindow& m_w;
    int m_line = 0;
    bool m_pending = false;
};

// The warnings viewer's way to the window.
class LineTarget final : public BasicLineTarget {
public:
    explicit LineTarget(BasicCompilerWindow& w) : m_w(w) {}
    void focus_line(int line) override
    {
        m_w.editor()->goto_line(line);
        focus_window();
    }
    void focus_window() override
    {
        m_w.activateWindow();
        m_w.editor()->setFocus();
    }
    void hide_warnings_box() override { m_w.show_warnings_box(false); }

private:
    BasicCompilerWindow& m_w;
};

}   // namespace

// Members are built in declaration order, and the order matters: line_target before viewer, viewer
// before window_link, and window_link and shell_link before commands, since each of these takes a
// reference to the one before it.
struct BasicCompileJoin::Parts {
    shell::AppContext& ctx;
    shell::RunControl& run;
    BasicCompilerWindow& w;
    LineTarget line_target{w};
    BasicWarningsWindow viewer;
    WindowLink window_link;
    editor::ShellEditorLink shell_link;
    BasicCompileCommands commands{ctx, window_link, shell_link};
    BasicSteps steps;
    bool close_after_command = false;

    Parts(shell::AppContext& c, shell::RunControl& r, shell::MainWindow& m,
          shell::WindowRegistry& ws, BasicCompilerWindow& win)
        : ctx(c), run(r), w(win), viewer(c, ws, line_target, &m),
          window_link(c, ws, m, win, viewer), shell_link(c, r, m), steps(c, r, m, win)
    {
    }
};

BasicCompileJoin::BasicCompileJoin(shell::AppContext& ctx, shell::RunControl& run,
                                   shell::WindowRegistry& windows, shell::MainWindow& main,
                                   BasicCompilerWindow& w)
    : QObject(&main), m(std::make_unique<Parts>(ctx, run, main, windows, w))
{
    Parts& p = *m;
    w.bind(p.commands);
    // The run's end is forwarded to the commands.
    connect(&run, &shell::RunControl::run_ended, this, [&p] { p.commands.run_ended(); });
    // The step's calls while the window is open.
    ctx.services.steps.basic_editor = &p.steps;
    // Any change of the tracking option reaches the run control.
    ctx.services.basic_tracking_changed = [&run] { run.basic_tracking_switched(); };
    // Opening or closing the window changes the run's routes and the Edit items, so both are
    // refreshed.
    w.open_state_changed = [&run, &p] {
        run.routes_changed();
        p.steps.prepare_compiler_edit_menu();
    };
    // A close during a command waits for its end: the command still needs the window.
    w.installEventFilter(this);
    // Sets the Edit items once now, so they match the run state before the first open change.
    p.steps.prepare_compiler_edit_menu();
}

BasicCompileJoin::~BasicCompileJoin()
{
    // Cleared only if still pointing at these steps, so a handler registered later by another part
    // is left in place.
    if (m->ctx.services.steps.basic_editor == &m->steps)
        m->ctx.services.steps.basic_editor = nullptr;
}

BasicCompileCommands& BasicCompileJoin::commands()
{
    return m->commands;
}

BasicWarningsWindow& BasicCompileJoin::warnings_viewer()
{
    return m->viewer;
}

std::span<const int> BasicCompileJoin::break_addresses() const
{
    // A view into the steps' list, valid until basic_compiler_breakpoints next reassigns it.
    return m->steps.breaks;
}

bool BasicCompileJoin::eventFilter(QObject* watched, QEvent* event)
{
    // A close asked for in one of the command's yields comes again once the command
    // has ended: waiting here would hold the command that it waits for.
    if (watched == &m->w && event->type() == QEvent::Close && m->commands.busy()) {
        // Ignoring the event keeps the window open; returning true stops it from reaching the
        // window.
        event->ignore();
        // However many closes arrive while busy, only one retry is connected.
        if (!m->close_after_command) {
            m->close_after_command = true;
            connect(
                &m->commands, &BasicCompileCommands::finished, this,
                [this] {
                    m->close_after_command = false;
                    // Posted to the window rather than called from inside the finished signal, so
                    // the close comes after that emission returns.
                    QTimer::singleShot(0, &m->w, [this] { m->w.close(); });
                },
                Qt::SingleShotConnection);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

BasicCompileJoin* install_compile(shell::AppContext& ctx, shell::RunControl& run,
                                  shell::WindowRegistry& windows, shell::MainWindow& main,
                                  BasicCompilerWindow& window)
{
    // The join takes the main window as its QObject parent, which deletes it.
    return new BasicCompileJoin(ctx, run, windows, main, window);
}

}   // namespace basicedit
