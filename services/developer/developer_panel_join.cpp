/*
 * Registers the developer panel command on the main window. A Join, owned by the window through
 * its QObject parent, builds the panel at the first command, and every later command loads that
 * same window again.
 */
#include "services/developer/developer_panel_join.h"

#include "services/developer/developer_panel_window.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"

#include <QPushButton>
#include <memory>

namespace services {

namespace {
class Join : public QObject {
public:
    Join(shell::AppContext& ctx, shell::MainWindow& main) : QObject(&main), m_ctx(ctx), m_main(main)
    {
    }
    DeveloperPanelWindow& window()
    {
        // Built only once; its callback hides the main window's developer button.
        if (!m_window)
            m_window = std::make_unique<DeveloperPanelWindow>(
                m_ctx, [this] { m_main.developer_button()->hide(); });
        return *m_window;
    }

private:
    shell::AppContext& m_ctx;
    shell::MainWindow& m_main;
    std::unique_ptr<DeveloperPanelWindow> m_window;
};
}   // namespace

void install_developer_panel(shell::AppContext& ctx, shell::MainWindow& main)
{
    auto* join = new Join(ctx, main);
    ctx.services.dialogs_by_item[shell::cmd::cmd_quillmarn_panel] = [join] {
        join->window().load();
    };
}

}   // namespace services
