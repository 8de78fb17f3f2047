#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shell {

// The program's message box: the text above an OK button, or Yes and No for the
// question style; titled with the program's title and kept on top.
class MessageBoxDialog : public QDialog {
    Q_OBJECT
public:

    MessageBoxDialog(const QString& text, int style, QWidget* parent = nullptr);

    int answer() const { return m_answer; }   // 1 OK, 6 Yes, 7 No
    QPushButton* first_button() const { return m_first; }
    QPushButton* no_button() const { return m_no; }
    QLabel* text_label() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void prepare_display(const QString& text);
    void finish(int answer);
    bool handle_key(int key);

    int m_style;
    int m_answer = 0;
    QLabel* m_picture = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_no = nullptr;
};

}  // namespace shell
