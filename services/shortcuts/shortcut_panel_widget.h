#pragma once

#include "services/shortcuts/shortcut_layout.h"

#include <QFrame>
#include <QLabel>
#include <array>
#include <functional>

// The strip of shortcut buttons: on the main window it runs commands, in the
// configuration dialog it previews the panel. Both look alike: white captions on
// dark grey, whatever the colour theme.

namespace services {

// A label that acts on a click (press and release on it). A double click counts as
// one click, so a command bound to it runs once however fast the clicks come,
// unless its second click is made to count too.
class CommandLabel : public QLabel {
public:
    CommandLabel(const QString& text, QWidget* parent, std::function<void()> click = {});
    // A double click then acts twice, as two separate clicks do.
    void count_second_click() { m_second_click_counts = true; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> m_click;
    bool m_pressed = false;
    bool m_second_click_counts = false;
};

// A label's look: a one-pixel border, centred text, its own colours. A label with
// a style sheet takes no new font from its parent: the font, when given, is
// part of the look.
void set_command_look(QLabel* label, const QColor& back, const QColor& fore = Qt::black,
                      const QColor& border = Qt::black, const QFont* font = nullptr);

// Places controls by a design in pixels of 15 twips, scaled by the font's height
// against the design font's, and across by more where a caption is wider than its
// control.
class DesignScale {
public:
    DesignScale(const QFont& font, double design_text_height);
    // Widens the scale across so a control of `design_width` holds `needed` pixels.
    void fit(int needed, int design_width);
    // The same for a control's own text (a label's, a check box's, a button's).
    void fit(const QWidget* control, int design_width);
    int across(double design) const;
    int down(double design) const;
    void place(QWidget* w, const QRect& design, int below = 0) const;

private:
    double m_across, m_down;
};

class ShortcutPanelWidget : public QFrame {
    Q_OBJECT
public:
    ShortcutPanelWidget(ShortcutPanelKind kind, QWidget* parent);

    // The buttons' metrics at a scale: text widths and height from the panel's font,
    // which follows the main window's and its scale.
    PanelMetrics metrics(double scale) const;
    void show_layout(const ShortcutPanelLayout& layout);
    QLabel* button(int line, int slot) const { return m_buttons[line][slot]; }

signals:
    void button_clicked(int line, int slot);   // line and slot from 0
    void background_clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::array<std::array<QLabel*, shortcut_slot_count>, shortcut_line_count> m_buttons{};
};

}   // namespace services
