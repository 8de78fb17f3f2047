/*
 * Builds the program's modal input box: a wrapped prompt, a centred line of text under it, and
 * Cancel and OK under that, each placed at its design pixel position multiplied by the dialogs'
 * scale when a context is given. OK stores the typed text and accepts the box, and every other way
 * out goes through reject, which empties the text and marks it cancelled. Callers read entered()
 * and cancelled() once exec returns.
 */
#include "shell/boxes/input_box_dialog.h"

#include "shell/box_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace shell {

namespace {
// Design geometry in pixels (twips / 15).
constexpr int prompt_left = 8, prompt_top = 8, prompt_width = 297;
constexpr int entry_left = 12, entry_width = 289, row_height = 21;
constexpr int ok_left = 244, cancel_left = 184, button_width = 57;
constexpr int client_width = 313;
}   // namespace

InputBoxDialog::InputBoxDialog(const QString& prompt, const QString& default_text, QWidget* parent,
                               const AppContext* look)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(app_title);
    setModal(true);
    double s = 1.0;
    if (look) {
        m_look.emplace(*this, *look);
        m_look->set_scale(look::ScaleGroup::dialogs, look::ScaleMode::small_caption);
        m_look->apply_main_font();
        // s stays 1.0 without a context, so the design geometry is used as it stands; otherwise
        // the factor apply_font_scale returns multiplies every position below.
        s = m_look->apply_font_scale({client_width, 100});
    }
    auto scaled = [s](int pixels) { return static_cast<int>(std::lround(pixels * s)); };
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    m_prompt->setTextFormat(Qt::PlainText);
    QString shown = prompt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_prompt->setText(shown);
    // The prompt's height follows its wrapped text, and the entry and buttons move down by that
    // much; 4 scaled pixels keep its last line clear. At scale 1.5 the width becomes 446 and the
    // entry's top 23 plus that height.
    const int prompt_height = m_prompt->heightForWidth(scaled(prompt_width)) + scaled(4);
    m_prompt->setGeometry(scaled(prompt_left), scaled(prompt_top), scaled(prompt_width),
                          prompt_height);
    m_entry = new QLineEdit(default_text, this);
    m_entry->setAlignment(Qt::AlignHCenter);
    m_entry->setGeometry(scaled(entry_left), scaled(prompt_top + 7) + prompt_height,
                         scaled(entry_width), scaled(row_height));
    // With the default text selected, the first keystroke replaces it.
    m_entry->selectAll();
    const int buttons_top = scaled(prompt_top + 35) + prompt_height;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(scaled(cancel_left), buttons_top, scaled(button_width),
                          scaled(row_height));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(scaled(ok_left), buttons_top, scaled(button_width), scaled(row_height));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // m_cancelled starts true, so only this click records a given answer.
        m_cancelled = false;
        m_entered = m_entry->text();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &InputBoxDialog::reject);
    // The client height is the buttons' top plus one row and an 8-pixel margin.
    setFixedSize(scaled(client_width), buttons_top + scaled(row_height + 8));
    if (m_look) {
        using look::ThemeColor;
        m_look->set_theme({{{this}, ThemeColor::frame_back, std::nullopt},
                           {{m_prompt}, ThemeColor::title_back, ThemeColor::title_fore},
                           {{m_entry}, ThemeColor::value_back, ThemeColor::value_fore}});
        m_look->settheme();
    }
    m_entry->setFocus();
}

void InputBoxDialog::reject()
{
    // Cancel, Esc and a close by the window system all give the empty text.
    m_cancelled = true;
    m_entered.clear();
    QDialog::reject();
}

}   // namespace shell
