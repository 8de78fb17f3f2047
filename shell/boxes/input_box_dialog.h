#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The program's input box: a prompt above one line of text, OK and Cancel.
class InputBoxDialog : public QDialog {
    Q_OBJECT
public:
    InputBoxDialog(const QString& prompt, const QString& default_text, QWidget* parent = nullptr);

    QString entered() const { return m_entered; }
    bool cancelled() const { return m_cancelled; }
    QLineEdit* entry() const { return m_entry; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

protected:
    void reject() override;

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_entry = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_entered;
    bool m_cancelled = true;
};

}  // namespace shell
