/*
 * Builds and runs the window that edits five module slots held by ModuleSlots and switches the
 * D-Bus server on or off. SET and DEL each write one slot through set_progid, redraw the rows with
 * show_module_slots and then run the slots_changed callback. "Close" also saves all five slots to
 * settings and calls kreirajobjekte before hiding the window. The server check box is live only
 * when a DbusServer was given, and after each toggle its state is saved as "ON" or "OFF".
 */
#include "views/modules_window.h"

#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "views/dbus_server.h"
#include "views/module_slots.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace views {

ExternalModulesWindow::ExternalModulesWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                             ModuleSlots& modules, DbusServer* dbus,
                                             std::function<void()> slots_changed, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_modules(modules), m_dbus(dbus), m_slots_changed(std::move(slots_changed))
{
    setWindowTitle(QStringLiteral("External Modules"));
    auto* grid = new QGridLayout(this);
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24;
    std::vector<QWidget*> names;
    // Slots are numbered 1 to 5 for ModuleSlots and for the button lambdas, while i = slot - 1
    // indexes the three arrays and gives the grid row.
    for (int slot = 1; slot <= 5; ++slot) {
        const int i = slot - 1;
        names.push_back(new QLabel(QStringLiteral("External Module %1:").arg(slot), this));
        grid->addWidget(names.back(), i, 0);
        m_obj[i] = new QLabel(this);
        m_obj[i]->setAlignment(Qt::AlignCenter);
        m_obj[i]->setFrameShape(QFrame::Panel);
        m_obj[i]->setFrameShadow(QFrame::Sunken);
        m_obj[i]->setMinimumWidth(width);
        grid->addWidget(m_obj[i], i, 1);
        m_set[i] = new QPushButton(QStringLiteral("SET"), this);
        m_del[i] = new QPushButton(QStringLiteral("DEL"), this);
        grid->addWidget(m_set[i], i, 2);
        grid->addWidget(m_del[i], i, 3);
        // Each button captures its 1-based slot number by value, so all five rows share the same
        // two handlers.
        connect(m_set[i], &QPushButton::clicked, this, [this, slot] { set_slot(slot); });
        connect(m_del[i], &QPushButton::clicked, this, [this, slot] { del_slot(slot); });
    }
    m_server = new QCheckBox(QStringLiteral("Serve other programs of this user (D-Bus)"), this);
    m_server->setEnabled(m_dbus != nullptr);
    // The check is set before the toggled connection below, so this initial state neither calls
    // server_toggled nor writes the setting.
    m_server->setChecked(m_dbus && m_dbus->enabled());
    grid->addWidget(m_server, 5, 0, 1, 3);
    connect(m_server, &QCheckBox::toggled, this, &ExternalModulesWindow::server_toggled);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(m_close, 5, 3);
    connect(m_close, &QPushButton::clicked, this, &ExternalModulesWindow::close_and_create);
    grid->setSizeConstraint(QLayout::SetFixedSize);   // fixed size, nothing to maximise
    // The check box is added after the five name labels so that it takes the same control colours
    // in the theme table.
    names.push_back(m_server);
    using look::ThemeColor;
    set_theme_table(
        {{{this}, ThemeColor::back, std::nullopt},
         {names, ThemeColor::control_back, ThemeColor::control_fore},
         {{m_obj.begin(), m_obj.end()}, ThemeColor::value_back, ThemeColor::value_fore}});
}

void ExternalModulesWindow::show_module_slots()
{
    show();
    // A row counts as filled by module_present, not by its text. A slot whose reference is stored
    // but not present shows a blank label with SET enabled, and each row enables exactly one of
    // its two buttons.
    for (int i = 0; i < 5; ++i) {
        const QString& id = m_modules.progid(i + 1);
        const bool filled = m_modules.module_present(i + 1);
        m_obj[i]->setText(filled ? id : QString());
        m_set[i]->setEnabled(!filled);
        m_del[i]->setEnabled(filled);
    }
    m_close->setFocus();
}

void ExternalModulesWindow::set_slot(int slot)
{
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Please enter external module reference in the form:\r\n"
                       "ApplicationName.ObjectName"),
        QString());
    // Cancel and an empty answer both leave the slot unchanged and show no message.
    if (m_ctx.dialogs.input_cancelled() || answer.isEmpty()) return;
    if (!answer.contains(QLatin1Char('.'))) {
        m_ctx.notice(QStringLiteral("Dot character '.' is required."),
                     platform::MsgStyle::information);
        return;
    }
    // The text is kept untrimmed, and any non-empty answer with at least one dot passes, such as
    // "a.b" or ".".
    m_modules.set_progid(slot, answer);   // as typed
    show_module_slots();
    if (m_slots_changed) m_slots_changed();
}

void ExternalModulesWindow::del_slot(int slot)
{
    // DEL stores the text "OFF" rather than an empty string. The row then shows as module_present
    // reports for it.
    m_modules.set_progid(slot, QStringLiteral("OFF"));
    show_module_slots();
    if (m_slots_changed) m_slots_changed();
}

void ExternalModulesWindow::close_and_create()
{
    // Each slot is saved under "External Module 1" to "External Module 5" before kreirajobjekte
    // runs, so the settings hold the slots as they stand at Close.
    for (int slot = 1; slot <= 5; ++slot)
        m_ctx.settings.save_setting("External Module " + std::to_string(slot),
                                    m_modules.progid(slot).toStdString());
    m_modules.kreirajobjekte();
    if (m_slots_changed) m_slots_changed();
    close();
}

void ExternalModulesWindow::server_toggled(bool on)
{
    if (!m_dbus) return;
    // The setting records whatever enabled() reports after the attempt, not what the box asked
    // for.
    const bool done = m_dbus->set_enabled(on);
    m_ctx.settings.save_setting(server_setting, m_dbus->enabled() ? "ON" : "OFF");
    if (!done) {
        // The blocker keeps the corrective setChecked from re-entering server_toggled and trying
        // the server again.
        const QSignalBlocker quiet(m_server);
        m_server->setChecked(m_dbus->enabled());
        m_ctx.dialogs.message_box(
            QStringLiteral("Could not serve other programs on D-Bus.\r\n") + m_dbus->last_error(),
            platform::MsgStyle::error);
    }
}

}   // namespace views
