/*
 * Draws a HelpPanelList as a frame of ten ready-made line labels plus "<" and ">" labels, and
 * reports mouse activity through the owner's callbacks. The owner fills list().entries, calls
 * show_lines to set the line count, the width and the colours, then calls place to lay the labels
 * out at that width. fill rewrites the texts after a scroll. The frame filters events of itself
 * and of every label, so clicks on lines and wheel turns anywhere on the box reach the owner.
 */
#include "editor/help_panel_widget.h"

#include "platform/latin1.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QWheelEvent>
#include <algorithm>

namespace editor {

HelpPanelWidget::HelpPanelWidget(QWidget* parent) : QFrame(parent)
{
    setAutoFillBackground(true);
    setMouseTracking(true);
    installEventFilter(this);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto* l = new QLabel(this);
        l->setAutoFillBackground(true);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        m_lines[i] = l;
    }
    m_up = new QLabel(QStringLiteral("<"), this);
    m_down = new QLabel(QStringLiteral(">"), this);
    for (QLabel* l : {m_up, m_down}) {
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
    }
    hide();
}

void HelpPanelWidget::show_lines(int lines, std::uint32_t text, std::uint32_t back,
                                 const QString& tip)
{
    m_list.show(lines);
    // The window's font is set at its load, after the box was made.
    m_line_height = std::max(12, QFontMetrics(m_lines[0]->font()).height());
    // The entries are measured together, as one text of lines.
    QStringList all;
    for (const std::string& e : m_list.entries) all << platform::latin1(e);
    const QFontMetrics fm(m_lines[0]->font());
    // The widest entry's width plus 15 pixels of margin.
    m_width =
        fm.boundingRect(QRect(0, 0, 100000, 100000), 0, all.join(QLatin1Char('\n'))).width() + 15;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setVisible(static_cast<int>(i) < m_list.lines);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(back));
    p.setColor(QPalette::WindowText, QColor::fromRgb(text));
    setPalette(p);
    for (QLabel* l : m_lines) {
        l->setPalette(p);
        l->setToolTip(tip);
    }
    m_up->setPalette(p);
    m_down->setPalette(p);
    fill();
}

void HelpPanelWidget::fill()
{
    // scroll(0) moves nothing but clamps first into 1..first_max before the scroll labels and line
    // texts are read.
    m_list.scroll(0);
    m_up->setVisible(m_list.more_above());
    m_down->setVisible(m_list.more_below());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setText(platform::latin1(m_list.line(static_cast<int>(i))));
}

int HelpPanelWidget::box_height() const
{
    // 4 pixels above the lines, one line height for each line after the first, and 21 for the last
    // line and the lower edge: 3 lines of 12 pixels give 49.
    return 4 + (m_list.lines - 1) * m_line_height + 21;
}

void HelpPanelWidget::place(int x, int y)
{
    m_width = std::max(m_width, 85);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setGeometry(4, 4 + static_cast<int>(i) * m_line_height, m_width,
                                m_line_height + 1);
    const int arrow = QFontMetrics(m_up->font()).horizontalAdvance(QLatin1Char('>')) + 4;
    m_up->setGeometry(m_width, 0, arrow, m_line_height + 1);
    // The ">" label stands beside the last visible line, just right of the lines.
    m_down->setGeometry(m_width, 4 + (m_list.lines - 1) * m_line_height, arrow, m_line_height + 1);
    setGeometry(x, y, m_width + 12, box_height());
}

bool HelpPanelWidget::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        if (hovered) hovered();
        break;
    case QEvent::MouseButtonPress:
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (o == m_lines[i]) {
                if (clicked) clicked(static_cast<int>(i));
                // A press on a line is consumed after its 0-based index is reported; presses on
                // the frame or on the scroll labels go on to QFrame.
                return true;
            }
        break;
    case QEvent::Wheel: {
        const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (dy != 0 && wheel) wheel(dy);
        // Every wheel event is consumed, even one with no vertical turn, so none passes on from
        // the box.
        return true;
    }
    default: break;
    }
    return QFrame::eventFilter(o, e);
}

}   // namespace editor
