// The run items every editor window shares: Start, Stop, Step and the Resume rates, each
// with the window's guard.
#include "editor/source_file_window.h"
#include "editor/editor_command_ids.h"

#include "editor/editor_shell.h"
#include "platform/dialog_service.h"
#include "shell/app_context.h"

#include <QMenu>

namespace editor {

// Every guard message from these items is shown through the dialog service, attached to this
// window.
void SourceFileWindow::popup(const QString& text)
{
    m_ctx.dialogs.popup(this, text);
}

void SourceFileWindow::start_simulation()
{
    // Start is always refused while a run is going, whatever the window's guards say.
    if (m_shell.sim_running()) popup(QStringLiteral("Simulation already running..."));
    else m_shell.start();
}

void SourceFileWindow::stop_simulation()
{
    // Without the `stop_needs_run` guard, Stop reaches the shell even when nothing is running.
    if (m_kind.run_guards.stop_needs_run && !m_shell.sim_running())
        popup(QStringLiteral("Simulation already stopped..."));
    else m_shell.stop();
}

void SourceFileWindow::step_simulation()
{
    // With the guard set, Step works only at the step-by-step rate. For example, at the fast rate
    // it shows the popup instead of stepping.
    if (m_kind.run_guards.step_needs_step_rate
        && m_shell.sim_rate() != shell::SimRate::step_by_step)
        popup(QStringLiteral("Simulation is not in Step By Step mode..."));
    else m_shell.step();
}

void SourceFileWindow::resume_with(shell::SimRate rate)
{
    // A resume item selects its rate through the shell, and the guard can require a run in
    // progress.
    if (m_kind.run_guards.resume_needs_run && !m_shell.sim_running())
        popup(QStringLiteral("Simulation is not running..."));
    else m_shell.select_rate(rate);
}

QAction* SourceFileWindow::add_step_item(QMenu* menu)
{
    // The action is returned so that a window can use Step without the other run items.
    return m_named.add_command(menu, cmd::menustep, QStringLiteral("Simulation - Step"),
                               QKeySequence(Qt::Key_F2), [this] { step_simulation(); });
}

void SourceFileWindow::add_run_items(QMenu* menu, bool with_step)
{
    using K = QKeySequence;
    m_named.add_command(menu, cmd::menustart, QStringLiteral("Start Simulation"),
                        K(Qt::CTRL | Qt::Key_F1), [this] { start_simulation(); });
    m_named.add_command(menu, cmd::menustop, QStringLiteral("Stop Simulation"),
                        K(Qt::CTRL | Qt::Key_F2), [this] { stop_simulation(); });
    // Step comes between Stop and the Resume items only when it is asked for.
    if (with_step) add_step_item(menu);
    struct Resume {
        const char* name;
        const char* caption;
        QKeySequence key;
        shell::SimRate rate;
    };
    using shell::SimRate;
    // Resume With Fast has no key; Extremely Fast and Ultimate take Ctrl+F3 and Ctrl+F4.
    for (const Resume& r : {Resume{cmd::menuresume4, "Resume With Fast", K(), SimRate::fast},
                            Resume{cmd::menuresume5, "Resume With Extremely Fast",
                                   K(Qt::CTRL | Qt::Key_F3), SimRate::extremely_fast},
                            Resume{cmd::menuresume6, "Resume With Ultimate",
                                   K(Qt::CTRL | Qt::Key_F4), SimRate::ultimate}})
        m_named.add_command(menu, QString::fromLatin1(r.name), QString::fromLatin1(r.caption),
                            r.key, [this, rate = r.rate] { resume_with(rate); });
}

}   // namespace editor
