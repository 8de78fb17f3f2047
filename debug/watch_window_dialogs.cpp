/*
 * Holds the two watch dialogs. The modal add dialog checks its three boxes through
 * check_new_variable and adds a user variable to the list. The modeless change dialog checks a hex
 * or decimal value through new_variable_value and writes its bytes into machine memory. Both put
 * their frame back at the place stored in settings and save it again from done(). Both report
 * success through a callback that the watch window sets to refresh.
 */
#include "debug/watch_window_dialogs.h"

#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_look.h"
#include "shell/windows/window_positions.h"

#include <QComboBox>
#include <array>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace debug {
namespace {

void place(QDialog* d, const shell::AppContext& ctx, shell::Form form)
{
    // With no place stored, {4000, 4000} twips is used.
    const shell::TwipPoint p = shell::stored_place(ctx.settings, form, {4000, 4000});
    // The frame goes back where it was saved, and a place on no screen is brought back.
    shell::place_frame(d, [p](QSize) {
        return QPoint(p.left / shell::twips_per_pixel, p.top / shell::twips_per_pixel);
    });
}

void save_place(const QDialog* d, const shell::AppContext& ctx, shell::Form form)
{
    // A dialog closed without being shown (the change dialog as the watch window
    // closes) has no place of its own: its unplaced frame would send it to the corner.
    if (!d->isVisible()) return;
    // The frame's top-left corner is converted from pixels back to twips, the unit place() reads.
    const QPoint at = d->frameGeometry().topLeft();
    shell::save_place(ctx.settings, form,
                      {at.x() * shell::twips_per_pixel, at.y() * shell::twips_per_pixel});
}

QPushButton* buttons(QDialog* d, QGridLayout* grid, int row, const char* ok)
{
    auto* b1 = new QPushButton(QString::fromLatin1(ok), d);
    auto* b2 = new QPushButton(QStringLiteral("Cancel"), d);
    // The first button is the default, so Enter presses it; its click is connected by the caller.
    // Cancel rejects, which passes through done and saves the place.
    b1->setDefault(true);
    auto* box = new QHBoxLayout;
    box->addStretch();
    box->addWidget(b1);
    box->addWidget(b2);
    // The button row spans all three columns under the boxes.
    grid->addLayout(box, row, 0, 1, 3);
    QObject::connect(b2, &QPushButton::clicked, d, &QDialog::reject);
    return b1;
}

// The three captions over the boxes.
std::vector<QWidget*> captions(QWidget* d, QGridLayout* grid, std::array<const char*, 3> texts)
{
    std::vector<QWidget*> labels;
    for (int i = 0; i < 3; ++i) {
        labels.push_back(new QLabel(QString::fromLatin1(texts[static_cast<std::size_t>(i)]), d));
        grid->addWidget(labels.back(), 0, i);
    }
    return labels;
}

shell::ThemeRows dialog_theme(QWidget* d, std::vector<QWidget*> labels, std::vector<QWidget*> boxes)
{
    using look::ThemeColor;
    return {{{d}, ThemeColor::back, std::nullopt},
            {std::move(labels), ThemeColor::frame_back, ThemeColor::frame_fore},
            {std::move(boxes), ThemeColor::value_back, ThemeColor::value_fore}};
}

}   // namespace

