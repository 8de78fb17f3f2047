// The real run loop at Ultimate, offscreen, with the watch window, the breakpoints
// manager and the log viewer open against none of them open: instructions per
// second, how long a Stop takes to end the run, and the log viewer's memory for
// its 450000 records.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

#include "core/machine.h"
#include "debug/debug_tools_window.h"
#include "debug/log_records.h"
#include "debug/log_viewer_window.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"
#include "shell/pacer.h"
#include "shell/run_control.h"
#include "tests/support/scripted_dialog_service.h"

namespace {

constexpr int run_ms = 1500;
double none_open_ips = 0;

// loop: INC A / LD (4000H),A / LD HL,(4002H) / INC HL / LD (4002H),HL / JR loop
const std::uint8_t program[] = {0x3C, 0x32, 0x00, 0x40, 0x2A, 0x02, 0x40, 0x23,
                                0x22, 0x02, 0x40, 0x18, 0xF3};

long resident_kb()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

struct Program {
    QTemporaryDir dir;
    std::unique_ptr<core::Machine> m = std::make_unique<core::Machine>();
    shell::Options options;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    platform::ScriptedDialogService dialogs;
    shell::QtPacer pacer;
    shell::AppContext ctx{*m, options, store, dialogs, pacer, dir.path() + "/", {}, {}, nullptr};
    shell::WindowRegistry windows{ctx.window_open};
    shell::RunControl run{ctx};
    shell::WheelHook wheel{store};
    shell::MainWindow window{ctx, run, windows, wheel};

    Program()
    {
        store.save_setting_long("Tips", 1);
        pacer.before_events = [this] { window.paint_if_dirty(); };
        debug::install(ctx, run, windows, &window);
        window.load();
        window.show();
        const QString obj = dir.filePath(QStringLiteral("loop.obj"));
        QFile f(obj);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(program), sizeof program);
        f.close();
        // Two user variables the loop writes, and a few it does not.
        std::ofstream(dir.filePath(QStringLiteral("watch.dat")).toStdString(), std::ios::binary)
            << "file1|" << obj.toLower().toStdString()
            << "|a,2,16384,0,n,3,16386,0,x,4,16400,0,y,5,16404,0,\r\n";
        window.load_program_file(obj);
    }
    void open_tools(std::initializer_list<const char*> items = {"menuwatch", "menubreak",
                                                                 "menulogviewer"})
    {
        for (const char* item : items) window.action(QString::fromLatin1(item))->trigger();
    }
    struct Outcome {
        double seconds = 0;
        std::int64_t instructions = 0;
        double stop_ms = 0;
    };
    Outcome run_for(int ms)
    {
        run.select_rate(6);
        const std::int64_t before = m->instruction_count;
        QElapsedTimer clock;
        qint64 stop_at = 0;
        QTimer::singleShot(ms, &window, [&] {
            stop_at = clock.nsecsElapsed();
            run.stop();
        });
        clock.start();
        run.start();
        const qint64 end = clock.nsecsElapsed();
        return {end / 1e9, m->instruction_count - before, (end - stop_at) / 1e6};
    }
};

void BM_UltimateNoToolsOpen(benchmark::State& state)
{
    Program p;
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(run_ms);
    none_open_ips = o.instructions / o.seconds;
    state.counters["instructions/s"] = none_open_ips;
    state.counters["stop_ms"] = o.stop_ms;
}

void BM_UltimateThreeToolsOpen(benchmark::State& state)
{
    Program p;
    p.open_tools();
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(run_ms);
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (none_open_ips > 0) state.counters["of_none_open"] = o.instructions / o.seconds / none_open_ips;
    state.counters["stop_ms"] = o.stop_ms;
    if (auto* log = dynamic_cast<debug::LogViewerWindow*>(p.windows.window(16)))
        state.counters["log_records"] = log->records().count();
}

// The step's own path with nothing to draw: a window flag set with no window behind
// it, so every instruction takes the single-step path the open windows need.
void BM_UltimateStepPathOnly(benchmark::State& state)
{
    Program p;
    p.ctx.window_open[20] = true;
    p.run.routes_changed();
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(run_ms);
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (none_open_ips > 0) state.counters["of_none_open"] = o.instructions / o.seconds / none_open_ips;
}

// Each window alone: 0 watch, 1 breakpoints manager, 2 log viewer.
void BM_UltimateOneToolOpen(benchmark::State& state)
{
    const char* items[] = {"menuwatch", "menubreak", "menulogviewer"};
    Program p;
    p.open_tools({items[state.range(0)]});
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(run_ms);
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (none_open_ips > 0) state.counters["of_none_open"] = o.instructions / o.seconds / none_open_ips;
}

void BM_LogViewerMemoryFor450000Records(benchmark::State& state)
{
    std::string record(debug::log_record_width, '0');
    for (auto _ : state) {
        const long before = resident_kb();
        auto records = std::make_unique<debug::LogRecords>();
        for (int n = 0; n < debug::log_limit; ++n) records->add(record, true);
        state.counters["held_MB"] = records->memory_bytes() / 1048576.0;
        state.counters["resident_growth_MB"] = (resident_kb() - before) / 1024.0;
    }
}

}  // namespace

BENCHMARK(BM_UltimateNoToolsOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateThreeToolsOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateStepPathOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateOneToolOpen)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogViewerMemoryFor450000Records)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
