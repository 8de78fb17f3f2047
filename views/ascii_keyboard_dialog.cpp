/*
 * Shows a modal on-screen keyboard and returns the character code of the key the user clicks, or
 * the preset when it is cancelled. Five rows of one-character keys come from a table, and a sixth
 * row holds the tab, space and enter keys. Each key is a fixed-size button whose click stores the
 * code and accepts the dialog. The "Small Letters" box recases the letter keys and saves its state
 * to the settings store, and that saved state is applied when the dialog is built. pick dresses
 * the dialog in the theme, runs it and reads result_code.
 */
#include "views/ascii_keyboard_dialog.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_look.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace views {
namespace {

// Five rows of one-character keys; the sixth row holds the three wide keys.
constexpr const char* rows[5] = {
    "~!@#$%^&*()_+|", "`1234567890-=\\", "QWERTYUIOP[{]}", "ASDFGHJKL;:'\"", "ZXCVBNM,<.>/?",
};
// The keys' colours and border; their font is set on them, so that the keyboard's
// factor reaches it as it reaches every other control's.
QString key_style(QColor back)
{
    // Only colour and border go in the style sheet; the font is set separately by key_font.
    return QStringLiteral("QPushButton { background: %1; color: black; border: 1px solid black; }")
        .arg(back.name());
}

QFont key_font()
{
    QFont f;
    // The second family is a fallback for systems without the first.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(12);
    f.setBold(true);
    return f;
}

// A key is square, 375 twips at its 12-point font: a third taller than its text.
int key_side(const QFontMetrics& fm)
{
    // With a font line height of 18 pixels a key is 24 pixels high.
    return fm.height() * 4 / 3;
}

}   // namespace

// m_code starts as the preset and changes only when a key is clicked, so a cancelled dialog
// returns the preset.
AsciiKeyboardDialog::AsciiKeyboardDialog(const platform::SettingsStore& store, int preset,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint),
      m_store(store), m_code(preset), m_small(new QCheckBox(QStringLiteral("Small Letters"), this))
{
    setWindowTitle(QStringLiteral("ASCII Keyboard"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Builds one key, places it in the grid, records it in m_keys and wires its click; a negative
    // code means the key's caption gives the code.
    auto add_key = [&](const QString& caption, int code, QColor back, int row, int column,
                       int span) {
        auto* b = new QPushButton(caption, this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(key_style(back));
        b->setFont(key_font());
        shell::size_by_font(
            b,
            [span](const QFontMetrics& fm) {
                // One-column keys are square; spanning keys take only their height from the font
                // and leave the width to their grid span.
                return QSize(span == 1 ? key_side(fm) : 0, key_side(fm));
            },
            shell::FontSized::fixed);
        grid->addWidget(b, row, column, 1, span);
        m_keys.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, b, code] {
            // For a letter the caption's first character is read at click time, so the case the
            // Small Letters box set decides the code: a "q" gives 113, a "Q" gives 81.
            m_code = code >= 0 ? code : b->text().at(0).unicode();
            accept();
        });
        return b;
    };
    for (int r = 0; r < 5; ++r) {
        const QString row = QString::fromLatin1(rows[r]);
        for (int c = 0; c < row.size(); ++c) {
            const QChar ch = row[c];
            const QColor back = ch.isLetter()  ? QColor(255, 192, 192)
                                : ch.isDigit() ? QColor(255, 224, 192)
                                               : QColor(192, 255, 192);
            // A letter gives the code of the case it shows; "&" is doubled, as a
            // single one would mark a shortcut.
            QPushButton* b = add_key(ch == QLatin1Char('&') ? QStringLiteral("&&") : QString(ch),
                                     ch.isLetter() ? -1 : ch.unicode(), back, r, c, 1);
            // Only letter keys are recased by small_letters_clicked.
            if (ch.isLetter()) m_letters.push_back(b);
        }
    }
    const QColor wide(255, 255, 192);
    // The wide keys span columns 0-3, 4-9 and 10-13, fourteen columns in all, the width of the
    // longest key row.
    add_key(QStringLiteral("(tab)"), 9, wide, 5, 0, 4);
    add_key(QStringLiteral("(space)"), 32, wide, 5, 4, 6);
    add_key(QStringLiteral("(enter)"), 13, wide, 5, 10, 4);
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_small);
    bottom->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_small, &QCheckBox::clicked, this, &AsciiKeyboardDialog::small_letters_clicked);

    // Any leading number other than 1 means capitals.
    const bool small =
        platform::leading_number(store.get_setting("Keyboard Small Letters", "0")) == 1;
    m_small->setChecked(small);
    // Called by hand because setChecked does not emit clicked; it recases the letters to match and
    // saves the setting back.
    small_letters_clicked(small);
}

void AsciiKeyboardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shell::centre_window(this);   // on the screen, not on the prompt that opened it
}

void AsciiKeyboardDialog::small_letters_clicked(bool checked)
{
    // The captions are recased in place, so applying the same state twice leaves them unchanged.
    for (QPushButton* b : m_letters)
        b->setText(checked ? b->text().toLower() : b->text().toUpper());
    m_store.save_setting("Keyboard Small Letters", checked ? "1" : "0");
}

QPushButton* AsciiKeyboardDialog::key(const QString& caption) const
{
    // Matches the caption as shown: letters follow the current case, and the ampersand key's
    // caption is "&&".
    for (QPushButton* b : m_keys)
        if (b->text() == caption) return b;
    return nullptr;
}

int AsciiKeyboardDialog::pick(const shell::AppContext& ctx, int preset, QWidget* parent)
{
    AsciiKeyboardDialog d(ctx.settings, preset, parent);
    // The keys keep their own colours.
    using look::ThemeColor;
    shell::dress_dialog(d, ctx,
                        {{{&d}, ThemeColor::back, std::nullopt},
                         {{d.m_small}, ThemeColor::control_back, ThemeColor::control_fore}},
                        look::ScaleGroup::windows, look::ScaleMode::caption);
    // exec blocks until a key or Cancel closes the dialog.
    d.exec();
    return d.result_code();
}

}   // namespace views
