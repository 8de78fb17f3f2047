#include "editor/build_load.h"

#include "platform/settings_store.h"

#include <QEventLoop>
#include <QTimer>

namespace editor {

bool load_built_image(EditorShell& shell, const QString& image,
                      const platform::ReachedFolder& folder,
                      const std::function<void(const QString&)>& notice,
                      const std::function<void(bool)>& loading)
{
    if (shell.sim_running()) {
        notice(QStringLiteral("Please stop the simulation first."));
        return false;
    }
    if (loading) loading(true);
    shell.disable_main_menus();
    shell.clear_memory();
    shell.load_program_file(image, &folder.folder());
    if (loading) loading(false);
    shell.enable_main_menus();
    const auto busy = [&shell] { return shell.program_loading() || shell.info_popup_open(); };
    if (busy()) {
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!busy()) wait.quit();
        });
        poll.start(20);
        wait.exec();
    }
    return true;
}

StopThenRetry::StopThenRetry(EditorShell& shell, std::function<void()> command)
    : m_shell(shell), m_command(std::move(command))
{
    m_poll.setInterval(200);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
}

bool StopThenRetry::stop_first(const platform::SettingsStore& settings)
{
    if (m_pending) return true;
    if (settings.get_setting_long("Assemble and Load Stops Simulation", 1) != 1
        || !m_shell.sim_running())
        return false;
    m_pending = true;
    m_shell.stop();
    m_poll.start();
    return true;
}

void StopThenRetry::run_ended()
{
    if (m_pending) QTimer::singleShot(0, &m_poll, [this] { look(); });
}

void StopThenRetry::look()
{
    if (!m_pending || m_shell.sim_running()) return;
    cancel();
    m_command();
}

void StopThenRetry::cancel()
{
    m_pending = false;
    m_poll.stop();
}

}   // namespace editor
