/*
 * A tool window lists the compiler's warnings in a read-only view, from which a warning's BASIC
 * line can be focused through BasicLineTarget. show_warnings opens and fills it. A filter on the
 * text viewport turns a left double-click into focus_line, a right press into moving the caret to
 * the clicked line, and a right release into the File pop-up. The m_give_focus_back flag ties that
 * pop-up to the next window activation, which hands the focus to the BASIC editor. Closing clears
 * the flag and hides the editor's warnings box.
 */
#include "basicedit/basic_warnings_window.h"

#include "basicedit/basic_warnings.h"
#include "basicedit/basicedit_command_ids.h"
#include "shell/windows/print_command.h"
#include "shell/app_context.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace basicedit {

BasicWarningsWindow::BasicWarningsWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                         BasicLineTarget& editor, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent,
                   Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editor(editor)
{
    setWindowTitle(QStringLiteral("BASIC Compiler Warnings"));
    // The design grey in every colour theme.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setUndoRedoEnabled(false);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setToolTip(QStringLiteral("Double-click to focus line... Right-click for the menu..."));
    m_text->viewport()->installEventFilter(this);
    layout->addWidget(m_text);
    m_menu = new QMenu(QStringLiteral("File"), this);
    m_named.add_command(m_menu, cmd::menufocus, QStringLiteral("Focus Line"), {},
                        [this] { focus_line(); });
    m_named.add_command(m_menu, cmd::menucopy, QStringLiteral("Copy"), {}, [this] { copy_text(); });
    m_named.add_command(m_menu, cmd::menuprint, QStringLiteral("Print"), {},
                        [this] { print_text(); });
    constexpr int tw = shell::twips_per_pixel;
    // The sizes are written in twips and turned into pixels by integer division.
    resize(6375 / tw, 2295 / tw);
    setMinimumSize(6000 / tw, 3000 / tw);
    keep_size(shell::KeptSize::client);
    // print and open_menu are replaceable hooks. By default they print through the shell's dialog
    // and pop up the File menu at the given point.
    print = [this](const QString& title, const QString& text) {
        shell::print_text_with_dialog(m_ctx, this, title, text);
    };
    open_menu = [this](const QPoint& global) { m_menu->popup(global); };
}

void BasicWarningsWindow::show_warnings(const QString& text)
{
    open_window();
    if (!m_ctx.options.opt_save_positions)   // its place is kept whatever that option says
        shell::restore_window_frame(this, m_ctx.settings, form_number, true,
                                    shell::KeptSize::client);
    shell::set_topmost(this);
    setWindowTitle(QStringLiteral("BASIC Compiler Warnings"));
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Once CRLFs become LFs, a single trailing line end is dropped; without that, the view would
    // end on an empty line.
    if (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);   // the last warning's line end
    m_text->setPlainText(lines);
}

void BasicWarningsWindow::on_unload()
{
    // Clearing the flag keeps a later activation from handing the focus to the editor.
    m_give_focus_back = false;
    m_editor.hide_warnings_box();
}

void BasicWarningsWindow::focus_line()
{
    QTextCursor c = m_text->textCursor();
    const QTextBlock line = c.block();
    c.setPosition(line.position());
    // QTextBlock::length counts the block separator, hence the -1: the selection ends on the
    // line's last character.
    c.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
    m_text->setTextCursor(c);
    const std::optional<int> n = warning_line_number(line.text());
    // A closed BASIC window is left alone: the viewer outlives it.
    if (!n || !m_ctx.window_open[shell::Form::basic_editor]) return;
    m_editor.focus_line(*n);
}

void BasicWarningsWindow::copy_text()
{
    QApplication::clipboard()->setText(m_text->toPlainText());
}

void BasicWarningsWindow::print_text()
{
    if (print) print(windowTitle(), m_text->toPlainText());
}

void BasicWarningsWindow::right_button_down(int y)
{
    // The clicked line, the last one below the text.
    QTextCursor c = m_text->cursorForPosition(QPoint(0, y));
    // Only the caret marks the line, with no selection, so Focus Line from the pop-up acts on it.
    c.movePosition(QTextCursor::StartOfBlock);
    m_text->setTextCursor(c);
}

bool BasicWarningsWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool button = type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonPress
                        || type == QEvent::MouseButtonRelease;
    if (button && watched == m_text->viewport()) {
        // Only a button event is a QMouseEvent; the viewport gets every other kind too.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonDblClick:
            if (mouse->button() == Qt::LeftButton) {
                QPlainTextEdit* t = m_text;
                // The caret is placed first because focus_line reads the block under the text
                // cursor.
                t->setTextCursor(t->cursorForPosition(mouse->position().toPoint()));
                focus_line();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::RightButton) {
                right_button_down(mouse->position().toPoint().y());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::RightButton) {
                // The flag is set before the menu opens, so the activation that follows its
                // closing returns the focus to the editor.
                m_give_focus_back = true;
                if (open_menu) open_menu(mouse->globalPosition().toPoint());
                return true;
            }
            break;
        default: break;
        }
    }
    // Events not consumed above, including other buttons' clicks, go to the base filter.
    return ToolWindowOf::eventFilter(watched, event);
}

bool BasicWarningsWindow::event(QEvent* event)
{
    // The activation after the pop-up menu (or the printer dialog it opened) hands
    // the focus to the BASIC editor.
    if (event->type() == QEvent::WindowActivate && m_give_focus_back) {
        m_give_focus_back = false;
        if (m_ctx.window_open[shell::Form::basic_editor]) m_editor.focus_window();
    }
    return ToolWindowOf::event(event);
}

}   // namespace basicedit
