// The real run loop, offscreen, on a program that never ends, stopped by a timer:
// instructions per second at Ultimate beside the bare core and the batch entry, at
// Extremely Fast with the register panel following every instruction, and how long
// a Stop takes to end the run at each rate. And at Ultimate with "Log IN And OUT" on,
// a program that sends a byte to a port every third instruction: each OUT adds its line
// to io.txt.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <chrono>
#include <memory>

#include "core/batch.h"
#include "core/execute.h"
#include "core/machine.h"
#include "bench/program_rig.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "platform/free_memory.h"

namespace {

// By "Enable Unofficial Instructions" (0, the default, or 1): the core's speed differs.
double bare_core_ips[2] = {0, 0};
double batch_entry_ips[2] = {0, 0};
constexpr int run_ms = 400;

// loop: INC A / LD B,A / ADD HL,BC / JR loop
void load_endless_program(core::Machine& m)
{
    const std::uint8_t program[] = {0x3C, 0x47, 0x09, 0x18, 0xFB};
    std::copy(std::begin(program), std::end(program), m.memory.begin());
}

// loop: INC A / OUT (1),A / JR loop
void load_port_program(core::Machine& m)
{
    const std::uint8_t program[] = {0x3C, 0xD3, 0x01, 0x18, 0xFB};
    std::copy(std::begin(program), std::end(program), m.memory.begin());
}

// The program's parts as main() builds them, with scripted boxes.
struct Program : bench::DesktopParts<> {
    explicit Program(int unofficial, bool ports = false)
    {
        store.save_setting_long("Tips", 1);
        store.save_setting_long("Enable Unofficial Instructions", unofficial);
        pacer.before_events = [this] { window.paint_if_dirty(); };
        window.load();
        window.show();
        if (ports) load_port_program(m);
        else load_endless_program(m);
    }

    struct Outcome {
        double seconds = 0;
        std::int64_t instructions = 0;
        double stop_latency_ms = 0;
    };
    Outcome run_for(int rate, int ms)
    {
        run.select_rate(shell::rate_of(rate));
        QElapsedTimer clock;
        qint64 stop_at = 0;
        QTimer::singleShot(ms, &window, [&] {
            stop_at = clock.nsecsElapsed();
            run.stop();
        });
        clock.start();
        run.start();
        const qint64 end = clock.nsecsElapsed();
        return {end / 1e9, m.instruction_count, (end - stop_at) / 1e6};
    }
};

void BM_BareCore(benchmark::State& state)
{
    const int unofficial = static_cast<int>(state.range(0));
    auto m = std::make_unique<core::Machine>();
    load_endless_program(*m);
    m->opt_unofficial = unofficial;
    std::int64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20'000'000; ++i) core::execute_instruction(*m);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += 20'000'000;
    }
    bare_core_ips[unofficial] = total / seconds;
    state.counters["instructions/s"] = bare_core_ips[unofficial];
}

void BM_BatchEntry(benchmark::State& state)
{
    const int unofficial = static_cast<int>(state.range(0));
    auto m = std::make_unique<core::Machine>();
    load_endless_program(*m);
    m->opt_unofficial = unofficial;
    std::int64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // A step of its own where the batch leaves one to the step (the X/Y rule
        // not yet applied to F at the start).
        std::int64_t ran = 0;
        while (ran < 20'000'000) {
            const std::int64_t n = core::run_batch(*m, {20'000'000 - ran});
            if (n == 0) core::execute_instruction(*m);
            ran += n == 0 ? 1 : n;
        }
        total += ran;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    batch_entry_ips[unofficial] = total / seconds;
    state.counters["instructions/s"] = batch_entry_ips[unofficial];
}

void BM_RunLoop(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const int unofficial = static_cast<int>(state.range(1));
    Program p(unofficial);
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(rate, run_ms);
    state.counters["instructions/s"] = o.instructions / o.seconds;
    if (rate >= 5 && bare_core_ips[unofficial] > 0)
        state.counters["of_bare_core"] = o.instructions / o.seconds / bare_core_ips[unofficial];
    if (rate >= 5 && batch_entry_ips[unofficial] > 0)
        state.counters["of_batch_entry"] = o.instructions / o.seconds / batch_entry_ips[unofficial];
    state.counters["stop_ms"] = o.stop_latency_ms;
}

// The port lines go to io.txt in the current folder, as the run names it.
void BM_PortLog(benchmark::State& state)
{
    const std::filesystem::path was = std::filesystem::current_path();
    Program p(0, true);
    std::filesystem::current_path(p.dir.path().toStdString());
    p.options.opt_log_io = true;
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(6, run_ms);
    std::filesystem::current_path(was);
    state.counters["instructions/s"] = o.instructions / o.seconds;
    state.counters["port_lines/s"] = o.instructions / 3.0 / o.seconds;
}

}   // namespace

BENCHMARK(BM_PortLog)->Iterations(3)->Unit(benchmark::kMillisecond);
// Argument: "Enable Unofficial Instructions".
BENCHMARK(BM_BareCore)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchEntry)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
// Arguments: the rate and "Enable Unofficial Instructions". 6 Ultimate, 5 Extremely
// Fast (panel after every instruction), then the paced rates, where only stop_ms matters.
BENCHMARK(BM_RunLoop)
    ->Args({6, 0})
    ->Args({6, 1})
    ->Args({5, 0})
    ->Args({4, 0})
    ->Args({3, 0})
    ->Args({2, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    return bench::run_offscreen(argc, argv);
}
