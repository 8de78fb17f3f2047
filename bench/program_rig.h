#pragma once

// The program's parts as main() builds them, for the benchmarks that run the real
// run loop: a settings file of their own and scripted boxes.
#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/main_window.h"
#include "shell/options.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_registry.h"
#include "tests/support/scripted_dialog_service.h"

namespace bench {

template <typename Pacer = shell::QtPacer>
struct ProgramParts {
    QTemporaryDir dir;
    std::unique_ptr<core::Machine> m = std::make_unique<core::Machine>();
    shell::Options options;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    platform::ScriptedDialogService dialogs;
    Pacer pacer;
    shell::AppContext ctx{.machine = *m, .options = options, .settings = store,
                          .dialogs = dialogs, .pacer = pacer,
                          .data_folder = dir.path() + QStringLiteral("/")};
};

// With the main window and what it needs.
template <typename Pacer = shell::QtPacer>
struct DesktopParts : ProgramParts<Pacer> {
    shell::WindowRegistry windows{this->ctx.window_open};
    shell::RunControl run{this->ctx};
    shell::WheelHook wheel{this->store};
    shell::MainWindow window{this->ctx, run, windows, wheel};
};

// main() of a benchmark that runs windows: its benchmarks, offscreen.
inline int run_offscreen(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
