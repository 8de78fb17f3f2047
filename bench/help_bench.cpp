// The help viewer opening the BASIC compiler reference manual, offscreen: the file
// read, parsed, the text filled and styled, the topic grid filled and the window
// painted (target: under 200 ms).
#include <QApplication>
#include <QTableWidget>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/time_reporter.h"
#include "services/help/help_documents.h"
#include "services/help/help_text.h"
#include "services/help/help_viewer_window.h"
#include "tests/support/test_context.h"
#include "platform/free_memory.h"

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

// A manual at its bound: the shipped reference manual's lines again and again up to
// 4 MB, its line ends CR LF (argument 0), a bare LF (1) or a bare CR (2).
std::string manual_at_its_bound(int ends)
{
    const std::string shipped = services::shipped_help_text(services::DocKind::reference);
    const char* end = ends == 0 ? "\r\n" : ends == 1 ? "\n" : "\r";
    std::string one;
    for (std::size_t at = 0; at < shipped.size(); ++at) {
        const bool crlf = shipped.compare(at, 2, "\r\n") == 0;
        one += crlf ? end : shipped.substr(at, 1);
        at += crlf ? 1 : 0;
    }
    std::string text;
    while (text.size() + one.size() <= services::help_file_limit) text += one;
    return text;
}

void BM_ParseManualAtItsBound(benchmark::State& state)
{
    const std::string text = manual_at_its_bound(static_cast<int>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state) {
        const services::HelpDocument doc = services::parse_help_text(text);
        lines = doc.doc_lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["bytes"] = double(text.size());
    state.counters["lines"] = double(lines);
}

BENCHMARK(BM_ParseManualAtItsBound)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    const double open = reporter.seconds_of("BM_OpenReferenceManual/real_time");
    for (const char* ends : {"0", "1", "2"}) {
        const double parse =
            reporter.seconds_of(std::string("BM_ParseManualAtItsBound/") + ends + "/real_time");
        std::printf("A manual at its 4 MB bound, line ends %s, parsed in %.2f ms\n",
                    ends[0] == '0'   ? "CR LF"
                    : ends[0] == '1' ? "LF"
                                     : "CR",
                    parse * 1e3);
    }
    std::printf(
        "\nThe reference manual (%zu lines, %zu grid rows) opened in the help viewer "
        "in %.2f ms: read, parsed, filled, styled and painted (target under 200 ms)\n",
        g_viewer->document().doc_lines.size(), g_viewer->document().topic_entries.size(),
        open * 1e3);
    g_viewer.reset();
    g_rig.reset();
    return 0;
}
