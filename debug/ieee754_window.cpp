/*
 * Builds the IEEE 754 window: five read-only boxes under captions and a button. The button asks
 * for a number, converts it with ieee754_convert and fills the boxes from the resulting view. An
 * event filter on each box passes focus on to the button, and box_text reads the boxes back by
 * number.
 */
#include "debug/ieee754_window.h"

#include "debug/ieee754.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "shell/app_context.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace debug {

Ieee754Window::Ieee754Window(shell::AppContext& ctx, shell::WindowRegistry& windows,
                             QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent)
{
    setWindowTitle(QStringLiteral("IEEE 754 Conversion Tool"));
    auto* layout = new QVBoxLayout(this);
    // The bits and bytes boxes use the fixed font so their columns line up under the legend.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    std::vector<QWidget*> captions;
    auto add_box = [&](const char* caption, QWidget* box) {
        captions.push_back(new QLabel(QString::fromLatin1(caption), this));
        layout->addWidget(captions.back());
        layout->addWidget(box);
        // A click can focus a box, and the event filter installed here then passes that focus on
        // to the button.
        box->setFocusPolicy(Qt::ClickFocus);
        box->installEventFilter(this);
    };
    auto line = [this] {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        return e;
    };
    m_number = line();
    m_bits = new QPlainTextEdit(this);
    m_bits->setReadOnly(true);
    m_bits->setFont(fixed);
    m_bits->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box is two lines high, legend and bits, plus 14 pixels of margin.
    m_bits->setFixedHeight(QFontMetrics(fixed).lineSpacing() * 2 + 14);
    m_bytes = line();
    m_bytes->setFont(fixed);
    m_bytes->setAlignment(Qt::AlignHCenter);
    m_exact = line();
    m_resolution = line();
    add_box("Entered real number:", m_number);
    add_box("IEEE 754 representation (binary values):", m_bits);
    add_box("IEEE 754 representation (hex values):", m_bytes);
    add_box("Exact value of the representation:", m_exact);
    add_box("Resolution:", m_resolution);
    m_convert = new QPushButton(
        QStringLiteral("Four byte IEEE 754 single precision floating point representation"), this);
    layout->addWidget(m_convert);
    connect(m_convert, &QPushButton::clicked, this, &Ieee754Window::convert_click);
    // The window takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    using look::ThemeColor;
    // Three theme groups: the window background, the captions, and the five value boxes.
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {captions, ThemeColor::control_back, ThemeColor::control_fore},
                     {{m_number, m_bits, m_bytes, m_exact, m_resolution},
                      ThemeColor::value_back,
                      ThemeColor::value_fore}});
}

bool Ieee754Window::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes only show: the focus goes on to the button.
    if (event->type() == QEvent::FocusIn && watched != m_convert) m_convert->setFocus();
    // The event is not consumed, so the box still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void Ieee754Window::convert_click()
{
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Enter real number to make its four byte IEEE 754 single precision "
                       "floating point representation."),
        QString());
    // The answer is read as Latin-1 bytes. Text without a leading number reads as 0 and shows the
    // all-zero pattern.
    const Ieee754View v = ieee754_convert(read_real_answer(platform::latin1_bytes(answer)));
    m_number->setText(QString::fromStdString(v.number));
    // The view joins the legend and the bits with \r\n; the text box is given \n instead.
    m_bits->setPlainText(
        QString::fromStdString(v.bits).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_bytes->setText(QString::fromStdString(v.bytes));
    m_exact->setText(QString::fromStdString(v.exact));
    m_resolution->setText(QString::fromStdString(v.resolution_text));
}

// Boxes are numbered 1 to 5 in their on-screen order; any other number gives an empty string.
QString Ieee754Window::box_text(int box) const
{
    switch (box) {
    case 1: return m_number->text();
    case 2: return m_bits->toPlainText();
    case 3: return m_bytes->text();
    case 4: return m_exact->text();
    case 5: return m_resolution->text();
    default: return {};
    }
}

}   // namespace debug
