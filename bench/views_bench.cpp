// The machine views during a real run, offscreen: a program that never ends at
// Ultimate with the three memory editors, the I/O ports editor and the devices window
// open ("Refresh Memory Editor" on) beside the same run with them closed; and the
// output terminal's cost per byte with 10 KB and with 1 MB already shown, for a 1 MB
// line and for 100 MB of lines, with what it holds and how soon a Stop ends the run.
#include <QElapsedTimer>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "bench/program_rig.h"
#include "views/terminal_widget.h"
#include "views/views_join.h"
#include "platform/free_memory.h"

namespace {

constexpr int run_ms = 400;
double closed_ips = 0;

// loop: INC A / LD B,A / ADD HL,BC / LD (HL),A / OUT (10H),A / JR loop
// Writes memory and a port, so every view has something new to show.
constexpr std::uint8_t endless[] = {0x3C, 0x47, 0x09, 0x77, 0xD3, 0x10, 0x18, 0xF8};

// 63 "x", CR, LF to port 01H, for ever: 65 bytes a line.
constexpr std::uint8_t terminal_lines[] = {
    0x06, 0x3F,   // 0000 LD B,63
    0x3E, 0x78,   // 0002 LD A,'x'
    0xD3, 0x01,   // 0004 OUT (01H),A
    0x10, 0xFC,   // 0006 DJNZ 0004
    0x3E, 0x0D,   // 0008 LD A,0DH
    0xD3, 0x01,   // 000A OUT (01H),A
    0x3E, 0x0A,   // 000C LD A,0AH
    0xD3, 0x01,   // 000E OUT (01H),A
    0x18, 0xEE,   // 0010 JR 0000
};

struct Program : bench::DesktopParts<> {
    views::ViewsJoin& join = views::install(ctx, run, windows, &window, &wheel);

    template <std::size_t N>
    explicit Program(const std::uint8_t (&program)[N])
    {
        store.save_setting_long("Tips", 1);
        store.save_setting("Prompt Before IN", "OFF");
        store.save_setting("Simulation Rate", "6");
        pacer.before_events = [this] { window.paint_if_dirty(); };
        window.load();
        window.show();
        std::copy(std::begin(program), std::end(program), m.memory.begin());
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
    const double ips = p.m.instruction_count / seconds;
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
    shell::OutputTail& text = p.ctx.port_devices.outterm_text;
    views::TerminalPanelWidget& terminal = *p.join.devices().terminals();
    const std::size_t added = 200'000;
    double best = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            text.clear();
            terminal.refresh5(true);   // the box starts afresh
            while (text.total() < shown) text.append(line);
            terminal.refresh5(true);
            const std::uint64_t before = text.total();
            QElapsedTimer clock;
            clock.start();
            p.run_until(60'000, [&] { return text.total() >= before + added; });
            terminal.refresh5(true);   // the last bytes shown too
            best = std::min(best, clock.nsecsElapsed() / double(text.total() - before));
        }
    }
    state.counters["ns/byte"] = best;
    state.counters["shown_blocks"] = terminal.output_box()->document()->blockCount();
}

// Resident memory of the process in MB.
double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A program printing for ever at Ultimate with the devices window open, until `bytes`
// have gone to the terminal; then a Stop is asked for through the message loop, as a
// click would be. Prints the cost per byte of the first and the last tenth, what the
// terminal holds, and how long the Stop took from when it was due.
void terminal_run(benchmark::State& state, Program& p, std::uint64_t bytes)
{
    p.store.save_setting("Device 5", "ON");
    p.store.save_setting("Device 5 Port Number", "1");
    p.join.devices().open_window();
    const shell::OutputTail& text = p.ctx.port_devices.outterm_text;
    views::TerminalPanelWidget& terminal = *p.join.devices().terminals();
    struct Sample {
        qint64 ns;
        std::uint64_t bytes;
    };
    std::vector<Sample> samples;
    double stop_ms = 0;
    const double rss_before = resident_mb();
    for (auto _ : state) {
        samples.clear();
        p.run.select_rate(shell::SimRate::ultimate);
        QElapsedTimer clock;
        QTimer poll;
        poll.setInterval(1);
        qint64 stop_due = -1;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            samples.push_back({clock.nsecsElapsed(), text.total()});
            if (stop_due >= 0 || text.total() < bytes) return;
            stop_due = clock.nsecsElapsed() + 20'000'000;
            QTimer::singleShot(20, [&p] { p.run.stop(); });
        });
        poll.start();
        clock.start();
        p.run.start();
        stop_ms = (clock.nsecsElapsed() - stop_due) / 1e6;
    }
    // The time the terminal took to pass from `from` to `to` bytes, per byte.
    auto ns_per_byte = [&](std::uint64_t from, std::uint64_t to) {
        auto at = [&](std::uint64_t n) {
            for (const Sample& s : samples)
                if (s.bytes >= n) return s;
            return samples.back();
        };
        const Sample a = at(from), b = at(to);
        return b.bytes > a.bytes ? double(b.ns - a.ns) / double(b.bytes - a.bytes) : 0.0;
    };
    state.counters["ns/byte_first_tenth"] = ns_per_byte(0, bytes / 10);
    state.counters["ns/byte_last_tenth"] = ns_per_byte(bytes - bytes / 10, bytes);
    state.counters["held_bytes"] = double(text.size());
    state.counters["box_lines"] = terminal.output_box()->document()->blockCount();
    state.counters["box_chars"] = terminal.output_box()->document()->characterCount();
    state.counters["rss_growth_MB"] = resident_mb() - rss_before;
    state.counters["stop_ms"] = stop_ms;
    if (!samples.empty())
        state.counters["instructions/s"] = p.m.instruction_count / (samples.back().ns / 1e9);
}

// 'x' to port 01H for ever, without a line break.
constexpr std::uint8_t terminal_one_line[] = {
    0x3E, 0x78,   // 0000 LD A,'x'
    0xD3, 0x01,   // 0002 OUT (01H),A
    0x18, 0xFC,   // 0004 JR 0002
};

void BM_OutputTerminalOneMegabyteLine(benchmark::State& state)
{
    Program p(terminal_one_line);
    terminal_run(state, p, 1'000'000);
}

// 256 bytes of 65-byte lines from 1000H to port 01H by OTIR, for ever.
constexpr std::uint8_t terminal_otir[] = {
    0x21, 0x00, 0x10,   // 0000 LD HL,1000H
    0x01, 0x01, 0x00,   // 0003 LD BC,0001H  (B = 0: 256 bytes)
    0xED, 0xB3,         // 0006 OTIR
    0x18, 0xF6,         // 0008 JR 0000
};

void BM_OutputTerminalHundredMegabytesOfLines(benchmark::State& state)
{
    Program p(terminal_otir);
    for (int i = 0; i < 256; ++i)
        p.m.memory[0x1000 + i] = i % 65 == 63 ? 0x0D : i % 65 == 64 ? 0x0A : 'x';
    terminal_run(state, p, 100'000'000);
}

}   // namespace

// Argument: 0 views closed, 1 open.
BENCHMARK(BM_UltimateViews)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
// Argument: bytes already shown.
BENCHMARK(BM_OutputTerminalPerByte)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputTerminalOneMegabyteLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputTerminalHundredMegabytesOfLines)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    return bench::run_offscreen(argc, argv);
}
