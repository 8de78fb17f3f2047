#include "views/modules_window.h"

#include "platform/dialog_service.h"
#include "platform/module_loader.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_frame.h"
#include "views/dbus_server.h"
#include "views/memory_editor_window.h"
#include "views/module_slots.h"
#include "views/server.h"
#include "views/server_abi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace views {
namespace {

constexpr const char* server_setting = "Automation Server";

}  // namespace

ExternalModulesWindow::ExternalModulesWindow(shell::AppContext& ctx,
                                             shell::WindowRegistry& windows, ModuleSlots& modules,
                                             DbusServer* dbus,
                                             std::function<void()> slots_changed,
                                             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint),
      m_ctx(ctx), m_windows(windows), m_modules(modules), m_dbus(dbus),
      m_slots_changed(std::move(slots_changed))
{
    setWindowTitle(QStringLiteral("External Modules"));
    auto* grid = new QGridLayout(this);
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24;
    for (int slot = 1; slot <= 5; ++slot) {
        const int i = slot - 1;
        grid->addWidget(new QLabel(QStringLiteral("External Module %1:").arg(slot), this), i, 0);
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
        connect(m_set[i], &QPushButton::clicked, this, [this, slot] { set_slot(slot); });
        connect(m_del[i], &QPushButton::clicked, this, [this, slot] { del_slot(slot); });
    }
    m_server = new QCheckBox(QStringLiteral("Serve other programs of this user (D-Bus)"), this);
    m_server->setEnabled(m_dbus != nullptr);
    m_server->setChecked(m_dbus && m_dbus->enabled());
    grid->addWidget(m_server, 5, 0, 1, 3);
    connect(m_server, &QCheckBox::toggled, this, &ExternalModulesWindow::server_toggled);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(m_close, 5, 3);
    connect(m_close, &QPushButton::clicked, this, &ExternalModulesWindow::close_and_create);
    grid->setSizeConstraint(QLayout::SetFixedSize);   // fixed size, nothing to maximise
}

void ExternalModulesWindow::open()
{
    if (!isVisible()) {
        apply_main_font();
        adjustSize();
        shell::restore_window_place(this, m_ctx.settings, form_number,
                                    m_ctx.options.opt_save_positions);
        m_windows.opened(form_number, this);
        show_module_slots();
    }
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void ExternalModulesWindow::apply_main_font()
{
    views::apply_main_font(this, m_ctx.settings);
}

void ExternalModulesWindow::show_module_slots()
{
    show();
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
    if (m_ctx.dialogs.input_cancelled() || answer.isEmpty()) return;
    if (!answer.contains(QLatin1Char('.'))) {
        m_ctx.notice(QStringLiteral("Dot character '.' is required."),
                     platform::MsgStyle::information);
        return;
    }
    m_modules.set_progid(slot, answer);   // as typed
    show_module_slots();
    if (m_slots_changed) m_slots_changed();
}

void ExternalModulesWindow::del_slot(int slot)
{
    m_modules.set_progid(slot, QStringLiteral("OFF"));
    show_module_slots();
    if (m_slots_changed) m_slots_changed();
}

void ExternalModulesWindow::close_and_create()
{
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
    const bool done = m_dbus->set_enabled(on);
    m_ctx.settings.save_setting(server_setting, m_dbus->enabled() ? "ON" : "OFF");
    if (!done) {
        const QSignalBlocker quiet(m_server);
        m_server->setChecked(m_dbus->enabled());
        m_ctx.dialogs.message_box(QStringLiteral("Could not serve other programs on D-Bus.\r\n")
                                      + m_dbus->last_error(),
                                  platform::MsgStyle::error);
    }
}

void ExternalModulesWindow::closeEvent(QCloseEvent* event)
{
    if (isMinimized()) showNormal();
    shell::save_window_place(this, m_ctx.settings, form_number);
    m_windows.closed(form_number);
    event->accept();   // hidden, not destroyed
}

namespace {

// What install makes; lives as long as the main window.
class ModulesHost : public QObject {
public:
    ModulesHost(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
                shell::MainWindow& main)
        : QObject(&main), m_ctx(ctx), m_server(ctx, run),
          m_table(make_server_table(m_server)),
          m_slots(ctx.settings, ctx.dialogs,
                  library_module_factory(platform::module_folders(), &m_table),
                  [&run] { return run.state.sim_running; }),
          m_dbus(m_server)
    {
        auto changed = [&run] { run.routes_changed(); };
        ctx.services.steps.modules = &m_slots;
        ctx.services.ports.modules = &m_slots;
        ctx.services.modules_init = [this] { m_slots.objectinit_all(); };
        ctx.services.modules_term = [this, changed] {
            m_slots.release_all();
            changed();
        };
        if (ctx.settings.get_setting(server_setting, "OFF") == "ON") m_dbus.set_enabled(true);
        m_window = new ExternalModulesWindow(ctx, windows, m_slots, &m_dbus, changed, &main);
        if (ctx.services.add_tool)
            ctx.services.add_tool(QStringLiteral("menuexternal"), [this] { m_window->open(); });
        // The tool windows are unloaded by then.
        connect(&main, &shell::MainWindow::unloaded, this,
                [this] { m_ctx.services.modules_term(); });
        // Made once the main window is up, so a failure box has its owner.
        QTimer::singleShot(0, this, [this, changed] {
            m_slots.kreirajobjekte();
            changed();
        });
        changed();
    }
    ~ModulesHost() override
    {
        if (m_ctx.services.steps.modules == &m_slots) m_ctx.services.steps.modules = nullptr;
        if (m_ctx.services.ports.modules == &m_slots) m_ctx.services.ports.modules = nullptr;
        m_ctx.services.modules_init = nullptr;
        m_ctx.services.modules_term = nullptr;
        m_slots.release_all();
    }

private:
    shell::AppContext& m_ctx;
    Server m_server;
    corvantis_server m_table;
    ModuleSlots m_slots;
    DbusServer m_dbus;
    ExternalModulesWindow* m_window = nullptr;
};

}  // namespace

void install_modules(shell::AppContext& ctx, shell::RunControl& run,
                     shell::WindowRegistry& windows, shell::MainWindow& main)
{
    new ModulesHost(ctx, run, windows, main);
}

}  // namespace views
