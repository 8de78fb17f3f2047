#pragma once

#include "shell/options.h"
#include "shell/windows/window_look.h"

#include <QPushButton>
#include <QWidget>
#include <array>
#include <map>

class QGridLayout;
class QLabel;
class QLineEdit;
class QGroupBox;
class QMouseEvent;

namespace core {
struct Machine;
}   // namespace core

namespace shell {

// A push button that any mouse button presses and releases: the right or
// middle button acts as the left one, so pressed() and released() follow it.
class AnyMouseButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // The same event as if the left button did it.
    void forward_as_left(QMouseEvent* e, Qt::MouseButton button);

    Qt::MouseButton m_holding = Qt::NoButton;   // the button that began the press
};

// The register and flag panel of the main window: instruction texts, counters, the
// main and alternate registers, the two flag columns, the 16-bit and special
// registers, and the frame with the NMI, INT and RESET buttons.
class RegisterPanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit RegisterPanelWidget(QWidget* parent = nullptr);

    // Writes every label from the machine (the panel's `ekran`).
    void show_machine(const core::Machine& m);

    // The label named as in the panel table ("qa", "qfs", "qpc", "qinstrukcija" ...).
    QLabel* value(const QString& name) const;
    QPushButton* nmi_button() const { return m_nmi; }
    QPushButton* int_button() const { return m_int; }
    QPushButton* reset_button() const { return m_reset; }

    // The panel's part of the main window's colour table.
    ThemeRows theme_rows() const;
    // "Show Frames": the seven frames with a border or without.
    void set_frame_borders(bool on);

    // "Arrange Mode": 0 one register a row, 1 two registers a row (B beside C,
    // D beside E, H beside L, each name above its value) in both register frames.
    void arrange_registers(RegisterArrangement arrangement);

    // The one edit box, over the value label it edits. Its length follows the label
    // (1, 2 or 4 characters); it opens empty and with the focus.
    void open_edit_box(const QString& label);
    void close_edit_box();
    QLineEdit* edit_box() const { return m_edit; }
    const QString& edited_label() const { return m_edited; }

signals:
    // A click on a value label that can be edited.
    void value_clicked(const QString& label);
    // Enter (or the keypad's separator) in the edit box; the box closes after it.
    void edit_committed(const QString& label, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RegisterFrame {
        QGridLayout* grid = nullptr;
        std::array<QLabel*, 7> names{};
        std::array<QLabel*, 7> values{};
    };

    QLabel* add_value(const QString& name, int width_chars);
    QGroupBox* register_frame(const QString& caption, const QStringList& names,
                              const QStringList& keys, int digits,
                              RegisterFrame* arranged = nullptr);
    void place_registers(RegisterFrame& frame) const;
    QGroupBox* flag_frame(const QString& caption, const QString& prefix, bool alternate);
    void set(const char* name, const QString& text);

    std::map<QString, QLabel*> m_values;
    std::vector<QGroupBox*> m_frames;
    std::vector<QLabel*> m_bits;
    std::vector<QLabel*> m_names;
    std::vector<QLabel*> m_xy_names;   // the undocumented flags' names
    QPushButton* m_nmi = nullptr;
    QPushButton* m_int = nullptr;
    QPushButton* m_reset = nullptr;
    RegisterFrame m_main;
    RegisterFrame m_alternate;
    RegisterArrangement m_arrangement = RegisterArrangement::one_a_row;
    QLineEdit* m_edit = nullptr;
    QString m_edited;
};

}   // namespace shell
