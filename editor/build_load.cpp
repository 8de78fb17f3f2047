/*
 * Loads a built image and orders what follows it. load_built_image refuses during a run; otherwise
 * it locks the main menus, clears memory and loads. AfterLoadNotices holds the command as under
 * way and runs its follow-up once the load's notices end, checked every 20 ms or forced when an
 * end is asked. StopThenRetry stops a run and runs its command again once the run is over.
 */
#include "editor/build_load.h"

#include "platform/settings_store.h"

#include <QTimer>
#include <utility>

namespace editor {

std::optional<platform::NoticeGroup> load_built_image(
    EditorShell& shell, const QString& image, const shell::BuiltImage& built,
    const std::function<void(const QString&)>& notice, const std::function<void(bool)>& loading)
{
    if (shell.sim_running()) {
        notice(QStringLiteral("Please stop the simulation first."));
        return std::nullopt;
    }
    if (loading) loading(true);
    shell.disable_main_menus();
    shell.clear_memory();
    const platform::NoticeGroup notices = shell.load_program_file(image, built);
    if (loading) loading(false);
    shell.enable_main_menus();
    return notices;
}

AfterLoadNotices::AfterLoadNotices(EditorShell& shell, shell::CommandsUnderWay& commands)
    : m_shell(shell), m_commands(commands)
{
    m_poll.setInterval(20);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
    // A notice only informs: a quit does not wait for it. What follows the notices
    // runs once the close request has returned, never inside it.
    QObject::connect(
        &commands, &shell::CommandsUnderWay::end_asked, &m_poll,
        [this] {
            if (m_then) finish();
        },
        Qt::QueuedConnection);
}

void AfterLoadNotices::start(platform::NoticeGroup load, std::function<void()> then)
{
    // A wait already under way is finished first, and its follow-up runs, before the new one takes
    // the hold.
    if (m_then) finish();
    m_load = load;
    m_then = std::move(then);
    m_hold.emplace(m_commands);
    look();
    // The poll starts only when the first look has not already finished.
    if (m_then) m_poll.start();
}

void AfterLoadNotices::look()
{
    if (m_then && !m_shell.notices_pending(m_load)) finish();
}

void AfterLoadNotices::finish()
{
    m_poll.stop();
    // m_then is emptied before the call, so a poll tick or an end request during then() cannot run
    // it a second time.
    const std::function<void()> then = std::exchange(m_then, nullptr);
    then();
    // Released last: a quit that waited goes on once the command has done all it does.
    m_hold.reset();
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
    // A zero-delay shot runs look() after the run control's handler returns.
    if (m_pending) QTimer::singleShot(0, &m_poll, [this] { look(); });
}

void StopThenRetry::look()
{
    if (!m_pending || m_shell.sim_running()) return;
    // cancel() comes first, so the command's own stop_first sees nothing pending and goes ahead.
    cancel();
    m_command();
}

void StopThenRetry::cancel()
{
    m_pending = false;
    m_poll.stop();
}

}   // namespace editor
