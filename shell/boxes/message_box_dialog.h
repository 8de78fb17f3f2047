#pragma once

#include "platform/dialog_service.h"
#include "shell/windows/window_look.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;

namespace shell {

struct AppContext;

// The program's message box: the text above an OK button, or Yes and No for the
// question style, or Yes, No and Cancel; titled with the program's title and kept
// on top.
class MessageBoxDialog : public QDialog {
    Q_OBJECT
public:
    // With a context the box takes the theme, the main font and the dialogs' scale.
    MessageBoxDialog(const QString& text, platform::MsgStyle style, QWidget* parent = nullptr,
                     const AppContext* look = nullptr);

    // Enter answers as Escape does, the button that keeps the default: for a question
    // whose Yes writes over what is no longer the asker's own.
    void enter_keeps();
    platform::Answer answer() const { return m_answer; }   // refused until one is chosen
    QPushButton* first_button() const { return m_first; }
    QPushButton* no_button() const { return m_no; }
    QPushButton* cancel_button() const { return m_cancel; }
    QLabel* text_label() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool asks() const;   // Yes and No
    platform::Answer safe_answer() const;
    void prepare_display(const QString& text);
    int scaled(int pixels) const;
    void finish(platform::Answer answer);
    bool handle_key(int key);

    platform::MsgStyle m_style;
    std::optional<WindowLook> m_look;
    double m_scale = 1.0;
    platform::Answer m_answer = platform::Answer::refused;
    QLabel* m_picture = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_enter_keeps = false;
};

}   // namespace shell
