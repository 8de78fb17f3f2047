/*
 * Provides the pieces the shortcuts panel and its dialog share. CommandLabel turns a press and
 * release on itself into a callback. set_command_look writes a label's whole style sheet.
 * DesignScale turns design rectangles into pixels by a font-derived factor that fit can only
 * raise. ShortcutPanelWidget creates every button once, hidden, and show_layout applies the
 * captions, tooltips, geometry and visibility that a ShortcutPanelLayout gives.
 */
#include "services/shortcuts/shortcut_panel_widget.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace services {

namespace {
const QColor panel_back(64, 64, 64);
// The design's buttons fit a caption 13 pixels high in 17; a taller font gets taller
// buttons.
constexpr double design_text_height = 13.0;
}   // namespace

CommandLabel::CommandLabel(const QString& text, QWidget* parent, std::function<void()> click)
    : QLabel(text, parent), m_click(std::move(click))
{
    // Every command label shows the pointing hand unless its owner changes the cursor.
    setCursor(Qt::PointingHandCursor);
}

void CommandLabel::mousePressEvent(QMouseEvent* e)
{
    // Only a left press arms the click; any other press disarms it.
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void CommandLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click: its release is a click only where it counts.
    m_pressed = m_second_click_counts && e->button() == Qt::LeftButton;
    e->accept();
}

void CommandLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing outside the label cancels the click.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->pos());
    m_pressed = false;
    e->accept();
    // The flag is cleared before the callback runs.
    if (click && m_click) m_click();
}

void set_command_look(QLabel* label, const QColor& back, const QColor& fore, const QColor& border,
                      const QFont* font)
{
    label->setAlignment(Qt::AlignCenter);
    // The font rule is added only when a font is given.
    const QString font_rule = font ? QStringLiteral(" font-family: \"%1\"; font-size: %2pt;")
                                         .arg(font->family())
                                         .arg(font->pointSizeF())
                                   : QString();
    // Each call replaces the label's whole style sheet, so every part of the look must be passed
    // again.
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3;%4 }")
            .arg(back.name(), fore.name(), border.name(), font_rule));
}

DesignScale::DesignScale(const QFont& font, double design_text_height)
    : m_across(std::max(1.0, QFontMetrics(font).height() / design_text_height)), m_down(m_across)
{
}

void DesignScale::fit(int needed, int design_width)
{
    // Only ever raises the factor; a zero or negative design width is ignored, which avoids
    // dividing by zero.
    if (design_width > 0) m_across = std::max(m_across, static_cast<double>(needed) / design_width);
}

void DesignScale::fit(const QWidget* control, int design_width)
{
    fit(control->sizeHint().width(), design_width);
}

int DesignScale::across(double design) const
{
    return static_cast<int>(std::lround(design * m_across));
}

int DesignScale::down(double design) const
{
    return static_cast<int>(std::lround(design * m_down));
}

void DesignScale::place(QWidget* w, const QRect& design, int below) const
{
    // below is added in pixels, unscaled, on top of the scaled design place.
    w->setGeometry(across(design.x()), below + down(design.y()), across(design.width()),
                   down(design.height()));
}

ShortcutPanelWidget::ShortcutPanelWidget(ShortcutPanelKind kind, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("shortframe"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, panel_back);
    setPalette(p);
    if (kind == ShortcutPanelKind::main)
        setToolTip(QStringLiteral("Click to start Shortcuts Panel Configuration!"));
    // The layout ignores the strip's width; its height is set by show_layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // All buttons exist from the start, and a layout only shows, hides and moves them.
    for (int line = 0; line < shortcut_line_count; ++line)
        for (int i = 0; i < shortcut_slot_count; ++i) {
            auto* b = new CommandLabel(QString(), this,
                                       [this, line, i] { emit button_clicked(line, i); });
            // Quick clicks on a command (Step ...) each run it.
            if (kind == ShortcutPanelKind::main) b->count_second_click();
            // Lines are numbered from 1 and slots from 0 here, as in "shortlin2_0".
            b->setObjectName(QStringLiteral("shortlin%1_%2").arg(line + 1).arg(i));
            set_command_look(b, panel_back, Qt::white, QColor(160, 160, 160));
            b->hide();
            m_buttons[line][i] = b;
        }
    // Zero height and hidden until the first show_layout.
    setFixedHeight(0);
    hide();
}

PanelMetrics ShortcutPanelWidget::metrics(double scale) const
{
    const QFontMetrics fm(font());
    // The unit is the scale times the font height over 13, floored at 1 before scaling. The
    // metrics are captured by value, so the width function keeps the font the widget had when
    // metrics was called.
    return {scale * std::max(1.0, fm.height() / design_text_height),
            [fm](const std::string& caption) {
                return fm.horizontalAdvance(QString::fromStdString(caption));
            }};
}

void ShortcutPanelWidget::show_layout(const ShortcutPanelLayout& layout)
{
    setFixedHeight(layout.height);
    setVisible(layout.visible);
    for (int line = 0; line < shortcut_line_count; ++line)
        for (int i = 0; i < shortcut_slot_count; ++i) {
            const ShortcutButton& b = layout.buttons[line][i];
            QLabel* w = m_buttons[line][i];
            w->setText(QString::fromStdString(b.caption));
            w->setToolTip(QString::fromStdString(b.tooltip));
            // Reapplied on each layout so the buttons pick up the panel's current font.
            set_command_look(w, panel_back, Qt::white, QColor(160, 160, 160), &font());
            w->setGeometry(b.left, b.top, b.width, b.height);
            w->setVisible(b.visible);
        }
}

void ShortcutPanelWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Button releases are accepted by CommandLabel, so only releases on the background come here.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) emit background_clicked();
    QFrame::mouseReleaseEvent(e);
}

}   // namespace services
