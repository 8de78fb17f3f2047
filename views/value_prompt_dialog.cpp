/*
 * Builds the two modal byte prompts. The IN prompt can be left only by Enter with text that
 * prompt_value accepts, because reject does nothing and closeEvent ignores every close until the
 * dialog is accepted. The HEX prompt accepts whatever prompt_value returns, -1 included, and
 * Cancel leaves its value at -1. Both mark their form open in the context for the length of exec
 * and centre themselves on the screen when shown. Both can fill their field from the ASCII
 * keyboard dialog as two hex digits.
 */
#include "views/value_prompt_dialog.h"

#include "core/hex_text.h"
#include "platform/dialog_service.h"
#include "shell/app_context.h"
#include "shell/run/run_control.h"
#include "shell/windows/tool_window.h"
#include "shell/windows/window_frame.h"
#include "views/ascii_keyboard_dialog.h"
#include "views/memory_editor_window.h"
#include "views/value_prompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace views {
namespace {

// The custom hint with only a title hint gives a title bar without the default buttons; the window
// stays above the others.
constexpr Qt::WindowFlags prompt_flags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

// A framed label with white back and black text set on its own palette.
QLabel* value_label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

QString hex2_text(int v)
{
    return QString::fromStdString(core::hex2(v));
}

}   // namespace

InPromptDialog::InPromptDialog(shell::AppContext& ctx, const QString& label1, const QString& label2,
                               QWidget* parent)
    : QDialog(parent, prompt_flags), m_ctx(ctx), m_label1(value_label(label1, this)),
      m_label2(value_label(label2, this)), m_input(new QLineEdit(this)),
      m_keyboard(new QPushButton(QStringLiteral("Keyboard"), this)),
      m_step(new QCheckBox(QStringLiteral("Switch To Step By Step Rate"), this)),
      m_enter(new QPushButton(QStringLiteral("Enter"), this))
{
    setWindowTitle(QStringLiteral("IN Instruction Entry Dialog"));
    m_input->setAlignment(Qt::AlignCenter);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_label1, 0, 0, 1, 2);
    layout->addWidget(m_label2, 1, 0, 1, 2);
    layout->addWidget(m_keyboard, 2, 0);
    layout->addWidget(m_input, 2, 1);
    layout->addWidget(m_step, 3, 0);
    layout->addWidget(m_enter, 3, 1, Qt::AlignRight);
    // Enter is the default, so Return in the field presses it; the keyboard button is kept from
    // taking Return when it has focus.
    m_enter->setDefault(true);
    m_enter->setAutoDefault(true);
    m_keyboard->setAutoDefault(false);
    using look::ThemeColor;
    shell::dress_dialog(
        *this, ctx,
        {{{this}, ThemeColor::back, std::nullopt},
         {{m_step}, ThemeColor::control_back, ThemeColor::control_fore},
         {{m_label1, m_label2, m_input}, ThemeColor::value_back, ThemeColor::value_fore}},
        look::ScaleGroup::windows, look::ScaleMode::caption);
    connect(m_enter, &QPushButton::clicked, this, &InPromptDialog::enter_clicked);
    connect(m_keyboard, &QPushButton::clicked, this, [this] {
        const int code = AsciiKeyboardDialog::pick(m_ctx, 0, this);
        // Only a code above 0 is written, so cancelling the keyboard or picking 0 leaves the field
        // unchanged; focus then moves to Enter so Return confirms.
        if (code > 0) m_input->setText(hex2_text(code));
        m_enter->setFocus();
    });
    m_input->setFocus();
}

void InPromptDialog::enter_clicked()
{
    const int v = prompt_value(m_input->text().toStdString());
    // A rejected entry shows a message and keeps the prompt open for another try.
    if (v < 0) {
        m_ctx.dialogs.message_box(QStringLiteral("Wrong entry."), platform::MsgStyle::information);
        return;
    }
    m_value = v;
    accept();
}

void InPromptDialog::closeEvent(QCloseEvent* e)
{
    if (result() == QDialog::Accepted) e->accept();
    else e->ignore();   // only Enter with a valid byte leaves the prompt
}

void InPromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shell::centre_window(this);   // on the screen, not on the window that asks
}

bool InPromptDialog::step_after_in() const
{
    return m_step->isChecked();
}

int InPromptDialog::ask(shell::AppContext& ctx, shell::RunControl& run, const QString& label1,
                        const QString& label2, QWidget* parent)
{
    InPromptDialog d(ctx, label1, label2, parent);
    // Cleared before asking, so a request from an earlier IN does not carry over; only a ticked
    // box on an accepted prompt sets it again.
    run.state.step_after_in = false;
    ctx.window_open[form_number] = true;
    d.exec();
    ctx.window_open[form_number] = false;
    // A prompt that ends without acceptance yields 0.
    if (d.result() != QDialog::Accepted) return 0;
    if (d.step_after_in()) run.request_step_after_in();
    return d.value();
}

HexPromptDialog::HexPromptDialog(shell::AppContext& ctx, QWidget* parent)
    : QDialog(parent, prompt_flags), m_ctx(ctx), m_input(new QLineEdit(this)),
      m_keyboard(new QPushButton(QStringLiteral("Keyboard"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_enter(new QPushButton(QStringLiteral("Enter"), this))
{
    setWindowTitle(QStringLiteral("HEX Value Entry Dialog"));
    m_input->setAlignment(Qt::AlignCenter);
    auto* layout = new QGridLayout(this);
    QLabel* label1 =
        value_label(QStringLiteral("Enter new value supplied by this device [00-FF]."), this);
    layout->addWidget(label1, 0, 0, 1, 3);
    layout->addWidget(m_keyboard, 1, 0);
    layout->addWidget(m_input, 1, 1, 1, 2);
    layout->addWidget(m_cancel, 2, 1);
    layout->addWidget(m_enter, 2, 2);
    m_enter->setDefault(true);
    m_keyboard->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    using look::ThemeColor;
    shell::dress_dialog(*this, ctx,
                        {{{this}, ThemeColor::back, std::nullopt},
                         {{label1, m_input}, ThemeColor::value_back, ThemeColor::value_fore}},
                        look::ScaleGroup::windows, look::ScaleMode::caption);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_enter, &QPushButton::clicked, this, [this] {
        // A text that is not one or two hex digits closes the prompt like Cancel.
        m_value = prompt_value(m_input->text().toStdString());
        accept();
    });
    connect(m_keyboard, &QPushButton::clicked, this, [this] {
        const int code = AsciiKeyboardDialog::pick(m_ctx, -1, this);
        // Unlike the IN prompt, code 0 is taken here and written as two hex digits; only a
        // negative code leaves the field.
        if (code >= 0) m_input->setText(hex2_text(code));
        m_enter->setFocus();
    });
    m_input->setFocus();
}

void HexPromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shell::centre_window(this);   // on the screen, not on the devices window
}

int HexPromptDialog::ask(shell::AppContext& ctx, QWidget* parent)
{
    HexPromptDialog d(ctx, parent);
    ctx.window_open[form_number] = true;
    d.exec();
    ctx.window_open[form_number] = false;
    // m_value stays -1 unless Enter was pressed, and Enter stores whatever prompt_value returned.
    return d.value();
}

}   // namespace views
