/*
 * A QLabel that paints its text elided to its present width and reports zero-width size hints, so
 * a layout can shrink it freely. long_path_end gives a separate short form of a long path.
 */
#include "shell/windows/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace shell {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode) {}

QSize ElidedLabel::minimumSizeHint() const
{
    // A width of 0 keeps the text from setting the label's minimum width; the height is a
    // QLabel's.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    return {0, QLabel::sizeHint().height()};
}

QRect ElidedLabel::text_rect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString ElidedLabel::shown_text() const
{
    // Elides to the width left after the frame and the margin on both sides.
    return fontMetrics().elidedText(text(), m_mode, text_rect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, text_rect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shown_text(), foregroundRole());
}

QString long_path_end(const QString& path)
{
    constexpr qsizetype kept = 55;
    // A 60-character path gives "... " and its last 55 characters, while a path of 55 or fewer
    // gives an empty string.
    return path.size() > kept ? QStringLiteral("... ") + path.right(kept) : QString();
}

}   // namespace shell
