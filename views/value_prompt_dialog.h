#pragma once

#include "shell/form.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
struct AppContext;
class RunControl;
}   // namespace shell

namespace views {

// The IN prompt (form 10): the byte an IN instruction receives. It can be left only
// with a valid byte: there is no cancel, and Escape and the window's close do
// nothing.
class InPromptDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::in_prompt;

    InPromptDialog(shell::AppContext& ctx, const QString& label1, const QString& label2,
                   QWidget* parent);

    int value() const { return m_value; }
    bool step_after_in() const;
    QLineEdit* input() const { return m_input; }
    QPushButton* enter_button() const { return m_enter; }
    QPushButton* keyboard_button() const { return m_keyboard; }
    QCheckBox* step_box() const { return m_step; }
    QLabel* label1() const { return m_label1; }
    QLabel* label2() const { return m_label2; }

    void reject() override {}

    // Shows the prompt modally over a waiting IN; the byte entered (0 should it close
    // any other way). A ticked "Switch To Step By Step Rate" asks the run control
    // for Step By Step after the current instruction.
    static int ask(shell::AppContext& ctx, shell::RunControl& run, const QString& label1,
                   const QString& label2, QWidget* parent);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* event) override;

private:
    void enter_clicked();

    shell::AppContext& m_ctx;
    QLabel* m_label1;
    QLabel* m_label2;
    QLineEdit* m_input;
    QPushButton* m_keyboard;
    QCheckBox* m_step;
    QPushButton* m_enter;
    int m_value = 0;
};

// The HEX value prompt (form 19): a new value for an input device; -1 when
// cancelled or when the text is not one or two hex digits.
class HexPromptDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::hex_prompt;

    HexPromptDialog(shell::AppContext& ctx, QWidget* parent);

    int value() const { return m_value; }
    QLineEdit* input() const { return m_input; }
    QPushButton* enter_button() const { return m_enter; }
    QPushButton* cancel_button() const { return m_cancel; }
    QPushButton* keyboard_button() const { return m_keyboard; }

    // Shows the prompt modally; the byte, or -1.
    static int ask(shell::AppContext& ctx, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    shell::AppContext& m_ctx;
    QLineEdit* m_input;
    QPushButton* m_keyboard;
    QPushButton* m_cancel;
    QPushButton* m_enter;
    int m_value = -1;
};

}   // namespace views
