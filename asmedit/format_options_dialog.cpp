/*
 * Shows the assembler format options as a caption label and a value label for each entry of
 * format_option_rows, and changes them directly in the settings store. A click on a row asks for a
 * new value. An accepted value is saved at once and the labels are redrawn through
 * read_format_options. A refused value shows a short message, which a single-shot timer hides
 * again. Defaults writes each row's default value into the store, and OK only closes the dialog,
 * because every accepted change is already stored.
 */
#include "asmedit/format_options_dialog.h"

#include "asmedit/source_formatter.h"
#include "asmedit/click_label_widget.h"
#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/window_look.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace asmedit {

FormatOptionsDialog::FormatOptionsDialog(shell::AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Assembler Format Code Options"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    // Grid row i, the i-th value label and the i-th table entry belong together; change_row and
    // show_format_options rely on that shared index.
    for (int i = 0; i < static_cast<int>(format_option_rows.size()); ++i) {
        const FormatOptionRow& r = format_option_rows[static_cast<std::size_t>(i)];
        auto* cap =
            new ClickLabel(QString::fromLatin1(r.caption), this, [this, i] { change_row(i); });
        cap->setToolTip(QString::fromLatin1(r.tooltip));
        auto* val = new ClickLabel(QString(), this, [this, i] { change_row(i); });
        val->setMinimumWidth(40);
        val->setAlignment(Qt::AlignCenter);
        val->setFrameShape(QFrame::Box);
        grid->addWidget(cap, i, 0);
        grid->addWidget(val, i, 1);
        m_values.push_back(val);
    }
    // The refusal message stays hidden until an answer is refused, and the timer hides it again.
    m_message = new QLabel(QStringLiteral("Not changed..."), this);
    m_message->hide();
    box->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    box->addLayout(buttons);
    auto* defaults_button = new QPushButton(QStringLiteral("Defaults"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(defaults_button);
    buttons->addWidget(ok);
    connect(defaults_button, &QPushButton::clicked, this, [this, ok] {
        defaults();
        ok->setFocus();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    using look::ThemeColor;
    std::vector<QWidget*> captions;
    // Column 0 of each grid row holds that row's caption label, and the captions are gathered here
    // to be coloured as titles.
    for (int i = 0; i < grid->rowCount(); ++i)
        if (QLayoutItem* item = grid->itemAtPosition(i, 0)) captions.push_back(item->widget());
    shell::dress_dialog(
        *this, m_ctx,
        {{{this}, ThemeColor::back, std::nullopt},
         {captions, ThemeColor::title_back, ThemeColor::title_fore},
         {{m_values.begin(), m_values.end()}, ThemeColor::value_back, ThemeColor::value_fore},
         {{m_message}, ThemeColor::pointer_back, ThemeColor::pointer_fore}},
        look::ScaleGroup::dialogs, look::ScaleMode::small_caption);
    // A restarted single-shot timer hides the message one second after the latest refusal, not the
    // first.
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, m_message, &QLabel::hide);
    show_format_options();
}

void FormatOptionsDialog::show_format_options()
{
    // The labels show the values in the store, since the dialog keeps no copy of its own.
    const FormatOptions o = read_format_options(m_ctx.settings);
    for (std::size_t i = 0; i < format_option_rows.size(); ++i)
        m_values[i]->setText(QString::number(o.*format_option_rows[i].field));
}

void FormatOptionsDialog::change_row(int index)
{
    const FormatOptionRow& r = format_option_rows[static_cast<std::size_t>(index)];
    // The prompt is preset with the stored value, or with the row's default when none is stored.
    const int now = m_ctx.settings.get_setting_long(r.setting, r.default_value);
    const QString answer = m_ctx.dialogs.input_box(QStringLiteral("Enter new value (%1) [%2-%3]:")
                                                       .arg(QString::fromLatin1(r.caption))
                                                       .arg(r.low)
                                                       .arg(r.high),
                                                   QString::number(now));
    const int v = platform::rounded_int(platform::leading_number(platform::latin1_bytes(answer)));
    // A cancelled prompt, or a rounded answer outside the row's low-high range, is refused and the
    // stored value stays as it was.
    if (m_ctx.dialogs.input_cancelled() || v < r.low || v > r.high) {
        m_message->show();
        m_timer.start();   // a second from the last refusal
        return;
    }
    // The value is saved right away, so OK has nothing left to store.
    m_ctx.settings.save_setting_long(r.setting, v);
    show_format_options();
}

void FormatOptionsDialog::defaults()
{
    // Every row's default is stored at once; the dialog has no cancel that could undo this.
    for (const FormatOptionRow& r : format_option_rows)
        m_ctx.settings.save_setting_long(r.setting, r.default_value);
    show_format_options();
}

}   // namespace asmedit