AddVariableDialog::AddVariableDialog(shell::AppContext& ctx, WatchList& list, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_list(list)
{
    setWindowTitle(QStringLiteral("Add New Variable"));
    // Fixed-size and always on top.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    auto* grid = new QGridLayout(this);
    std::vector<QWidget*> labels = captions(this, grid, {"Variable Name", "Type", "Address (Hex)"});
    m_name = new QLineEdit(this);
    m_type = new QComboBox(this);
    m_type->setEditable(true);
    m_type->addItems({QStringLiteral("Boolean"), QStringLiteral("Short"), QStringLiteral("Integer"),
                      QStringLiteral("Long"), QStringLiteral("Single")});
    // "(none)" is edit text, not one of the five items, so the type starts unset.
    m_type->setEditText(QStringLiteral("(none)"));
    m_address = new QLineEdit(this);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(m_address, 1, 2);
    connect(buttons(this, grid, 2, "Add"), &QPushButton::clicked, this,
            &AddVariableDialog::add_click);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    shell::dress_dialog(*this, ctx,
                        dialog_theme(this, std::move(labels), {m_name, m_type, m_address}));
    place(this, ctx, form_number);
}

bool AddVariableDialog::add_click()
{
    const NewVariable r = check_new_variable(platform::latin1_bytes(m_name->text()),
                                             platform::latin1_bytes(m_type->currentText()),
                                             platform::latin1_bytes(m_address->text()), m_list);
    if (!r.message.empty()) {
        m_ctx.dialogs.message_box(platform::latin1(r.message), platform::MsgStyle::error);
        // The box named by r.focus gets the focus back, and any other value falls back to the name
        // box.
        QWidget* focus = r.focus == EditBox::type      ? static_cast<QWidget*>(m_type)
                         : r.focus == EditBox::address ? static_cast<QWidget*>(m_address)
                                                       : static_cast<QWidget*>(m_name);
        focus->setFocus();
        return false;
    }
    // A refusal from the list leaves the dialog open without a message.
    if (!m_list.add_user_variable(r.entry)) return false;
    if (added) added();
    // accept goes through done, which saves the place.
    accept();
    return true;
}

void AddVariableDialog::done(int result)
{
    // Overriding done covers accept, reject and closing the frame, so the place is saved on every
    // path out.
    save_place(this, m_ctx, form_number);
    QDialog::done(result);
}

ChangeValueDialog::ChangeValueDialog(shell::AppContext& ctx, WatchList& list, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_list(list)
{
    setWindowTitle(QStringLiteral("Change Variable Value"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout(this);
    m_captions = captions(this, grid, {"Variable Name", "Value (Hex)", "Value (Dec)"});
    m_variable = new QComboBox(this);
    m_variable->setEditable(true);
    m_variable->setMinimumWidth(140);
    m_hex = new QLineEdit(this);
    m_dec = new QLineEdit(this);
    grid->addWidget(m_variable, 1, 0);
    grid->addWidget(m_hex, 1, 1);
    grid->addWidget(m_dec, 1, 2);
    connect(buttons(this, grid, 2, "Change"), &QPushButton::clicked, this,
            &ChangeValueDialog::change_click);
    // The theme is not applied here but in open_dialog, each time the dialog is shown from hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ChangeValueDialog::open_dialog()
{
    // A reopen while the dialog is still shown keeps its look and only refills the boxes.
    if (!isVisible())
        shell::dress_dialog(*this, m_ctx,
                            dialog_theme(this, m_captions, {m_variable, m_hex, m_dec}));
    place(this, m_ctx, form_number);
    show();
    raise();
    activateWindow();
    const QString last =
        platform::latin1(m_ctx.settings.get_setting("Watch Variables Last Change", ""));
    m_variable->clear();
    bool found = false;
    for (const WatchEntry& e : m_list.entries()) {
        m_variable->addItem(platform::latin1(e.name));
        found = found || platform::latin1(e.name) == last;
    }
    // The saved name is preselected only when it still matches a listed variable; otherwise the
    // box shows "(none)".
    m_variable->setEditText(found ? last : QStringLiteral("(none)"));
    m_hex->clear();
    m_dec->clear();
    m_dec->setFocus();
}

bool ChangeValueDialog::change_click()
{
    const std::string name = platform::latin1_bytes(m_variable->currentText());
    // last_named returns a 1-based index, and 0 for an unknown name, which sends the focus back to
    // the variable box.
    const int idx = m_list.last_named(name);
    if (idx == 0) {
        m_variable->setFocus();
        return false;
    }
    m_ctx.settings.save_setting("Watch Variables Last Change", name);
    // Exactly one of the two value boxes must be filled. Both empty sends the focus to hex, and
    // both filled clears both.
    if (m_hex->text().isEmpty() == m_dec->text().isEmpty()) {
        if (!m_hex->text().isEmpty()) {
            m_hex->clear();
            m_dec->clear();
        }
        m_hex->setFocus();
        return false;
    }
    const WatchEntry& e = m_list.entries()[static_cast<std::size_t>(idx - 1)];
    NewValue v = new_variable_value(e.type, platform::latin1_bytes(m_hex->text()),
                                    platform::latin1_bytes(m_dec->text()));
    if (v.message.empty() && (e.address < 0 || e.address > 0xFFFF))
        v.message = "Variable address out of range.";   // never written outside memory
    if (!v.message.empty()) {
        m_in_message = true;   // the box takes the focus: this dialog stays open
        m_ctx.dialogs.message_box(platform::latin1(v.message), platform::MsgStyle::error);
        m_in_message = false;
        (m_hex->text().isEmpty() ? m_dec : m_hex)->setFocus();
        return false;
    }
    // v.size bytes are written upward from the address, wrapping at 0x10000. For example, address
    // 0xFFFF with size 2 writes 0xFFFF then 0x0000.
    for (int k = 0; k < v.size; ++k) m_ctx.machine.memory[(e.address + k) & 0xFFFF] = v.bytes[k];
    if (changed) changed();
    accept();
    return true;
}

bool ChangeValueDialog::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate && isVisible() && !m_in_message)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !isActiveWindow() && !m_in_message) reject();
        });
    return QDialog::event(e);
}

void ChangeValueDialog::done(int result)
{
    save_place(this, m_ctx, form_number);
    QDialog::done(result);
}

}   // namespace debug
