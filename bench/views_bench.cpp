// The machine views during a real run, offscreen: a program that never ends at
// Ultimate with the three memory editors, the I/O ports editor and the devices window
// open ("Refresh Memory Editor" on) beside the same run with them closed; and the
// output terminal's cost per byte with 10 KB and with 1 MB already shown.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "bench/program_rig.h"
#include "views/terminal_widget.h"
#include "views/views_join.h"

namespace {

constexpr int run_ms = 400;
double closed_ips = 0;

// loop: INC A / LD B,A / ADD HL,BC / LD (HL),A / OUT (10H),A / JR loop
// Writes memory and a port, so every view has something new to show.
constexpr std::uint8_t endless[] = {0x3C, 0x47, 0x09, 0x77, 0xD3, 0x10, 0x18, 0xF8};

// 63 "x", CR, LF to port 01H, for ever: 65 bytes a line.
constexpr std::uint8_t terminal_lines[] = {
    0x06, 0x3F,         // 0000 LD B,63
    0x3E, 0x78,         // 0002 LD A,'x'
    0xD3, 0x01,         // 0004 OUT (01H),A
    0x10, 0xFC,         // 0006 DJNZ 0004
    0x3E, 0x0D,         // 0008 LD A,0DH
    0xD3, 0x01,         // 000A OUT (01H),A
    0x3E, 0x0A,         // 000C LD A,0AH
    0xD3, 0x01,         // 000E OUT (01H),A
    0x18, 0xEE,         // 0010 JR 0000
};

struct Program : bench::DesktopParts<> {
    views::ViewsJoin& join = views::install(ctx, run, &window, &windows, &wheel);

    template <std::size_t N>
    explicit Program(const std::uint8_t (&program)[N])
    {
        store.save_setting_long("Tips", 1);
        store.save_setting("Prompt Before IN", "OFF");
        store.save_setting("Simulation Rate", "6");
        pacer.before_events = [this] { window.paint_if_dirty(); };
        window.load();
        window.show();
        std::copy(std::begin(program), std::end(program), m->memory.begin());
        options.start_address = 0;
    }
    void open_views()
    {
        for (shell::Form form : shell::memory_editors) join.memory_editor(form).open_window();
        join.ports_editor().open_window();
        join.devices().open_window();
    }
    // Runs until `done` holds (looked at every millisecond) or `ms` have passed.
    double run_until(int ms, const std::function<bool()>& done)
    {
        run.select_rate(shell::SimRate::ultimate);
        QElapsedTimer clock;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clock.elapsed() >= ms || (done && done())) run.stop();
        });
        poll.start();
        clock.start();
        run.start();
        return clock.nsecsElapsed() / 1e9;
    }
};

void BM_UltimateViews(benchmark::State& state)
{
    const bool open = state.range(0) != 0;
    Program p(endless);
    if (open) p.open_views();
    double seconds = 0;
    for (auto _ : state) seconds = p.run_until(run_ms, nullptr);
    const double ips = p.m->instruction_count / seconds;
    state.counters["instructions/s"] = ips;
    if (!open) closed_ips = ips;
    if (open && closed_ips > 0) state.counters["of_closed"] = ips / closed_ips;
}

// Per byte while the terminal already shows `shown` bytes: the next 200 KB, the
// best of three runs (the machine is shared; the least disturbed run counts).
void BM_OutputTerminalPerByte(benchmark::State& state)
{
    const auto shown = static_cast<std::size_t>(state.range(0));
    Program p(terminal_lines);
    p.store.save_setting("Device 5", "ON");
    p.store.save_setting("Device 5 Port Number", "1");
    p.join.devices().open_window();
    std::string line(63, 'x');
    line += "\r\n";
    std::string& text = p.ctx.port_devices.outterm_text;
    views::TerminalPanelWidget& terminal = *p.join.devices().terminals();
    const std::size_t added = 200'000;
    double best = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            text.clear();
            terminal.refresh5(true);   // the box starts afresh
            while (text.size() < shown) text += line;
            text.resize(shown);
            terminal.refresh5(true);
            QElapsedTimer clock;
            clock.start();
            p.run_until(60'000, [&] { return text.size() >= shown + added; });
            terminal.refresh5(true);   // the last bytes shown too
            best = std::min(best, clock.nsecsElapsed() / double(text.size() - shown));
        }
    }
    state.counters["ns/byte"] = best;
    state.counters["shown_blocks"] = terminal.output_box()->document()->blockCount();
}

// The whole 1 MB from an empty terminal.
void BM_OutputTerminalMegabyte(benchmark::State& state)
{
    Program p(terminal_lines);
    p.store.save_setting("Device 5", "ON");
    p.store.save_setting("Device 5 Port Number", "1");
    p.join.devices().open_window();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        p.run_until(120'000, [&] { return p.ctx.port_devices.outterm_text.size() >= 1'000'000; });
        p.join.devices().terminals()->refresh5(true);
        seconds = clock.nsecsElapsed() / 1e9;
    }
    state.counters["ns/byte"] = seconds * 1e9 / p.ctx.port_devices.outterm_text.size();
}

}  // namespace

// Argument: 0 views closed, 1 open.
BENCHMARK(BM_UltimateViews)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
// Argument: bytes already shown.
BENCHMARK(BM_OutputTerminalPerByte)->Arg(10'000)->Arg(1'000'000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputTerminalMegabyte)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv); }
