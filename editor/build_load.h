#pragma once

#include "editor/editor_shell.h"
#include "shell/commands_under_way.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace platform {
class SettingsStore;
}   // namespace platform

// What Assemble & Load and Compile & Assemble & Load share: the stop of a run before
// they start and the load of what they built.
namespace editor {

// Loads the image a build command's run wrote, once the command's plan has run: never
// while a simulation runs, which is told through `notice` ("Please stop the simulation
// first."). `loading` is told true before the load and false once the loader has it.
// Gives the group of the load's notices, none when nothing was loaded; it waits for
// none of them (AfterLoadNotices does, for what follows them).
// The image is read by its name within the folder its command reached and wrote it in,
// and only while it is the file written (`built`), and so is the listing beside it.
std::optional<platform::NoticeGroup> load_built_image(
    EditorShell& shell, const QString& image, const shell::BuiltImage& built,
    const std::function<void(const QString&)>& notice,
    const std::function<void(bool)>& loading = {});

// What a build command does after its load's notices, once they are over: shown whole,
// or replaced by a later load's, or at once when the program is to end (a notice only
// informs). The command has returned by then, its folder closed: no event loop of its
// own holds it, or a command that comes meanwhile and so runs inside it. Until then the
// command is under way, so the program's end waits for it, but not for the notices.
class AfterLoadNotices {
public:
    AfterLoadNotices(EditorShell& shell, shell::CommandsUnderWay& commands);
    // Runs `then` once the notices of `load` are over, at once when none is showing
    // or waiting. A wait under way ends first, its `then` run.
    void start(platform::NoticeGroup load, std::function<void()> then);
    bool waiting() const { return static_cast<bool>(m_then); }

private:
    void look();
    void finish();

    EditorShell& m_shell;
    shell::CommandsUnderWay& m_commands;
    std::optional<shell::CommandsUnderWay::Hold> m_hold;
    platform::NoticeGroup m_load;
    std::function<void()> m_then;
    QTimer m_poll;
};

// With "Assemble and Load Stops Simulation" on, a build-and-load command asked for
// during a run asks the run to stop, once, and runs `command` again once the run has
// ended: told by the run control (run_ended), or seen at the next look 200 ms on. It
// runs after the handler that ended the run has returned, never inside it.
class StopThenRetry {
public:
    StopThenRetry(EditorShell& shell, std::function<void()> command);
    // True when the command waits for a run to end: a stop is pending, or the run was
    // asked to stop now.
    bool stop_first(const platform::SettingsStore& settings);
    bool pending() const { return m_pending; }
    void run_ended();
    void cancel();

private:
    void look();

    EditorShell& m_shell;
    std::function<void()> m_command;
    QTimer m_poll;
    bool m_pending = false;
};

}   // namespace editor
