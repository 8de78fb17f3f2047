#pragma once

#include "editor/editor_shell.h"

#include <QString>
#include <QTimer>
#include <functional>

namespace platform {
class SettingsStore;
}   // namespace platform

// What Assemble & Load and Compile & Assemble & Load share: the stop of a run before
// they start and the load of what they built.
namespace editor {

// Loads the image a build command's run wrote, once the command's plan has run: never
// while a simulation runs, which is told through `notice` ("Please stop the simulation
// first."). `loading` is told true before the load and false once the loader has it.
// Returns after the loader and its timed report are done, so a report that follows
// stands after it. False when nothing was loaded.
// The image is read by its name within `folder`, the folder its command reached and wrote
// it in.
bool load_built_image(EditorShell& shell, const QString& image,
                      const platform::ReachedFolder& folder,
                      const std::function<void(const QString&)>& notice,
                      const std::function<void(bool)>& loading = {});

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
