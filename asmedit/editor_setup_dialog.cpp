/*
 * Builds the Editor Setup dialog from two row tables, one for each editor group. Each row gives a
 * caption, a kind and a pointer to the EditorSettings member it edits. The constructor loads the
 * stored settings into m_s. add_group makes a caption label and a value label for each row, and
 * show_editor_settings redraws every value label from m_s. A click on either label of a row goes
 * to click_row, which changes m_s according to the row's kind and redraws; only save writes m_s
 * back to the store. run_editor_setup then reloads the stored settings and applies them to every
 * open source pane and listing view.
 */
#include "asmedit/editor_setup_dialog.h"

#include "asmedit/click_label_widget.h"
#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/listing_view_widget.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace asmedit {

namespace {

// A colour is kept as one int with red in the low byte, green next and blue above it: 255 is pure
// red and 65280 is pure green. value_of packs the colour back the same way.
QColor colour_of(int v)
{
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
int value_of(const QColor& c)
{
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Sets the window colour role and turns on background filling; without that, a label or group box
// does not paint the colour.
void fixed_colour(QWidget* w, QColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}   // namespace

EditorSetupDialog::EditorSetupDialog(shell::AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    using E = editor::EditorSettings;
    using K = EditorSetupRow::Kind;
    using Row = EditorSetupRow;
    // Each row fills only the member pointer its kind reads: text for font_name, value for
    // font_size, colour and number, and truth for toggle. Number rows also carry their allowed low
    // and high.
    const std::vector<Row> c_rows = {
        {"Font Name", K::font_name, &E::c_font_name},
        {"Font Size", K::font_size, nullptr, &E::c_font_size},
        {"Coloring Enabled", K::toggle, nullptr, nullptr, &E::c_coloring},
        {"Background Color", K::colour, nullptr, &E::c_back_color},
        {"Text Color", K::colour, nullptr, &E::c_text_color},
        {"Keyword Color", K::colour, nullptr, &E::c_keyword_color},
        {"User Keyword Color", K::colour, nullptr, &E::c_user_keyword_color},
        {"String Color", K::colour, nullptr, &E::c_string_color},
        {"Comment Color", K::colour, nullptr, &E::c_comment_color},
        {"ASM Color", K::colour, nullptr, &E::c_asm_color},
        {"Error Color", K::colour, nullptr, &E::c_error_color},
        {"Line Numbers Background Color", K::colour, nullptr, &E::c_linenum_back_color},
        {"Line Numbers Text Color", K::colour, nullptr, &E::c_linenum_text_color},
        {"Line Numbers Enabled", K::toggle, nullptr, nullptr, &E::c_line_numbers},
        {"Auto Format Text Enabled", K::toggle, nullptr, nullptr, &E::c_auto_format},
        {"Auto Case Control Enabled", K::toggle, nullptr, nullptr, &E::c_auto_case},
        {"Comment Space", K::number, nullptr, &E::c_comment_space, nullptr, 1, 20},
        {"Tab Size", K::number, nullptr, &E::c_tab_size, nullptr, 2, 8},
        {"Procedure Separator Width", K::number, nullptr, &E::c_separator_width, nullptr, 1, 100},
        {"Scroll Wheel Step", K::number, nullptr, &E::c_wheel_step, nullptr, 1, 30},
        {"Undo Levels Number", K::number, nullptr, &E::c_undo_levels, nullptr, 0, 50},
    };
    // The assembler group has fewer rows, but its first two are also font name and then font size,
    // which click_row relies on.
    const std::vector<Row> a_rows = {
        {"Font Name", K::font_name, &E::a_font_name},
        {"Font Size", K::font_size, nullptr, &E::a_font_size},
        {"Coloring Enabled", K::toggle, nullptr, nullptr, &E::a_coloring},
        {"Background Color", K::colour, nullptr, &E::a_back_color},
        {"Text Color", K::colour, nullptr, &E::a_text_color},
        {"Keyword Color", K::colour, nullptr, &E::a_keyword_color},
        {"Comment Color", K::colour, nullptr, &E::a_comment_color},
        {"Error Color", K::colour, nullptr, &E::a_error_color},
        {"Line Numbers Background Color", K::colour, nullptr, &E::a_linenum_back_color},
        {"Line Numbers Text Color", K::colour, nullptr, &E::a_linenum_text_color},
        {"Line Numbers Enabled", K::toggle, nullptr, nullptr, &E::a_line_numbers},
        {"Tab Size", K::number, nullptr, &E::a_tab_size, nullptr, 2, 8},
        {"Scroll Wheel Step", K::number, nullptr, &E::a_wheel_step, nullptr, 1, 30},
        {"Undo Levels Number", K::number, nullptr, &E::a_undo_levels, nullptr, 0, 50},
    };
    setWindowTitle(QStringLiteral("Editor Setup"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    fixed_colour(this, QColor(224, 224, 224));
    auto* box = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    box->addLayout(frames);
    auto* f1 = new QGroupBox(QStringLiteral("Basic Compiler Editor"), this);
    auto* f2 = new QGroupBox(QStringLiteral("Assembler Editor"), this);
    frames->addWidget(f1);
    frames->addWidget(f2);
    // Group 0 is the BASIC table and group 1 the assembler table; these indices select m_rows,
    // m_values and the scheme names everywhere after this point.
    add_group(0, c_rows, f1);
    add_group(1, a_rows, f2);
    auto* buttons = new QHBoxLayout;
    box->addLayout(buttons);
    buttons->addStretch();
    // After the stretch, the buttons are added from left to right in this order; Cancel rejects
    // without storing anything.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Defaults", [this] { defaults(); }},
        {"Cancel", [this] { reject(); }},
        {"Save", [this] { save(); }},
    };
    for (const auto& [caption, f] : commands) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        connect(b, &QPushButton::clicked, this, f);
        buttons->addWidget(b);
    }
    // The default choosers open the standard Qt dialogs. A cancelled dialog gives no value, so
    // click_row leaves the setting as it was.
    choose_font = [this](const QFont& preset) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, preset, this);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };
    choose_colour = [this](int colour) -> std::optional<int> {
        const QColor c = QColorDialog::getColor(colour_of(colour), this);
        return c.isValid() ? std::optional<int>(value_of(c)) : std::nullopt;
    };
    // Both groups must be built before this call, since show_editor_settings walks m_rows and
    // m_values.
    editor::editor_settings_load(m_s, m_ctx.settings);
    show_editor_settings();
    // The size is fixed from the layout after the values are shown, so the shown text counts
    // toward the size.
    setFixedSize(sizeHint());
}

void EditorSetupDialog::add_group(int group, const std::vector<Row>& rows, QWidget* frame)
{
    fixed_colour(frame, QColor(192, 192, 192));
    // The table is copied in, and the value labels are pushed in the same order, so
    // m_rows[group][i] and m_values[group][i] belong to the same row.
    m_rows[group] = rows;
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // Both labels of a row capture the group and the row index, not the row itself, so a click
        // looks the row up in m_rows.
        auto* cap = new ClickLabel(QString::fromLatin1(rows[static_cast<std::size_t>(i)].caption),
                                   frame, [this, group, i] { click_row(group, i); });
        fixed_colour(cap, QColor(224, 224, 224));
        auto* val = new ClickLabel(QString(), frame, [this, group, i] { click_row(group, i); });
        val->setToolTip(QStringLiteral("Click to change!"));
        val->setAlignment(Qt::AlignCenter);
        val->setFrameShape(QFrame::Box);
        val->setMinimumWidth(110);
        grid->addWidget(cap, i, 0);
        grid->addWidget(val, i, 1);
        m_values[group].push_back(val);
    }
    auto* scheme = new ClickLabel(QStringLiteral("Select Predefined Color Theme"), frame,
                                  [this, group] { select_scheme(group); });
    scheme->setAlignment(Qt::AlignCenter);
    fixed_colour(scheme, QColor(192, 255, 192));
    // The scheme label sits on the row after the last setting and spans both columns.
    grid->addWidget(scheme, static_cast<int>(rows.size()), 0, 1, 2);
}

