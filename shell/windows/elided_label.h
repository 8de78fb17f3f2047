#pragma once

#include <QLabel>

namespace shell {

// A label whose text is a whole path, drawn cut to the width its window gives it (the
// ellipsis where `mode` puts it), so a long path never widens the window or runs past
// the label's box. Its alignment, frame and colours are a QLabel's.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as drawn at the label's present size and font.
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect text_rect() const;

    Qt::TextElideMode m_mode;
};

// The end of a long path, for a second label lying over the whole one: "... " and its
// last 55 characters; empty for a path of 55 characters or fewer.
QString long_path_end(const QString& path);

}   // namespace shell
