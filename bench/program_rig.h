#pragma once

// The program's parts as main() builds them, for the benchmarks that run the real
// run loop: a settings file of their own and scripted boxes.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QString>
#include <memory>

#include "shell/main_window.h"
#include "shell/options.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "tests/support/test_context.h"

namespace bench {

template <typename Pacer = shell::QtPacer>
struct ProgramParts : TestContext<Pacer> {
};

// With the main window and what it needs.
template <typename Pacer = shell::QtPacer>
struct DesktopParts : ProgramParts<Pacer> {
    shell::RunControl run{this->ctx};
    shell::WheelHook wheel{this->store};
    shell::MainWindow window{this->ctx, run, this->windows, wheel};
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

}   // namespace bench
