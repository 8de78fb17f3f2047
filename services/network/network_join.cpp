#include "services/network/network_join.h"

#include "services/network/bug_report_window.h"
#include "services/network/update_check_window.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"

#include <QObject>

namespace services {
namespace {

// Owns the two windows and clears what it set in the context when it goes.
class NetworkWindows final : public QObject {
public:
    NetworkWindows(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* main)
        : QObject(main), m_ctx(ctx), m_updates(new UpdateCheckWindow(ctx, windows, main)),
          m_bug_report(new BugReportWindow(ctx, windows, main))
    {
        ctx.services.dialogs_by_item[shell::cmd::menuupdates] = [this] {
            m_updates->open_window();
        };
        ctx.services.dialogs_by_item[shell::cmd::menubugreport] = [this] {
            m_bug_report->open_window();
        };
        ctx.services.check_for_updates = [this] { m_updates->check_for_updates(); };
        // At the program's end, as the other tool windows: nothing is left running
        // to report into a window that is going.
        if (auto* program = qobject_cast<shell::MainWindow*>(main))
            connect(program, &shell::MainWindow::unloaded, this, [this] {
                m_updates->end();
                m_bug_report->unload();
            });
    }
    ~NetworkWindows() override
    {
        m_ctx.services.dialogs_by_item.erase(shell::cmd::menuupdates);
        m_ctx.services.dialogs_by_item.erase(shell::cmd::menubugreport);
        m_ctx.services.check_for_updates = nullptr;
    }

private:
    shell::AppContext& m_ctx;
    UpdateCheckWindow* m_updates;
    BugReportWindow* m_bug_report;
};

}   // namespace

void install_network(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* main)
{
    new NetworkWindows(ctx, windows, main);
}

}   // namespace services
