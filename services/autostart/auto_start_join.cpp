/*
 * Connects auto start to the main window. AutoStarter keeps the auto start options in memory and
 * hands them, with the settings, to the auto start functions. For opening windows it passes a
 * MainWindows adapter, built for that one call, which shows the main window, triggers Tools
 * actions, reloads the program and yields to the pacer. install_auto_start makes one AutoStarter
 * and registers three callbacks in the context's services.
 */
#include "services/autostart/auto_start_join.h"

#include "services/autostart/auto_start_dialog.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"

#include <QAction>

namespace services {

namespace {
// The main window's windows as auto start opens them: a Tools window through its
// menu item, which is there only once that window has joined the program.
class MainWindows final : public AutoStartWindows {
public:
    MainWindows(shell::AppContext& ctx, shell::MainWindow& main) : m_ctx(ctx), m_main(main) {}
    void show_main() override { m_main.show(); }
    void show_tool(std::string_view item) override
    {
        QAction* a =
            m_main.action(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
        // A tool whose action is missing, hidden or disabled is skipped without any message.
        if (a && a->isVisible() && a->isEnabled()) a->trigger();
    }
    void reload_program() override { m_main.autostartload(); }
    void yield() override { m_ctx.pacer.yield(); }

private:
    shell::AppContext& m_ctx;
    shell::MainWindow& m_main;
};
}   // namespace

// The main window is the QObject parent, so Qt deletes the starter with it, and the callbacks' raw
// pointer stays valid while the window lives.
AutoStarter::AutoStarter(shell::AppContext& ctx, shell::MainWindow& main)
    : QObject(&main), m_ctx(ctx), m_main(main)
{
}

void AutoStarter::auto_start_windows()
{
    MainWindows windows(m_ctx, m_main);
    services::auto_start_windows(m_ctx.settings, m_options, windows);
}

void AutoStarter::remember_open_windows()
{
    services::remember_open_windows(m_ctx.settings, m_options, m_ctx.window_open,
                                    m_main.program().program_file);
}

void AutoStarter::show_options()
{
    AutoStartDialog dialog(m_ctx, m_options, &m_main);
    dialog.exec();
}

AutoStarter* install_auto_start(shell::AppContext& ctx, shell::MainWindow& main)
{
    auto* starter = new AutoStarter(ctx, main);
    ctx.services.auto_start_windows = [starter] { starter->auto_start_windows(); };
    ctx.services.remember_open_windows = [starter] { starter->remember_open_windows(); };
    ctx.services.dialogs_by_item[shell::cmd::menuautostart] = [starter] {
        starter->show_options();
    };
    return starter;
}

}   // namespace services
