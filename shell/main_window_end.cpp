/*
 * Connects the window's unloaded signal and its end_program_now hook to handlers that release
 * `instance`, then call `quit` or `end_now`.
 */
#include "shell/main_window_end.h"

#include "platform/single_instance.h"
#include "shell/main_window.h"

namespace shell {

void join_program_end(MainWindow& window, platform::SingleInstance& instance,
                      std::function<void()> quit, std::function<void()> end_now)
{
    // `instance` is captured by reference, so it must outlive the window and both handlers.
    QObject::connect(&window, &MainWindow::unloaded, &window, [&instance, quit] {
        instance.release();
        quit();
    });
    window.end_program_now = [&instance, end_now] {
        instance.release();
        end_now();
    };
}

}   // namespace shell
