/*
 * Builds the program's modal message box: an icon, a wrapped text that copies itself to the
 * clipboard when clicked, and OK, Yes and No, or Yes, No and Cancel, placed by the style and by
 * the text's height. Every button and handled key ends in finish, which stores an Answer and
 * closes the dialog with that Answer as its result code. The same keys are caught by keyPressEvent
 * and by an event filter on the label and buttons, so they work whichever widget has focus. A
 * close before any answer becomes safe_answer, and enter_keeps, called after construction, makes
 * Enter give that safe answer too.
 */
#include "shell/boxes/message_box_dialog.h"

#include "platform/dialog_service.h"
#include "shell/box_text.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cmath>

namespace shell {

namespace {
// Design geometry in pixels (twips / 15).
constexpr int label_left = 60, label_top = 8, label_width = 377;
constexpr int button_width = 57, button_height = 21;
constexpr int client_width = 441;
constexpr int first_left = 380, no_left = 320;
constexpr int bottom_gap = 25;   // client height below the buttons' top
}   // namespace

MessageBoxDialog::MessageBoxDialog(const QString& text, platform::MsgStyle style, QWidget* parent,
                                   const AppContext* look)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_style(style)
{
    using platform::Answer;
    setWindowTitle(app_title);
    setModal(true);
    if (look) {
        m_look.emplace(*this, *look);
        m_look->set_scale(look::ScaleGroup::dialogs, look::ScaleMode::small_caption);
        m_look->apply_main_font();
        // Kept for scaled(), which sets every position here and in prepare_display; it stays 1.0
        // without a context.
        m_scale = m_look->apply_font_scale({client_width, 100});
    }
    m_picture = new QLabel(this);
    m_picture->setGeometry(scaled(4), scaled(4), scaled(48), scaled(48));
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setToolTip(QStringLiteral("Click to copy to Clipboard..."));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAutoFillBackground(true);
    // The filter gives the label its click-to-copy and lets key presses reach handle_key while it
    // has focus.
    m_text->installEventFilter(this);
    m_no = new QPushButton(QStringLiteral("No"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_first = new QPushButton(QStringLiteral("OK"), this);
    for (QPushButton* b : {m_no, m_cancel, m_first}) {
        b->resize(scaled(button_width), scaled(button_height));
        b->installEventFilter(this);
    }
    m_first->setDefault(true);
    // The first button means Yes in the asking styles and OK in the others, so its answer follows
    // the style.
    connect(m_first, &QPushButton::clicked, this,
            [this] { finish(asks() ? Answer::yes : Answer::ok); });
    connect(m_no, &QPushButton::clicked, this, [this] { finish(Answer::no); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Answer::cancel); });
    prepare_display(text);
    if (m_look) {
        using look::ThemeColor;
        m_look->set_theme({{{this}, ThemeColor::back, std::nullopt},
                           {{m_text}, ThemeColor::title_back, ThemeColor::title_fore}});
        m_look->settheme();
    }
    m_first->setFocus();
}

// Rounds to the nearest pixel, halves away from zero: at scale 1.25 the 57-pixel button width
// gives 71.25, so 71.
int MessageBoxDialog::scaled(int pixels) const
{
    return static_cast<int>(std::lround(pixels * m_scale));
}

bool MessageBoxDialog::asks() const
{
    return m_style == platform::MsgStyle::question || m_style == platform::MsgStyle::yes_no_cancel;
}

void MessageBoxDialog::enter_keeps()
{
    if (!asks()) return;
    m_enter_keeps = true;
    // Enter and focus go to Cancel where the box has one, else to No; the styles that do not ask
    // leave OK as the default.
    QPushButton* keeps = m_style == platform::MsgStyle::yes_no_cancel ? m_cancel : m_no;
    m_first->setDefault(false);
    keeps->setDefault(true);
    keeps->setFocus();
}

platform::Answer MessageBoxDialog::safe_answer() const
{
    // Keeps the user's work: Cancel where the box offers it, else No, else OK.
    using platform::Answer;
    if (m_style == platform::MsgStyle::yes_no_cancel) return Answer::cancel;
    return m_style == platform::MsgStyle::question ? Answer::no : Answer::ok;
}

void MessageBoxDialog::prepare_display(const QString& text)
{
    const QString shown = wrap_long_words(text);
    QString display = shown;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setText(display);
    // The test uses the caller's text, so a trailing CR LF that wrap_long_words drops still
    // left-aligns; one paragraph without breaks is centred.
    m_text->setAlignment(text.contains(QStringLiteral("\r\n")) ? Qt::AlignLeft | Qt::AlignTop
                                                               : Qt::AlignHCenter | Qt::AlignTop);
    const int text_height = m_text->heightForWidth(scaled(label_width)) + scaled(4);
    m_text->setGeometry(scaled(label_left), scaled(label_top), scaled(label_width), text_height);
    // At scale 1 with a 40-pixel text the buttons' top is 8 + 40 + 7 = 55.
    const int buttons_top = scaled(label_top) + text_height + scaled(7);
    int first_x = scaled(first_left), no_x = scaled(no_left);
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (m_style) {
    case platform::MsgStyle::plain:
    case platform::MsgStyle::information: break;
    case platform::MsgStyle::error: icon = QStyle::SP_MessageBoxCritical; break;
    case platform::MsgStyle::question:
        icon = QStyle::SP_MessageBoxQuestion;
        std::swap(first_x, no_x);   // Yes on the left, No on the right
        break;
    case platform::MsgStyle::yes_no_cancel:
        icon = QStyle::SP_MessageBoxQuestion;
        // No keeps its place at 320 and Yes moves one 60-pixel step left of it to 260, while
        // Cancel takes 380, where OK would stand.
        first_x = scaled(no_left - (first_left - no_left));   // Yes, No, Cancel from the left
        m_cancel->move(scaled(first_left), buttons_top);
        break;
    }
    if (asks()) m_first->setText(QStringLiteral("Yes"));
    // An icon gives no pixmap larger than its largest image: a larger box stretches it.
    QPixmap picture = style()->standardIcon(icon).pixmap(scaled(32), scaled(32));
    if (!picture.isNull() && picture.width() < scaled(32))
        picture =
            picture.scaled(scaled(32), scaled(32), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture->setPixmap(picture);
    m_no->setVisible(asks());
    m_cancel->setVisible(m_style == platform::MsgStyle::yes_no_cancel);
    m_first->move(first_x, buttons_top);
    m_no->move(no_x, buttons_top);
    // The client height is the buttons' top plus 29 scaled pixels.
    setFixedSize(scaled(client_width), buttons_top + scaled(bottom_gap + 4));
}

void MessageBoxDialog::finish(platform::Answer answer)
{
    m_answer = answer;
    // The Answer's integer value becomes exec's return code, and m_answer keeps it for answer().
    done(static_cast<int>(answer));
}

// Returns true when the key was used. N answers No whatever the style.
bool MessageBoxDialog::handle_key(int key)
{
    switch (key) {
    case Qt::Key_N: finish(platform::Answer::no); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With enter_keeps set, Enter gives the safe answer; otherwise it falls through and clicks
        // the first button, as Y and Z do.
        if (m_enter_keeps) {
            finish(safe_answer());
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Y:
    case Qt::Key_Z: m_first->click(); return true;
    case Qt::Key_Escape:
        // Without a No button, Esc dismisses the box like its only button.
        if (asks()) finish(safe_answer());
        else m_first->click();
        return true;
    default: return false;
    }
}

bool MessageBoxDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Keys on the filtered label and buttons go to handle_key first, so Enter on a focused button
    // still obeys enter_keeps.
    if (event->type() == QEvent::KeyPress)
        if (handle_key(static_cast<QKeyEvent*>(event)->key())) return true;
    if (watched == m_text && event->type() == QEvent::MouseButtonPress) {
        QString copy = m_text->text();
        // Line breaks go back to CR LF for the clipboard.
        copy.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QApplication::clipboard()->setText(copy);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MessageBoxDialog::keyPressEvent(QKeyEvent* event)
{
    if (!handle_key(event->key())) QDialog::keyPressEvent(event);
}

void MessageBoxDialog::closeEvent(QCloseEvent* event)
{
    // A close by the window system counts as the safe answer: No, or OK.
    if (m_answer == platform::Answer::refused) m_answer = safe_answer();
    // setResult makes exec return the same integer that finish would have given.
    setResult(static_cast<int>(m_answer));
    QDialog::closeEvent(event);
}

}   // namespace shell
