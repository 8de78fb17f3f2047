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

bool setting_on(const platform::SettingsStore& s, const char* key)
{
    return s.get_setting_long(key, 1) == 1;
}

// The window as the compile commands see it.
class WindowLink final : public BasicCompileWindow {
public:
    WindowLink(shell::AppContext& ctx, BasicCompilerWindow& w) : m_ctx(ctx), m_w(w) {}

    bool editor_empty() const override { return m_w.editor()->is_empty(); }
    std::string editor_bytes() const override
    {
        const QByteArray b = m_w.editor()->editor_bytes();
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    QString source_path() const override { return m_w.file_path(); }
    bool save_source_as() override
    {
        return without_rescan([this] { return m_w.save_source_as(); });
    }
    bool save_source() override
    {
        return without_rescan([this] { return m_w.save_source(); });
    }
    CompilerOptionValues compiler_options() const override
    {
        return read_compiler_options(m_ctx.settings);
    }
    void set_editing_enabled(bool on) override { m_w.editor()->set_editing_enabled(on); }
    void set_menus_enabled(bool on) override
    {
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
    void explorer_rebuild() override
    {
        if (m_w.explorer_refresh_hook && read_layout_settings(m_ctx.settings).explorer_visible == 1)
            m_w.explorer_refresh_hook();
    }
    void show_progress(bool visible) override
    {
        QFrame* box = m_w.compile_status();
        if (visible) {
            const QRect e = m_w.editor()->geometry();
            box->move(e.x() + (e.width() - box->width()) / 2, e.y() + e.height() * 3 / 4);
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
        if (SecondBasicEditorWindow* second = m_w.second_editor())
            second->show_include_file(path, line);
    }
    void notice(const QString& text) override
    {
        m_ctx.notice(text, platform::MsgStyle::information, &m_w);
    }

private:
    // The compile rescans the explorer once it has ended; the saves before it
    // do not scan as well.
    template <class Save>
    bool without_rescan(Save save)
    {
        std::function<void()> refresh = std::exchange(m_w.explorer_refresh_hook, nullptr);
        const bool saved = save();
        m_w.explorer_refresh_hook = std::move(refresh);
        return saved;
    }

    shell::AppContext& m_ctx;
    BasicCompilerWindow& m_w;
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

    std::vector<int> breaks;

    std::span<const int> basic_break_addrs() override { return breaks; }
    void markline(int line) override
    {
        m_line = line;
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_pending) return;
            m_pending = false;
            SourceEditor* e = m_w.editor();
            e->clear_line_marks();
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
        SourceEditor* e = m_w.editor();
        const int p = e->caret_position();
        e->clear_line_marks();
        e->set_caret_position(p);
    }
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

const char* const marks_info_lines[] = {
    "When the bookmarks and/or breakpoints are enabled, the special marks column in the "
    "editor will be displayed.",
    "Left click on the marks column will toggle bookmark for the corresponding line. Right "
    "mouse click on the marks column will toggle breakpoint for the corresponding line.",
    "Left mouse click on the line numbers column will select the whole corresponding line of "
    "code in the editor, and this feature can be used as editing aid to easily copy/cut lines "
    "from one place to another. Right click moves cursor position to the beginning of the line.",
    "",
    "When bookmarks (and/or breakpoints) are enabled, the special 'Navigate to bookmarks and "
    "breakpoints' button will be displayed in the editor bottom right corner.",
    "Left click on the B-button will display the list of bookmarks in the Help Panel, for easy "
    "navigation through the code with a single click. Right mouse click on the B-button will "
    "display the list of breakpoints.",
    "Along with the line number, first 30 characters of the basic code line will be quoted in "
    "the Help Panel.",
    "",
    "The breakpoints feature requires the code to be compiled, assembled and loaded into the "
    "simulator.",
    "Breakpoints can be added or removed even after the basic code compilation.",
    "If the basic code has been modified, it needs to be compiled again for the proper "
    "operation of the breakpoints.",
    "When the basic code line marked with a breakpoint has been reached during the code "
    "simulation, the simulation rate will be switched to Step By Step.",
};

}   // namespace

struct BasicCompileJoin::Parts {
    shell::AppContext& ctx;
    shell::RunControl& run;
    shell::MainWindow& main;
    shell::WindowRegistry& windows;
    BasicCompilerWindow& w;
    WindowLink window_link{ctx, w};
    editor::ShellEditorLink shell_link{ctx, run, main};
    BasicCompileCommands commands{ctx, window_link, shell_link};
    BasicSteps steps{ctx, run, main, w};
    LineTarget line_target{w};
    BasicWarningsWindow viewer;
    bool close_after_command = false;

    Parts(shell::AppContext& c, shell::RunControl& r, shell::MainWindow& m,
          shell::WindowRegistry& ws, BasicCompilerWindow& win)
        : ctx(c), run(r), main(m), windows(ws), w(win), viewer(c, ws, line_target, &m)
    {
    }
};

BasicCompileJoin::BasicCompileJoin(shell::AppContext& ctx, shell::RunControl& run,
                                   shell::WindowRegistry& windows, shell::MainWindow& main,
                                   BasicCompilerWindow& w)
    : QObject(&main), m(std::make_unique<Parts>(ctx, run, main, windows, w))
{
    Parts& p = *m;
    BasicCompileCommands& c = p.commands;
    platform::SettingsStore& s = ctx.settings;

    // Compile commands: menu items and keys, and the buttons, which first give the
    // editor the focus.
    w.answer(cmd::menucompile, [&c] { c.compile(); });
    w.answer(cmd::menucompileassemble, [&c] { c.compile_assemble(); });
    w.answer(cmd::menucompileload, [&c] { c.compile_assemble_load(); });
    const std::array<std::function<void()>, 3> commands{
        [&c] { c.compile(); }, [&c] { c.compile_assemble(); }, [&c] { c.compile_assemble_load(); }};
    for (std::size_t i = 0; i < commands.size(); ++i)
        w.answer(QStringLiteral("Text%1").arg(i + 1), [&ctx, &w, command = commands[i]] {
            w.editor()->setFocus();
            ctx.pacer.yield();
            command();
        });
    connect(&run, &shell::RunControl::run_ended, this, [&c] { c.run_ended(); });

    auto open_assembler = [&ctx, &w, &windows, &main] {
        QString a;
        if (!w.untitled() && read_compiler_options(ctx.settings).auto_select_asm == 1) {
            a = BasicCompileCommands::compiled_asm_path(w.file_path());
            ctx.settings.save_setting("Auto Start Asm File", shell::byte_path(a));
        }
        QWidget* assembler = windows.window(shell::Form::assembler_editor);
        if (!assembler || !ctx.window_open[shell::Form::assembler_editor]) {
            // A closed window opens as its Tools item opens it: its own load reopens
            // the file only while "Auto Start Asm" is on.
            if (QAction* open = main.action(QString::fromLatin1(shell::cmd::menuassembler)))
                open->trigger();
            return;
        }
        if (a.isEmpty()) {
            assembler->raise();
            assembler->activateWindow();
            return;
        }
        if (ctx.services.show_assembler_source) ctx.services.show_assembler_source();
    };
    w.answer(shell::cmd::menuassembler, open_assembler);
    w.answer(QStringLiteral("Text4"), [&ctx, &w, open_assembler] {
        w.editor()->setFocus();
        ctx.pacer.yield();
        open_assembler();
    });

    // Compiler options: each read by the next compilation from its setting.
    for (const CompilerOptionItem& item : compiler_option_items) {
        const QString name = QString::fromLatin1(item.control);
        w.answer(name, [&p, &item] {
            const int now = p.w.toggle_option(item);
            if (item.value == &CompilerOptionValues::show_warnings)
                p.w.show_warnings_box(!p.commands.compiler().compile_warnings.empty() && now == 1);
            if (item.value == &CompilerOptionValues::assistant && p.w.assistant_switched_hook)
                p.w.assistant_switched_hook(now == 1);
        });
    }
    w.answer(cmd::menushowbuttons, [&s, &w] {
        const int now = 1 - s.get_setting_long("Compile Buttons Visible", 1);
        s.save_setting_long("Compile Buttons Visible", now);
        w.action(cmd::menushowbuttons)->setChecked(now == 1);
        w.lay_out_window();
    });
    w.answer(cmd::menuuservariables, [&p] {
        if (p.ctx.services.show_text)
            p.ctx.services.show_text(
                QStringLiteral("User Variables"),
                platform::latin1(basic::user_variables_text(p.commands.compiler())));
    });
    w.answer(cmd::menuinstructions, [&p] {
        if (p.ctx.services.show_text)
            p.ctx.services.show_text(
                QStringLiteral("Instructions Usage Statistics"),
                platform::latin1(basic::instruction_usage_text(p.commands.compiler())));
    });
    w.warnings_hidden_hook = [&p] {
        if (p.ctx.window_open[shell::Form::warnings_viewer]) p.viewer.close();
    };
    w.answer(QStringLiteral("text_warnings"), [&p] {
        p.w.editor()->setFocus();
        p.ctx.pacer.yield();
        const std::string& warnings = p.commands.compiler().compile_warnings;
        if (!warnings.empty() && read_compiler_options(p.ctx.settings).show_warnings == 1)
            p.viewer.show_warnings(platform::latin1(warnings));
        else if (p.ctx.window_open[shell::Form::warnings_viewer]) p.viewer.close();
    });

    // Bookmarks and breakpoints.
    SourceEditor* e = w.editor();
    auto rebuild = [&p] { p.steps.basic_compiler_breakpoints(); };
    auto go_to = [e](int line) {
        if (line > 0) e->goto_line(line);
    };
    w.answer(cmd::menutogglebookmark, [e] { e->toggle_bookmark(e->caret_line()); });
    w.answer(cmd::menuclearbookmarks, [e] { e->remove_all_bookmarks(); });
    w.answer(cmd::menuprevbookmark, [e, go_to] {
        go_to(e->previous_marker_line(e->caret_line(), SourceEditor::bookmark));
    });
    w.answer(cmd::menunextbookmark,
             [e, go_to] { go_to(e->next_marker_line(e->caret_line(), SourceEditor::bookmark)); });
    w.answer(cmd::menutogglebreakpoint, [e, rebuild] {
        e->toggle_breakpoint(e->caret_line());
        rebuild();
    });
    w.breakpoints_cleared_hook = rebuild;
    w.answer(cmd::menuclearbreakpoints, [e, rebuild] {
        e->remove_all_breakpoints();
        rebuild();
    });
    w.answer(cmd::menuprevbreakpoint, [e, go_to] {
        go_to(e->previous_marker_line(e->caret_line(), SourceEditor::breakpoint));
    });
    w.answer(cmd::menunextbreakpoint,
             [e, go_to] { go_to(e->next_marker_line(e->caret_line(), SourceEditor::breakpoint)); });
    connect(e, &SourceEditor::marks_column_click, this, [&s, e, rebuild](int button, int line) {
        e->caret_to_line_start(line);
        if (button == 1 && setting_on(s, "Compiler Enable Bookmarks")) e->toggle_bookmark(line);
        if (button == 2 && setting_on(s, "Compiler Enable Breakpoints")) {
            e->toggle_breakpoint(line);
            rebuild();
        }
    });
    w.answer(cmd::menumarksinfo, [&ctx] {
        QString text;
        for (const char* line : marks_info_lines)
            text += QString::fromLatin1(line) + QStringLiteral("\r\n");
        ctx.dialogs.message_box(text, platform::MsgStyle::information);
    });

    // Simulation items: forwarded to the main window's commands.
    editor::ShellEditorLink& sh = p.shell_link;
    auto popup = [&ctx, &w](const char* text) { ctx.dialogs.popup(&w, QString::fromLatin1(text)); };
    w.answer(cmd::menustart, [&sh, popup] {
        if (sh.sim_running()) popup("Simulation already running...");
        else sh.start();
    });
    w.answer(cmd::menustop, [&sh, popup] {
        if (sh.sim_running()) sh.stop();
        else popup("Simulation already stopped...");
    });
    const std::array<std::pair<const char*, shell::SimRate>, 3> resumes{
        {{cmd::menuresume4, shell::SimRate::fast},
         {cmd::menuresume5, shell::SimRate::extremely_fast},
         {cmd::menuresume6, shell::SimRate::ultimate}}};
    for (const auto& [name, rate] : resumes) {
        w.answer(QString::fromLatin1(name), [&sh, popup, rate = rate] {
            if (sh.sim_running()) sh.select_rate(rate);
            else popup("Simulation is not running...");
        });
    }
    w.answer(cmd::menustep, [&run] { run.step(); });
    w.answer(cmd::menurunnext, [&run] { run.run_to_next_basic_statement(); });
    w.answer(shell::cmd::menutracking, [&main] {
        if (QAction* a = main.action(shell::cmd::menutracking)) a->trigger();
    });

    // The step's calls while the window is open.
    ctx.services.steps.basic_editor = &p.steps;
    ctx.services.basic_tracking_changed = [&run] { run.basic_tracking_switched(); };
    w.open_state_changed = [&run, &p] {
        run.routes_changed();
        p.steps.prepare_compiler_edit_menu();
    };
    // A close during a command waits for its end: the command still needs the window.
    w.installEventFilter(this);
    p.steps.prepare_compiler_edit_menu();
}

BasicCompileJoin::~BasicCompileJoin()
{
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
    return m->steps.breaks;
}

bool BasicCompileJoin::eventFilter(QObject* watched, QEvent* event)
{
    // A close asked for in one of the command's yields comes again once the command
    // has ended: waiting here would hold the command that it waits for.
    if (watched == &m->w && event->type() == QEvent::Close && m->commands.busy()) {
        event->ignore();
        if (!m->close_after_command) {
            m->close_after_command = true;
            connect(
                &m->commands, &BasicCompileCommands::finished, this,
                [this] {
                    m->close_after_command = false;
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
    return new BasicCompileJoin(ctx, run, windows, main, window);
}

}   // namespace basicedit
