#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {
class DialogService;
class SettingsStore;
class SingleInstance;
}   // namespace platform

namespace shell {
struct AppContext;
class MainWindow;
class WindowRegistry;
}   // namespace shell

// The program as it starts: the context, every subsystem joined to the main
// window, the start-up and the ways out. main() hands it the user's settings
// file, the program's boxes and the single-instance lock; a test its own.
//
//     app::Program program(settings, dialogs, instance, {quit, end_now}, folder);
//     program.start();   // the main window loads and shows; auto start opens the rest
namespace app {

struct ProgramEnds {
    std::function<void()> quit;      // the main window closed after every window agreed
    std::function<void()> end_now;   // "Clear App Registry Settings"
};

class Program {
public:
    Program(platform::SettingsStore& settings, platform::DialogService& dialogs,
            platform::SingleInstance& instance, ProgramEnds ends, QString data_folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The settings store's messages (a settings file it cannot use) are shown
    // from here on; then the main window loads and shows.
    void start();

    shell::MainWindow& main_window();
    shell::AppContext& context();
    shell::WindowRegistry& windows();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

}   // namespace app
