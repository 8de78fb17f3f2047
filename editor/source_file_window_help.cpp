// The help panel every editor window shares: the box of choices and lists over the
// pane, shown, placed, scrolled and clicked.
#include "editor/source_file_window.h"

#include "editor/help_panel_widget.h"
#include "platform/latin1.h"
#include "platform/source_editor_widget.h"

#include <QLabel>
#include <algorithm>

namespace editor {

using platform::SourceEditor;

// `m_source` must already exist, because the panel is hidden through its signals. Only Backspace,
// Page Up/Down and Up/Down close the panel, so ordinary typing leaves it up. Clicks, wheel turns
// and hovering on the panel come back to this window through the three callbacks.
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
    // An index outside 0..9 gives null without asking the widget; for example, `hpanel_line(10)`
    // returns nullptr.
    return i >= 0 && i < 10 ? m_hpanel->line(i) : nullptr;
}

void SourceFileWindow::hpanel_show(const HelpPanelFill& fill)
{
    // When the setting rules out this fill's mode, nothing changes: the old entries, kind and
    // visibility stay as they were.
    if (!help_panel_shows(m_hpanel_enabled, fill.mode)) return;
    m_hpanel->list().entries = fill.entries;
    const HelpColours c = help_colours(fill.mode, m_hpanel_colour_mode);
    m_hpanel->show_lines(fill.lines, c.text, c.back, QString::fromLatin1(help_tooltip(fill.mode)));
    // The kind must be stored before layout, because `hpanel_layout` picks the top position from
    // it.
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
    // Example: a pane 400 high and a box 100 high give a top of 400 - 100 - 20 = 280. Choices
    // always sit at 70.
    const int top =
        m_hpanel_kind == HelpPanelKind::choices ? 70 : pane.height() - m_hpanel->box_height() - 20;
    m_hpanel->place(pane.x() + pane.width() - width - 31, top);
    m_hpanel->setVisible(m_hpanel_visible);
    // Raising keeps the box above the pane that shares its parent.
    if (m_hpanel_visible) m_hpanel->raise();
}

void SourceFileWindow::hpanel_hide()
{
    // Returns early when the panel is already hidden, which avoids a needless re-layout.
    if (!m_hpanel_visible) return;
    m_hpanel_visible = false;
    hpanel_layout();
}

void SourceFileWindow::hpanel_wheel(int rotation)
{
    help_wheel(m_hpanel->list(), rotation);
    // Scrolling moves the list only, so the labels are refilled to show the new entries.
    m_hpanel->fill();
}

void SourceFileWindow::hpanel_click(int line)
{
    // Clicking can both insert text and jump to a line, and the panel is hidden afterwards in
    // every case.
    const HelpClick c = help_line_click(m_hpanel_kind, m_hpanel->list().line(line));
    if (c.insert) m_source->insert_text(platform::latin1(c.insert->text));
    if (c.goto_line > 0) m_source->goto_line(c.goto_line);
    hpanel_hide();
}

}   // namespace editor
