// The bookmarks and breakpoints every editor window shares: their submenus, the marks
// column's clicks and navigate button, their options.
#include "editor/source_file_window.h"
#include "editor/editor_command_ids.h"

#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

#include <QAction>
#include <QMenu>

namespace editor {

using platform::SourceEditor;

// Builds the Bookmarks and Breakpoints submenus under `edit` from the kinds table, then hooks the
// marks column and the navigate button. It returns the last submenu built, the Breakpoints one.
QMenu* SourceFileWindow::add_marks_menus(QMenu* edit)
{
    using K = QKeySequence;
    // Holds one row per mark kind: menu names, captions, keys, and pane member pointers for
    // toggling and clearing, so that one loop builds both submenus.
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
        // The marker and the member pointers are captured by value, because `kinds` is local and
        // the commands outlive this call.
        const SourceEditor::Marker marker = k.marker;
        // A breakpoint changed re-arms the run's addresses; a bookmark needs nothing more.
        const auto changed = [this, marker] {
            if (marker == SourceEditor::breakpoint) breakpoints_changed();
        };
        QMenu* m =
            m_named.add_menu(QString::fromLatin1(k.menu), QString::fromLatin1(k.caption), edit);
        // Toggle acts on the caret's line.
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
        // Previous and Next move the caret among the marks of this kind only.
        m_named.add_command(m, QString::fromLatin1(k.previous),
                            QString::fromLatin1(k.previous_caption), k.previous_key,
                            [this, marker] { m_source->goto_previous_marker(marker); });
        m_named.add_command(m, QString::fromLatin1(k.next), QString::fromLatin1(k.next_caption),
                            k.next_key, [this, marker] { m_source->goto_next_marker(marker); });
        last = m;
    }
    // The caret moves to the clicked line's start even when nothing toggles. Button 1 toggles a
    // bookmark and button 2 a breakpoint, each only while its kind is enabled.
    connect(m_source, &SourceEditor::marks_column_click, this, [this](int button, int line) {
        m_source->caret_to_line_start(line);
        if (button == 1 && m_bookmarks_enabled) m_source->toggle_bookmark(line);
        if (button == 2 && m_breakpoints_enabled) {
            m_source->toggle_breakpoint(line);
            breakpoints_changed();
        }
    });
    // The navigate button's number goes straight to `navigate`, which ignores everything but 1 and
    // 2.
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
    // Every line of the kind's text, the last included, ends in CR LF.
    for (const char* line : m_kind.marks_info)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    m_ctx.dialogs.message_box(text, platform::MsgStyle::information);
}

void SourceFileWindow::apply_marks_options()
{
    // Brings the check marks into line with the current option fields.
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
    // Switching a kind off clears its marks from the pane only. Clearing breakpoints also re-arms
    // the run through `breakpoints_changed`.
    if (!m_bookmarks_enabled) m_source->remove_all_bookmarks();
    if (!m_breakpoints_enabled) {
        m_source->remove_all_breakpoints();
        breakpoints_changed();
    }
    // The marks column stays visible while either kind is enabled.
    apply_marks_column();
}

void SourceFileWindow::restore_file_marks(MarkKind kind)
{
    // The pane shows what the next opening of the file would show: switching a kind
    // off and on again changes nothing the file holds.
    if (kind == MarkKind::bookmarks) {
        // The pane's bookmarks are replaced with those held by the file.
        m_source->set_marker_lines(SourceEditor::bookmark, m_file.marks().bookmarks);
    } else {
        m_source->set_marker_lines(SourceEditor::breakpoint, m_file.marks().breakpoints);
        // Replacing breakpoints must re-arm the run, just as toggling them does.
        breakpoints_changed();
    }
}

void SourceFileWindow::apply_marks_column()
{
    m_source->set_marks_column_mode(m_bookmarks_enabled || m_breakpoints_enabled
                                        ? platform::MarksColumn::marks
                                        : platform::MarksColumn::none);
}

void SourceFileWindow::navigate(int button)
{
    // Button 1 lists bookmarks and button 2 lists breakpoints; anything else does nothing.
    if (button != 1 && button != 2) return;
    const bool books = button == 1;
    const QString list = books ? m_source->bookmark_list() : m_source->breakpoint_list();
    // The mark list and each line's text reach `navigation_fill` as Latin-1 bytes. The result
    // still passes through `hpanel_show`, which may refuse it while that mode is off.
    hpanel_show(navigation_fill(
        books ? MarkKind::bookmarks : MarkKind::breakpoints, platform::latin1_bytes(list),
        [this](int line) { return platform::latin1_bytes(m_source->line_text(line)); },
        m_kind.navigation_quote));
}

}   // namespace editor