QLabel* EditorSetupDialog::value_label(int group, int row) const
{
    // There is no range check here: group must be 0 or 1, and row must be below that group's row
    // count.
    return m_values[group][static_cast<std::size_t>(row)];
}

void EditorSetupDialog::show_editor_settings()
{
    for (int g = 0; g < 2; ++g) {
        for (std::size_t i = 0; i < m_rows[g].size(); ++i) {
            const Row& r = m_rows[g][i];
            QLabel* l = m_values[g][i];
            // Every label is white except on colour rows, which show no text and only their colour
            // as the background.
            QColor back(255, 255, 255);
            switch (r.kind) {
            case Row::font_name: l->setText(QString::fromLatin1(m_s.*r.text)); break;
            case Row::toggle:
                l->setText(m_s.*r.truth ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            case Row::colour:
                l->setText(QString());
                back = colour_of(m_s.*r.value);
                break;
            // Font size and number rows show the integer value.
            default: l->setText(QString::number(m_s.*r.value)); break;
            }
            fixed_colour(l, back);
        }
    }
}

void EditorSetupDialog::click_row(int group, int row)
{
    const Row& r = m_rows[group][static_cast<std::size_t>(row)];
    switch (r.kind) {
    case Row::font_name:
    case Row::font_size: {
        // Font rows of a group share one chooser, which may change both.
        const Row& name_row = m_rows[group][0];
        const Row& size_row = m_rows[group][1];
        m_ctx.dialogs.message_box(QStringLiteral("Please be careful with this command.\r\n"
                                                 "The default font is Lucida Console.\r\n"
                                                 "Previously, the default font was Courier New..."),
                                  platform::MsgStyle::plain);
        // The chooser opens on the current font, and a stored size below 1 is shown as 1.
        QFont preset(QString::fromLatin1(m_s.*name_row.text));
        preset.setPointSize(std::max(1, m_s.*size_row.value));
        if (const std::optional<QFont> f = choose_font(preset)) {
            const QString name = f->family().trimmed();
            // An empty family keeps the old name, but the size is taken from any chosen font and
            // stored as a rounded whole number.
            if (!name.isEmpty()) m_s.*name_row.text = platform::latin1_bytes(name);
            m_s.*size_row.value = platform::rounded_int(f->pointSizeF());
        }
        break;
    }
    case Row::toggle: m_s.*r.truth = !(m_s.*r.truth); break;
    case Row::colour:
        // The colour chooser opens on the current colour and changes it only when a colour is
        // chosen.
        if (const std::optional<int> c = choose_colour(m_s.*r.value)) m_s.*r.value = *c;
        break;
    case Row::number: {
        const QString answer = m_ctx.dialogs.input_box(
            QStringLiteral("Enter new value [%1-%2]:").arg(r.low).arg(r.high),
            QString::number(m_s.*r.value));
        // A cancelled prompt keeps the value, also where 0 would be in range.
        if (m_ctx.dialogs.input_cancelled()) break;
        // The answer's leading number is rounded, and it is kept only inside the row's low-high
        // range; an answer out of range is dropped with no notice.
        const int v =
            platform::rounded_int(platform::leading_number(platform::latin1_bytes(answer)));
        if (v >= r.low && v <= r.high) m_s.*r.value = v;
        break;
    }
    }
    show_editor_settings();
}

void EditorSetupDialog::select_scheme(int group)
{
    const auto& names = group == 0 ? editor::c_scheme_names : editor::a_scheme_names;
    // The prompt lists the group's scheme names, numbered from 1.
    QString prompt = QStringLiteral("Select Predefined Color Theme [1-7]:\r\n");
    for (std::size_t i = 0; i < names.size(); ++i)
        prompt += QString::number(i + 1) + QStringLiteral(" - ") + QString::fromLatin1(names[i])
                  + QStringLiteral("\r\n");
    const QString answer = m_ctx.dialogs.input_box(prompt, QString());
    const int n = platform::rounded_int(platform::leading_number(platform::latin1_bytes(answer)));
    // Only themes 1 to 7 are taken; any other answer leaves m_s unchanged.
    if (n < 1 || n > 7) return;
    if (group == 0) editor::editor_scheme_c(m_s, n);
    else editor::editor_scheme_a(m_s, n);
    show_editor_settings();
}

void EditorSetupDialog::save()
{
    // The edited values reach the settings store only here, and accept then closes the dialog.
    editor::editor_settings_save(m_s, m_ctx.settings);
    accept();
}

void EditorSetupDialog::defaults()
{
    // The defaults change only the held copy, and only a later Save stores them.
    editor::editor_settings_defaults(m_s);
    show_editor_settings();
}

void run_editor_setup(shell::AppContext& ctx, QWidget* parent)
{
    // exec blocks until the dialog closes through Save, Cancel or the window's close.
    EditorSetupDialog d(ctx, parent);
    d.exec();
    // The settings are read back from the store, so after a cancel the stored values are applied
    // again, unchanged.
    editor::EditorSettings s;
    editor::editor_settings_load(s, ctx.settings);
    const platform::EditorPaneSettings a = editor::a_pane_settings(s),
                                       c = editor::c_pane_settings(s);
    // Every widget in the application is scanned, so panes in every open window receive the
    // settings.
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* pane = qobject_cast<platform::SourceEditor*>(w))
            pane->apply_settings(
                pane->syntax_language() == platform::SyntaxLanguage::assembler ? a : c);
        // Listing views always take the assembler group.
        if (auto* listing = qobject_cast<platform::ListingView*>(w)) listing->apply_settings(a);
    }
}

}   // namespace asmedit
