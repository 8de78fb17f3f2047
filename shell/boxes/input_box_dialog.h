#pragma once

#include "shell/windows/window_look.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

struct AppContext;

// The program's input box: a prompt above one line of text, OK and Cancel.
class InputBoxDialog : public QDialog {
    Q_OBJECT
public:
    // With a context the box takes the theme, the main font and the dialogs' scale.
    InputBoxDialog(const QString& prompt, const QString& default_text, QWidget* parent = nullptr,
                   const AppContext* look = nullptr);

    QString entered() const { return m_entered; }
    bool cancelled() const { return m_cancelled; }
    QLineEdit* entry() const { return m_entry; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

protected:
    void reject() override;

private:
    std::optional<WindowLook> m_look;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_entry = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_entered;
    bool m_cancelled = true;
};

}   // namespace shell
