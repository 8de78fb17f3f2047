// The help viewer opening the BASIC compiler reference manual, offscreen: the file
// read, parsed, the text filled and styled, the topic grid filled and the window
// painted (target: under 200 ms).
#include <QApplication>
#include <QTableWidget>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "bench/time_reporter.h"
#include "services/help/help_viewer_window.h"
#include "tests/support/test_context.h"

namespace {

std::unique_ptr<TestContext<>> g_rig;
std::unique_ptr<services::HelpViewerWindow> g_viewer;

void prepare()
{
    g_rig = std::make_unique<TestContext<>>();
    g_viewer = std::make_unique<services::HelpViewerWindow>(g_rig->ctx, g_rig->windows, nullptr);
    g_viewer->resize(800, 600);
}

void BM_OpenReferenceManual(benchmark::State& state)
{
    for (auto _ : state) {
        // Another manual first, untimed, so every opening fills the window anew.
        state.PauseTiming();
        g_viewer->showhelptopics();
        QApplication::processEvents();
        state.ResumeTiming();
        g_viewer->showbasiccompilerreferencemanual();
        g_viewer->repaint();
        g_viewer->text_pane()->viewport()->repaint();
        g_viewer->grid()->viewport()->repaint();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(g_viewer->document().doc_lines.size());
    state.counters["entries"] = double(g_viewer->document().topic_entries.size());
}

BENCHMARK(BM_OpenReferenceManual)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    const double open = reporter.seconds_of("BM_OpenReferenceManual/real_time");
    std::printf(
        "\nThe reference manual (%zu lines, %zu grid rows) opened in the help viewer "
        "in %.2f ms: read, parsed, filled, styled and painted (target under 200 ms)\n",
        g_viewer->document().doc_lines.size(), g_viewer->document().topic_entries.size(),
        open * 1e3);
    g_viewer.reset();
    g_rig.reset();
    return 0;
}
