// The run items, bookmarks and breakpoints, and the help panel every editor window shares.
#include "editor/source_file_window.h"
#include "editor/editor_command_ids.h"

#include "editor/editor_shell.h"
#include "editor/help_panel_widget.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <algorithm>

namespace editor {

using platform::SourceEditor;

// ---- The run items ----

void SourceFileWindow::popup(const QString& text)
{
    m_ctx.dialogs.popup(this, text);
}

void SourceFileWindow::start_simulation()
{
    if (m_shell.sim_running()) popup(QStringLiteral("Simulation already running..."));
    else m_shell.start();
}

void SourceFileWindow::stop_simulation()
{
    if (m_kind.run_guards.stop_needs_run && !m_shell.sim_running())
        popup(QStringLiteral("Simulation already stopped..."));
    else m_shell.stop();
}

void SourceFileWindow::step_simulation()
{
    if (m_kind.run_guards.step_needs_step_rate
        && m_shell.sim_rate() != shell::SimRate::step_by_step)
        popup(QStringLiteral("Simulation is not in Step By Step mode..."));
    else m_shell.step();
}

void SourceFileWindow::resume_with(shell::SimRate rate)
{
    if (m_kind.run_guards.resume_needs_run && !m_shell.sim_running())
        popup(QStringLiteral("Simulation is not running..."));
    else m_shell.select_rate(rate);
}

QAction* SourceFileWindow::add_step_item(QMenu* menu)
{
    return m_named.add_command(menu, cmd::menustep, QStringLiteral("Simulation - Step"),
                               QKeySequence(Qt::Key_F2), [this] { step_simulation(); });
}

void SourceFileWindow::add_run_items(QMenu* menu, bool with_step)
{
    using K = QKeySequence;
    m_named.add_command(menu, cmd::menustart, QStringLiteral("Start Simulation"),
                        K(Qt::CTRL | Qt::Key_F1), [this] { start_simulation(); });
    m_named.add_command(menu, cmd::menustop, QStringLiteral("Stop Simulation"),
                        K(Qt::CTRL | Qt::Key_F2), [this] { stop_simulation(); });
    if (with_step) add_step_item(menu);
    struct Resume {
        const char* name;
        const char* caption;
        QKeySequence key;
        shell::SimRate rate;
    };
    using shell::SimRate;
    for (const Resume& r : {Resume{cmd::menuresume4, "Resume With Fast", K(), SimRate::fast},
                            Resume{cmd::menuresume5, "Resume With Extremely Fast",
                                   K(Qt::CTRL | Qt::Key_F3), SimRate::extremely_fast},
                            Resume{cmd::menuresume6, "Resume With Ultimate",
                                   K(Qt::CTRL | Qt::Key_F4), SimRate::ultimate}})
        m_named.add_command(menu, QString::fromLatin1(r.name), QString::fromLatin1(r.caption),
                            r.key, [this, rate = r.rate] { resume_with(rate); });
}

// ---- Bookmarks and breakpoints ----

QMenu* SourceFileWindow::add_marks_menus(QMenu* edit)
{
    using K = QKeySequence;
    struct Kind {
        const char* menu;
        const char* caption;
        SourceEditor::Marker marker;
        void (SourceEditor::*toggle_line)(int);
        void (SourceEditor::*remove_all)();
        const char* toggle;
        const char* toggle_caption;
        K toggle_key;
        const char* clear;
        const char* clear_caption;
        const char* previous;
        const char* previous_caption;
        K previous_key;
        const char* next;
        const char* next_caption;
        K next_key;
    };
    const Kind kinds[] = {
        {cmd::menubookmarks, "Bookmarks", SourceEditor::bookmark, &SourceEditor::toggle_bookmark,
         &SourceEditor::remove_all_bookmarks, cmd::menutogglebookmark, "Toggle Bookmark",
         K(Qt::CTRL | Qt::Key_B), cmd::menuclearbookmarks, "Clear All Bookmarks",
         cmd::menuprevbookmark, "Previous Bookmark", K(Qt::CTRL | Qt::Key_F11),
         cmd::menunextbookmark, "Next Bookmark", K(Qt::CTRL | Qt::Key_F12)},
        {cmd::menubreakpoints, "Breakpoints", SourceEditor::breakpoint,
         &SourceEditor::toggle_breakpoint, &SourceEditor::remove_all_breakpoints,
         cmd::menutogglebreakpoint, "Toggle Breakpoint", K(Qt::CTRL | Qt::Key_K),
         cmd::menuclearbreakpoints, "Clear All Breakpoints", cmd::menuprevbreakpoint,
         "Previous Breakpoint", K(Qt::CTRL | Qt::Key_F5), cmd::menunextbreakpoint,
         "Next Breakpoint", K(Qt::CTRL | Qt::Key_F6)},
    };
    QMenu* last = nullptr;
    for (const Kind& k : kinds) {
        const SourceEditor::Marker marker = k.marker;
        // A breakpoint changed re-arms the run's addresses; a bookmark needs nothing more.
        const auto changed = [this, marker] {
            if (marker == SourceEditor::breakpoint) breakpoints_changed();
        };
        QMenu* m =
            m_named.add_menu(QString::fromLatin1(k.menu), QString::fromLatin1(k.caption), edit);
        m_named.add_command(m, QString::fromLatin1(k.toggle), QString::fromLatin1(k.toggle_caption),
                            k.toggle_key, [this, toggle = k.toggle_line, changed] {
                                (m_source->*toggle)(m_source->caret_line());
                                changed();
                            });
        m->addSeparator();
        m_named.add_command(m, QString::fromLatin1(k.clear), QString::fromLatin1(k.clear_caption),
                            K(), [this, remove = k.remove_all, changed] {
                                (m_source->*remove)();
                                changed();
                            });
        m->addSeparator();
        m_named.add_command(m, QString::fromLatin1(k.previous),
                            QString::fromLatin1(k.previous_caption), k.previous_key,
                            [this, marker] { m_source->goto_previous_marker(marker); });
        m_named.add_command(m, QString::fromLatin1(k.next), QString::fromLatin1(k.next_caption),
                            k.next_key, [this, marker] { m_source->goto_next_marker(marker); });
        last = m;
    }
    connect(m_source, &SourceEditor::marks_column_click, this, [this](int button, int line) {
        m_source->caret_to_line_start(line);
        if (button == 1 && m_bookmarks_enabled) m_source->toggle_bookmark(line);
        if (button == 2 && m_breakpoints_enabled) {
            m_source->toggle_breakpoint(line);
            breakpoints_changed();
        }
    });
    connect(m_source, &SourceEditor::navigate_button_click, this, &SourceFileWindow::navigate);
    return last;
}

void SourceFileWindow::add_marks_info_command(QMenu* options)
{
    m_named.add_command(options, cmd::menumarksinfo,
                        QStringLiteral("Info On Bookmarks And Breakpoints"), {},
                        [this] { show_marks_info(); });
}

void SourceFileWindow::show_marks_info()
{
    QString text;
    for (const char* line : m_kind.marks_info)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    m_ctx.dialogs.message_box(text, platform::MsgStyle::information);
}

void SourceFileWindow::apply_marks_options()
{
    action(cmd::menusavemarks)->setChecked(m_save_marks);
    action(cmd::menuenablebookmarks)->setChecked(m_bookmarks_enabled);
    action(cmd::menuenablebreakpoints)->setChecked(m_breakpoints_enabled);
    // The submenu and each of its items go off together: no item acts, by its key or
    // triggered directly, while its kind is off.
    for (const auto& [name, on] : {std::pair{cmd::menubookmarks, m_bookmarks_enabled},
                                   std::pair{cmd::menubreakpoints, m_breakpoints_enabled}}) {
        QMenu* m = menu(QString::fromLatin1(name));
        m->setEnabled(on);
        m->menuAction()->setEnabled(on);
        for (QAction* a : m->actions()) a->setEnabled(on);
    }
    if (!m_bookmarks_enabled) m_source->remove_all_bookmarks();
    if (!m_breakpoints_enabled) {
        m_source->remove_all_breakpoints();
        breakpoints_changed();
    }
    apply_marks_column();
}

void SourceFileWindow::restore_file_marks(MarkKind kind)
{
    // The pane shows what the next opening of the file would show: switching a kind
    // off and on again changes nothing the file holds.
    if (kind == MarkKind::bookmarks) {
        m_source->set_marker_lines(SourceEditor::bookmark, m_file.marks().bookmarks);
    } else {
        m_source->set_marker_lines(SourceEditor::breakpoint, m_file.marks().breakpoints);
        breakpoints_changed();
    }
}

void SourceFileWindow::apply_marks_column()
{
    m_source->set_marks_column_mode(m_bookmarks_enabled || m_breakpoints_enabled
                                        ? platform::MarksColumn::marks
                                        : platform::MarksColumn::none);
}

// ---- The help panel ----

void SourceFileWindow::build_help_panel()
{
    m_hpanel = new HelpPanelWidget(centralWidget());
    m_hpanel->clicked = [this](int line) { hpanel_click(line); };
    m_hpanel->wheel = [this](int rotation) { hpanel_wheel(rotation); };
    m_hpanel->hovered = [this] { hpanel_hovered(); };
    connect(m_source, &SourceEditor::new_line, this, [this] { hpanel_hide(); });
    connect(m_source, &SourceEditor::mouse_up, this, [this] { hpanel_hide(); });
    connect(m_source, &SourceEditor::key_down, this, [this](int key) {
        if (key == Qt::Key_Backspace || key == Qt::Key_PageUp || key == Qt::Key_PageDown
            || key == Qt::Key_Up || key == Qt::Key_Down)
            hpanel_hide();
    });
}

const HelpPanelList& SourceFileWindow::hpanel() const
{
    return m_hpanel->list();
}

QLabel* SourceFileWindow::hpanel_line(int i) const
{
    return i >= 0 && i < 10 ? m_hpanel->line(i) : nullptr;
}

void SourceFileWindow::hpanel_show(const HelpPanelFill& fill)
{
    if (!help_panel_shows(m_hpanel_enabled, fill.mode)) return;
    m_hpanel->list().entries = fill.entries;
    const HelpColours c = help_colours(fill.mode, m_hpanel_colour_mode);
    m_hpanel->show_lines(fill.lines, c.text, c.back, QString::fromLatin1(help_tooltip(fill.mode)));
    m_hpanel_kind = fill.mode;
    m_hpanel_visible = true;
    hpanel_layout();
}

void SourceFileWindow::hpanel_layout()
{
    const int width = std::max(m_hpanel->lines_width(), 85);
    // The box's right edge stays 19 pixels inside the pane's; choices stand near its
    // top, everything else near its bottom.
    const QRect pane = m_source->geometry();
    const int top =
        m_hpanel_kind == HelpPanelKind::choices ? 70 : pane.height() - m_hpanel->box_height() - 20;
    m_hpanel->place(pane.x() + pane.width() - width - 31, top);
    m_hpanel->setVisible(m_hpanel_visible);
    if (m_hpanel_visible) m_hpanel->raise();
}

void SourceFileWindow::hpanel_hide()
{
    if (!m_hpanel_visible) return;
    m_hpanel_visible = false;
    hpanel_layout();
}

void SourceFileWindow::hpanel_wheel(int rotation)
{
    help_wheel(m_hpanel->list(), rotation);
    m_hpanel->fill();
}

void SourceFileWindow::hpanel_click(int line)
{
    const HelpClick c = help_line_click(m_hpanel_kind, m_hpanel->list().line(line));
    if (c.insert) m_source->insert_text(platform::latin1(c.insert->text));
    if (c.goto_line > 0) m_source->goto_line(c.goto_line);
    hpanel_hide();
}

void SourceFileWindow::navigate(int button)
{
    if (button != 1 && button != 2) return;
    const bool books = button == 1;
    const QString list = books ? m_source->bookmark_list() : m_source->breakpoint_list();
    hpanel_show(navigation_fill(
        books ? MarkKind::bookmarks : MarkKind::breakpoints, platform::latin1_bytes(list),
        [this](int line) { return platform::latin1_bytes(m_source->line_text(line)); },
        m_kind.navigation_quote));
}

}   // namespace editor
