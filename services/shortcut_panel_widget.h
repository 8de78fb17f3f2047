#pragma once

#include "services/shortcut_layout.h"

#include <QFrame>
#include <QLabel>
#include <array>
#include <functional>

// The strip of shortcut buttons: on the main window it runs commands, in the
// configuration dialog it previews the panel. Both look alike: white captions on
// dark grey, whatever the colour theme.
namespace services {

// A label that acts on a click (press and release on it). A double click counts as
// one click, so a command bound to it runs once however fast the clicks come.
class CommandLabel : public QLabel {
public:
    CommandLabel(const QString& text, QWidget* parent, std::function<void()> click = {});
    void on_click(std::function<void()> click) { m_click = std::move(click); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> m_click;
    bool m_pressed = false;
};

// A label's look: a one-pixel border, centred text, its own colours.
void set_command_look(QLabel* label, const QColor& back, const QColor& fore = Qt::black,
                      const QColor& border = Qt::black);

class ShortcutPanelWidget : public QFrame {
    Q_OBJECT
public:
    ShortcutPanelWidget(ShortcutPanelKind kind, QWidget* parent);

    // The buttons' metrics at a scale: text widths and height from the font.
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

}  // namespace services
