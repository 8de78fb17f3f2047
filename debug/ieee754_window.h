/*
 * Declares the IEEE 754 conversion window: a fixed-size tool window whose five boxes only display
 * values. convert_click fills them, and box_text reads them back by number.
 */
#pragma once

#include "shell/windows/tool_window.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace debug {

// Shows a typed number's single-precision bits, bytes, exact value and resolution.
class Ieee754Window : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::ieee754;

    Ieee754Window(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* parent);

    // Public, so the conversion can be started other than by the button.
    void convert_click();
    QString box_text(int box) const;   // 1 to 5

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_number = nullptr;
    QPlainTextEdit* m_bits = nullptr;
    QLineEdit* m_bytes = nullptr;
    QLineEdit* m_exact = nullptr;
    QLineEdit* m_resolution = nullptr;
    QPushButton* m_convert = nullptr;
};

}   // namespace debug
