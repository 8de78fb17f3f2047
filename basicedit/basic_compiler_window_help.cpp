// The help panel and the reference manual assistant of the BASIC compiler window.
#include "basicedit/basic_compiler_window_help.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_compiler_window_explorer.h"
#include "basicedit/basic_editor_layout.h"
#include "editor/help_panel_widget.h"
#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

#include <QAction>
#include <QEvent>

namespace basicedit {

CompilerHelpPanel::CompilerHelpPanel(BasicCompilerWindow& w, shell::AppContext& ctx,
                                     const SourceExplorerPane& explorer)
    : QObject(&w), m_w(w), m_ctx(ctx), m_explorer(explorer),
      m_panel(new editor::HelpPanelWidget(w.centralWidget()))
{
    m_panel->clicked = [this](int i) { click(i); };
    m_panel->wheel = [this](int rotation) { wheel(rotation); };
    m_panel->hovered = [this] { m_w.set_wheel_target(WheelTarget::help_panel); };
    w.hpanel_hide_hook = [this] { hide(); };
    w.hpanel_wheel_hook = [this](int rotation) { wheel(rotation); };
    w.answer(cmd::menushowhelppanel, [this] { toggle_show_help_panel(); });
    platform::SourceEditor* ed = w.editor();
    connect(ed, &platform::SourceEditor::keyword_typed, this, &CompilerHelpPanel::keyword_typed);
    connect(ed, &platform::SourceEditor::key_down, this, [this](int key, int) {
        if (key == Qt::Key_Backspace || key == Qt::Key_PageUp || key == Qt::Key_PageDown
            || key == Qt::Key_Up || key == Qt::Key_Down)
            hide();
        if (key != Qt::Key_Backspace) assistant_focus_word();
    });
    connect(ed, &platform::SourceEditor::mouse_up, this, [this](int button, int, int, int) {
        hide();
        if (button == 1) assistant_focus_word();
    });
    connect(ed, &platform::SourceEditor::navigate_button_click, this, &CompilerHelpPanel::navigate);
    // The window's set-up reads the panel's settings; a resize places the panel again.
    w.installEventFilter(this);
    w.centralWidget()->installEventFilter(this);
    w.read_help_panel_switch();
}

int CompilerHelpPanel::colour_mode() const
{
    return m_w.hpanel_colour_mode();
}

bool CompilerHelpPanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == &m_w && e->type() == QEvent::Show) m_w.read_help_panel_switch();
    else if (o == m_w.centralWidget() && e->type() == QEvent::Resize) lay_out();
    return false;
}

void CompilerHelpPanel::show_fill(const HelpPanelFill& fill)
{
    if (!help_panel_shows(m_w.hpanel_enabled(), fill.mode)) return;
    m_panel->list().entries = fill.entries;
    const HelpColours c = help_colours(fill.mode, m_w.hpanel_colour_mode());
    m_panel->show_lines(fill.lines, c.text, c.back, QString::fromLatin1(help_tooltip(fill.mode)));
    m_mode = fill.mode;
    m_shown = true;
    lay_out();
}

void CompilerHelpPanel::lay_out()
{
    const BasicLayoutSettings s = read_layout_settings(m_ctx.settings);
    const int area =
        m_w.centralWidget()->width() - (s.explorer_visible == 1 ? s.explorer_width : 0);
    const int width = std::max(m_panel->lines_width(), 85);
    const int top =
        m_mode == HelpMode::choices ? 70 : m_w.editor()->height() - m_panel->box_height() - 20;
    m_panel->place(area - width - 31, top);
    m_panel->setVisible(m_shown);
    if (m_shown) m_panel->raise();
}

void CompilerHelpPanel::hide()
{
    if (!m_shown) return;
    m_shown = false;
    lay_out();
}

void CompilerHelpPanel::click(int line)
{
    const HelpClick c = help_line_click(m_mode, m_panel->list().line(line));
    platform::SourceEditor* ed = m_w.editor();
    if (c.insert) ed->insert_text(QString::fromLatin1(c.insert->text.c_str()));
    if (c.goto_line > 0) ed->goto_line(c.goto_line);
    hide();
}

void CompilerHelpPanel::wheel(int rotation)
{
    help_wheel(m_panel->list(), rotation);
    m_panel->fill();
}

void CompilerHelpPanel::keyword_typed(const QString& word)
{
    assistant_focus(word);
    if (word == QStringLiteral("@")) return;
    const std::optional<HelpPanelFill> fill =
        help_keyword_fill(platform::latin1_bytes(word), m_w.hpanel_enabled(), m_explorer.lists());
    if (fill) show_fill(*fill);
}

void CompilerHelpPanel::navigate(int button)
{
    if (button != 1 && button != 2) return;
    platform::SourceEditor* ed = m_w.editor();
    const MarkKind kind = button == 1 ? MarkKind::bookmarks : MarkKind::breakpoints;
    const QString list = button == 1 ? ed->bookmark_list() : ed->breakpoint_list();
    show_fill(help_navigation_fill(kind, platform::latin1_bytes(list), [ed](int line) {
        return platform::latin1_bytes(ed->line_text(line));
    }));
}

void CompilerHelpPanel::toggle_show_help_panel()
{
    m_w.toggle_help_panel(cmd::menushowhelppanel);
}

void CompilerHelpPanel::assistant_focus(const QString& keyword)
{
    if (m_w.compiler_options().assistant != 0 && focuskeyword) focuskeyword(keyword);
}

void CompilerHelpPanel::assistant_focus_word()
{
    assistant_focus(QString::fromLatin1(
        assistant_keyword(platform::latin1_bytes(m_w.editor()->word_at_caret())).c_str()));
}

}   // namespace basicedit
