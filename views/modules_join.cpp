/*
 * Wires external modules into the program through one host object owned by the main window. It
 * publishes the module slots as the step and port call hooks, sets the Start and end hooks, and
 * adds the menu's tool window. The slots' objects are made once, after the main window is first
 * shown. objectterm runs either when the main window unloads or when the host is destroyed.
 */
#include "views/modules_join.h"

#include "platform/module_loader.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "views/dbus_server.h"
#include "views/module_slots.h"
#include "views/modules_window.h"
#include "views/server.h"
#include "views/server_abi.h"

#include <QEvent>
#include <QTimer>
#include <functional>

namespace views {

namespace {

// What install makes; lives as long as the main window.
class ModulesHost : public QObject {
public:
    ModulesHost(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
                shell::MainWindow& main)
        : QObject(&main), m_ctx(ctx), m_server(ctx, run), m_table(make_server_table(m_server)),
          m_slots(ctx.settings, ctx.dialogs,
                  library_module_factory(platform::module_folders(), &m_table),
                  [&run] { return run.state.sim_running; }),
          m_dbus(m_server)
    {
        // Each change to the slots' objects is reported to the run control through this callback.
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
            ctx.services.add_tool(shell::cmd::menuexternal, [this] { m_window->open_window(); });
        // The tool windows are unloaded by then.
        connect(&main, &shell::MainWindow::unloaded, this,
                [this] { m_ctx.services.modules_term(); });
        // Made once the main window is on the screen, so a failure box has its owner in
        // view: the window's load processes events before the window is shown.
        m_make = [this, changed] {
            m_slots.kreirajobjekte();
            changed();
        };
        // A window already on screen gets its modules on the next event-loop pass; otherwise the
        // first Show event triggers them.
        if (main.isVisible()) QTimer::singleShot(0, this, m_make);
        else main.installEventFilter(this);
        changed();
    }
    ~ModulesHost() override
    {
        // Each hook is cleared only while it still points at these slots, so a hook set by someone
        // else is left alone.
        if (m_ctx.services.steps.modules == &m_slots) m_ctx.services.steps.modules = nullptr;
        if (m_ctx.services.ports.modules == &m_slots) m_ctx.services.ports.modules = nullptr;
        m_ctx.services.modules_init = nullptr;
        m_ctx.services.modules_term = nullptr;
        m_slots.release_all();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // Removing the filter keeps the modules from being made again on a later Show.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, m_make);
        }
        // Returning false lets the Show event go on to the main window.
        return false;
    }

private:
    // Declaration order matters: m_table is built from m_server, and m_slots takes m_table's
    // address.
    shell::AppContext& m_ctx;
    Server m_server;
    corvantis_server m_table;
    ModuleSlots m_slots;
    DbusServer m_dbus;
    ExternalModulesWindow* m_window = nullptr;
    std::function<void()> m_make;   // the slots' modules, made once
};

}   // namespace

void install_modules(shell::AppContext& ctx, shell::RunControl& run, shell::WindowRegistry& windows,
                     shell::MainWindow& main)
{
    // Owned by the main window as its QObject child, so it is deleted together with it.
    new ModulesHost(ctx, run, windows, main);
}

}   // namespace views
