// The real run loop at Ultimate, offscreen, with the program's devices joined and
// the watch window, the breakpoints manager and the log viewer open against none
// of them open: instructions per
// second (the best of three runs), how long a Stop takes to end the run (the
// slowest of them), and the log viewer's memory for its 450000 records.
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

#include "core/machine.h"
#include "debug/debug_tools_join.h"
#include "debug/log_records.h"
#include "debug/log_viewer_window.h"
#include "platform/settings_store.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "views/views_join.h"
#include "bench/program_rig.h"
#include "platform/free_memory.h"

namespace {

constexpr int run_ms = 1500;
double none_open_ips = 0;

// loop: INC A / LD (4000H),A / LD HL,(4002H) / INC HL / LD (4002H),HL / JR loop
const std::uint8_t program[] = {0x3C, 0x32, 0x00, 0x40, 0x2A, 0x02, 0x40,
                                0x23, 0x22, 0x02, 0x40, 0x18, 0xF3};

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

// The real pacer, timing its event dispatches (paints included).
class TimedPacer : public shell::QtPacer {
public:
    qint64 dispatch_ns = 0;

protected:
    void dispatch() override
    {
        QElapsedTimer t;
        t.start();
        shell::QtPacer::dispatch();
        dispatch_ns += t.nsecsElapsed();
    }
};

struct Program : bench::DesktopParts<TimedPacer> {
    Program()
    {
        store.save_setting_long("Tips", 1);
        pacer.before_events = [this] { window.paint_if_dirty(); };
        debug::install(ctx, run, windows, &window);
        // As in the program, the devices and the ports editor take the port calls.
        views::install(ctx, run, windows, &window, &wheel);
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
    void open_tools(std::initializer_list<const char*> items = {
                        shell::cmd::menuwatch, shell::cmd::menubreak, shell::cmd::menulogviewer})
    {
        for (const char* item : items) window.action(QString::fromLatin1(item))->trigger();
    }
    struct Outcome {
        double seconds = 0;
        std::int64_t instructions = 0;
        double stop_ms = 0;
        double events_share = 0;   // of the run's time spent dispatching events
        double slowest_stop_ms = 0;
    };
    // The machine is shared: of a few runs the fastest is the one least disturbed.
    // Its Stop time is kept with it; the slowest Stop of all is reported too.
    Outcome best_run(int runs = 3)
    {
        Outcome best;
        double slowest_stop = 0;
        for (int i = 0; i < runs; ++i) {
            const Outcome o = run_for(run_ms);
            slowest_stop = std::max(slowest_stop, o.stop_ms);
            if (o.instructions / o.seconds > best.instructions / std::max(best.seconds, 1e-9))
                best = o;
        }
        best.slowest_stop_ms = slowest_stop;
        return best;
    }
    Outcome run_for(int ms)
    {
        run.select_rate(shell::SimRate::ultimate);
        QElapsedTimer clock;
        qint64 stop_at = 0;
        QTimer::singleShot(ms, &window, [&] {
            stop_at = clock.nsecsElapsed();
            run.stop();
        });
        const qint64 dispatched = pacer.dispatch_ns;
        clock.start();
        run.start();
        const qint64 end = clock.nsecsElapsed();
        // Start sets the count back to 0: it holds this run's instructions.
        return {end / 1e9, m.instruction_count, (end - stop_at) / 1e6,
                double(pacer.dispatch_ns - dispatched) / double(end)};
    }
};

void BM_UltimateNoToolsOpen(benchmark::State& state)
{
    Program p;
    Program::Outcome o;
    for (auto _ : state) o = p.best_run();
    none_open_ips = o.instructions / o.seconds;
    state.counters["instructions/s"] = none_open_ips;
    state.counters["stop_ms"] = o.slowest_stop_ms;
}

void BM_UltimateThreeToolsOpen(benchmark::State& state)
{
    Program p;
    p.open_tools();
    Program::Outcome o;
    for (auto _ : state) o = p.best_run();
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (none_open_ips > 0)
        state.counters["of_none_open"] = o.instructions / o.seconds / none_open_ips;
    state.counters["stop_ms"] = o.slowest_stop_ms;
    state.counters["events_share"] = o.events_share;
    if (auto* log =
            dynamic_cast<debug::LogViewerWindow*>(p.windows.window(shell::Form::log_viewer)))
        state.counters["log_records"] = log->records().count();
}

// A breakpoint the loop never reaches and no window: the steps run in batches
// that test each PC against the breakpoints.
void BM_UltimateBreakpointOnly(benchmark::State& state)
{
    Program p;
    p.run.state.breakpoints[0] = 0xFFFF;
    p.run.routes_changed();
    Program::Outcome o;
    for (auto _ : state) o = p.best_run();
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (none_open_ips > 0)
        state.counters["of_none_open"] = o.instructions / o.seconds / none_open_ips;
}

// Each window alone: 0 watch, 1 breakpoints manager, 2 log viewer.
void BM_UltimateOneToolOpen(benchmark::State& state)
{
    const char* items[] = {shell::cmd::menuwatch, shell::cmd::menubreak, shell::cmd::menulogviewer};
    Program p;
    p.open_tools({items[state.range(0)]});
    Program::Outcome o;
    for (auto _ : state) o = p.best_run();
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (none_open_ips > 0)
        state.counters["of_none_open"] = o.instructions / o.seconds / none_open_ips;
    state.counters["events_share"] = o.events_share;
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

}   // namespace

BENCHMARK(BM_UltimateNoToolsOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateThreeToolsOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateBreakpointOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateOneToolOpen)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogViewerMemoryFor450000Records)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    return bench::run_offscreen(argc, argv);
}
