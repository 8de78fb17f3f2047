#include "shell/boxes/input_box_dialog.h"

#include "shell/box_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

namespace {
// Design geometry in pixels (twips / 15).
constexpr int prompt_left = 8, prompt_top = 8, prompt_width = 297;
constexpr int entry_left = 12, entry_width = 289, row_height = 21;
constexpr int ok_left = 244, cancel_left = 184, button_width = 57;
constexpr int client_width = 313;
}  // namespace

InputBoxDialog::InputBoxDialog(const QString& prompt, const QString& default_text,
                               QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(app_title);
    setModal(true);
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    m_prompt->setTextFormat(Qt::PlainText);
    QString shown = prompt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_prompt->setText(shown);
    const int prompt_height = m_prompt->heightForWidth(prompt_width) + 4;
    m_prompt->setGeometry(prompt_left, prompt_top, prompt_width, prompt_height);
    m_entry = new QLineEdit(default_text, this);
    m_entry->setAlignment(Qt::AlignHCenter);
    m_entry->setGeometry(entry_left, prompt_top + prompt_height + 7, entry_width, row_height);
    m_entry->selectAll();
    const int buttons_top = prompt_top + prompt_height + 35;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(cancel_left, buttons_top, button_width, row_height);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(ok_left, buttons_top, button_width, row_height);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_cancelled = false;
        m_entered = m_entry->text();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &InputBoxDialog::reject);
    setFixedSize(client_width, buttons_top + row_height + 8);
    m_entry->setFocus();
}

void InputBoxDialog::reject()
{
    // Cancel, Esc and a close by the window system all give the empty text.
    m_cancelled = true;
    m_entered.clear();
    QDialog::reject();
}

}  // namespace shell
