/*
 * Times the disassembler three ways, all on seeded random bytes. The listing library runs over a
 * 64 KB image in both forms, with and without unofficial opcodes. The text of single instructions
 * is decoded one after another. The window's disassemble command is timed beside the library
 * alone, while a pacer subclass records the longest gap between event dispatches and counts
 * dispatches made while the window was busy.
 */
#include "bench/program_rig.h"
#include "disasm/disassembler_window.h"
#include "disasm/instruction_text.h"
#include "disasm/listing.h"
#include "platform/free_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

disasm::Disassembler random_image(bool unofficial)
{
    disasm::Disassembler d;
    // The fixed seed makes every call fill the image with the same bytes, so the window's file and
    // the library's image match.
    std::mt19937 random(2026);
    for (auto& b : d.dis_image) b = static_cast<std::uint8_t>(random());
    d.dis_size = 0x10000;
    d.opt_unofficial = unofficial;
    return d;
}

// A full 64 KB image of random bytes, both passes, one form per run.
void full_image_listing(benchmark::State& state)
{
    disasm::Disassembler d = random_image(state.range(1) != 0);
    const auto form = state.range(0) ? disasm::ListingForm::source : disasm::ListingForm::listing;
    for (auto _ : state) {
        std::string text = disasm::disassemble_listing(d, form);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 0x10000);
    state.counters["labels"] = d.dis_label_count();
}
BENCHMARK(full_image_listing)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"source", "unofficial"})
    ->Unit(benchmark::kMillisecond);

// The text of one instruction, as read for the next-instruction display and the trace.
void instruction_text(benchmark::State& state)
{
    std::mt19937 random(7);
    // Three spare bytes let bytes[i + 3] stay in range when i reaches 4095.
    std::vector<int> bytes(4096 + 3);
    for (int& b : bytes) b = static_cast<int>(random() & 0xFF);
    std::size_t i = 0;
    for (auto _ : state) {
        std::string t =
            disasm::decode_instruction_text(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3], 1);
        benchmark::DoNotOptimize(t.data());
        // Masking wraps the index over 0 to 4095, so 4095 steps back to 0.
        i = (i + 1) & 4095;
    }
}
BENCHMARK(instruction_text);

// The real pacer, noting the longest time between two event dispatches and
// whether the progress texts were up at them.
class GapPacer : public shell::QtPacer {
public:
    QElapsedTimer clock;
    qint64 longest_gap_ns = 0, last_ns = 0;
    std::function<bool()> progress_shown;
    int shown = 0;

protected:
    void dispatch() override
    {
        const qint64 now = clock.nsecsElapsed();
        // After a reset, last_ns is 0, so the first gap is measured from the clock's start.
        longest_gap_ns = std::max(longest_gap_ns, now - last_ns);
        last_ns = now;
        if (progress_shown && progress_shown()) ++shown;
        shell::QtPacer::dispatch();
    }
};

// The disassembler window listing a 64 KB image of random bytes, with the
// listing library alone on the same image beside it.
void window_listing(benchmark::State& state)
{
    bench::ProgramParts<GapPacer> p;
    shell::WindowRegistry windows{p.ctx.window_open};
    disasm::DisassemblerWindow w(p.ctx, windows, [] { return QString(); });
    const disasm::Disassembler image = random_image(true);
    QFile f(p.dir.filePath(QStringLiteral("image.obj")));
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(image.dis_image.data()), 0x10000);
    f.close();
    // The window reads the file just written, so it disassembles the same bytes the library gets
    // in the loop.
    w.load_disassembler_file(f.fileName(), 1);
    w.show();
    // Starting at 1e9 seconds lets std::min keep the fastest of the three iterations.
    double window_s = 1e9, library_s = 1e9;
    for (auto _ : state) {
        disasm::Disassembler d = random_image(true);
        QElapsedTimer t;
        t.start();
        std::string text = disasm::disassemble_listing(d, disasm::ListingForm::listing);
        benchmark::DoNotOptimize(text.data());
        library_s = std::min(library_s, t.nsecsElapsed() / 1e9);
        p.pacer.clock.start();
        // Each iteration resets the gap and timestamp, so the gap reported is the last run's. The
        // shown count is never reset, so it sums over all three runs.
        p.pacer.longest_gap_ns = p.pacer.last_ns = 0;
        // The pacer checks busy() at each dispatch, counting yields that came while the window was
        // still working.
        p.pacer.progress_shown = [&w] { return w.busy(); };
        t.restart();
        w.disassemble_command();
        window_s = std::min(window_s, t.nsecsElapsed() / 1e9);
    }
    state.counters["window_s"] = window_s;
    state.counters["library_s"] = library_s;
    state.counters["longest_gap_ms"] = p.pacer.longest_gap_ns / 1e6;
    state.counters["yields_with_progress"] = p.pacer.shown;
    std::printf(
        "disassembler window, 64 KB: %.3f s (target under 1 s), library alone %.3f s, "
        "longest time between two event dispatches %.1f ms\n",
        window_s, library_s, p.pacer.longest_gap_ns / 1e6);
}
BENCHMARK(window_listing)->Iterations(3)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    return bench::run_offscreen(argc, argv);
}
