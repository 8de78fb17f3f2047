// Assembles one generated 100,000-line source with our assembler, through the file
// (the source read, the listing, image and HEX file written beside it) and as a text
// in memory, and with GNU as (z80-unknown-coff-as); prints the times, the file path's
// cost over the text's, and beside each row the minor page faults of a run, also per MB
// of source: a run that takes fresh memory for what it made the time before shows
// there. The C library keeps freed memory as the program has it keep it.
#include "asm/assembler.h"
#include "asm/pattern_table.h"
#include "tests/asm/random_lines.h"
#include "tests/support/assemble_in_folder.h"
#include "platform/free_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
std::string g_source;

// Labels, comments and random documented instructions, one instruction in four
// lines so that the code stays within 64 KB.
std::string generate_source()
{
    std::vector<const assembler::PatternEntry*> documented;
    for (const assembler::PatternEntry& e : assembler::pattern_table())
        if (e.documented) documented.push_back(&e);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> any(0, documented.size() - 1);
    std::string s;
    for (int i = 0; i < 100000; ++i) {
        switch (i % 4) {
        // Appended piece by piece: a sum of temporaries draws a false -Wrestrict at -O3.
        case 0: s.append("L").append(std::to_string(i)).append(":\n"); break;
        case 1:
            s.append("\t").append(asm_test::random_line(*documented[any(rng)], rng));
            s.append("\t; step ").append(std::to_string(i)).append("\n");
            break;
        case 2: s.append("; comment line ").append(std::to_string(i)).append("\n"); break;
        default: s += "\n"; break;
        }
    }
    return s;
}

void prepare()
{
    char tmpl[] = "/tmp/corvantis-asm-bench-XXXXXX";
    g_dir = ::mkdtemp(tmpl);
    g_source = generate_source();
    std::ofstream(g_dir / "bench.asm", std::ios::binary) << g_source;
    std::ofstream(g_dir / "bench.s", std::ios::binary) << g_source;
}

long minor_faults()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The page faults of one run in proportion to the source.
void count_faults(benchmark::State& state, long faults)
{
    const double runs = double(state.iterations());
    const double source_mb = double(g_source.size()) / double(1 << 20);
    state.counters["faults"] = benchmark::Counter(double(faults) / runs);
    state.counters["faults_per_MB"] = benchmark::Counter(double(faults) / runs / source_mb);
}

rusage children_usage()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return u;
}

double cpu_seconds(const rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_CorvantisFile(benchmark::State& state)
{
    assembler::AssembleOptions opt;
    const long before = minor_faults();
    for (auto _ : state) {
        int mode = assembler::quiet_mode;
        assembler::Assembly a;
        corvantis_test::assemble_in_folder(g_dir, "bench.asm", mode, opt, {}, a);
        if (mode != 0) state.SkipWithError("our assembler reported errors");
        benchmark::DoNotOptimize(a.obj.data());
    }
    count_faults(state, minor_faults() - before);
}

void BM_CorvantisText(benchmark::State& state)
{
    assembler::AssembleOptions opt;
    const long before = minor_faults();
    for (auto _ : state) {
        const assembler::Assembly a = assembler::assemble_text(g_source, opt);
        if (a.error_count != 0) state.SkipWithError("our assembler reported errors");
        benchmark::DoNotOptimize(a.obj.data());
    }
    count_faults(state, minor_faults() - before);
}

void BM_GnuAs(benchmark::State& state)
{
    const std::string cmd = "z80-unknown-coff-as -march=z80+full -o '"
                            + (g_dir / "bench.o").string() + "' '" + (g_dir / "bench.s").string()
                            + "'";
    double child_cpu = 0;
    long child_faults = 0;
    for (auto _ : state) {
        const rusage before = children_usage();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("GNU as failed");
        const rusage after = children_usage();
        child_cpu += cpu_seconds(after) - cpu_seconds(before);
        child_faults += after.ru_minflt - before.ru_minflt;
    }
    // The work happens in a child process: its CPU time is kept apart so the
    // two can also be compared by CPU time on a busy machine. Its faults are a whole
    // process's, its start included (and the shell's that starts it).
    state.counters["cpu_ms"] = benchmark::Counter(child_cpu * 1e3 / double(state.iterations()));
    count_faults(state, child_faults);
}

BENCHMARK(BM_CorvantisFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorvantisText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GnuAs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real and CPU time per iteration of each run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds, cpu_seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.iterations <= 0) continue;
            seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
            const auto child = r.counters.find("cpu_ms");
            cpu_seconds[r.benchmark_name()] = child != r.counters.end()
                                                  ? child->second.value * 1e-3
                                                  : r.cpu_accumulated_time / double(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    benchmark::Initialize(&argc, argv);
    prepare();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With --benchmark_repetitions the medians are compared.
    auto time_of = [](std::map<std::string, double>& times, const std::string& name) {
        const auto median = times.find(name + "_median");
        return median != times.end() ? median->second : times[name];
    };
    const double ours = time_of(reporter.seconds, "BM_CorvantisFile/real_time");
    const double text = time_of(reporter.seconds, "BM_CorvantisText/real_time");
    const double gnu = time_of(reporter.seconds, "BM_GnuAs/real_time");
    const double ours_cpu = time_of(reporter.cpu_seconds, "BM_CorvantisFile/real_time");
    const double gnu_cpu = time_of(reporter.cpu_seconds, "BM_GnuAs/real_time");
    if (ours > 0 && text > 0)
        std::printf("100000 lines: file %.2f ms, text %.2f ms, file / text = %.2f (real time)\n",
                    ours * 1e3, text * 1e3, ours / text);
    if (ours > 0 && gnu > 0)
        std::printf("100000 lines: ours %.2f ms, GNU as %.2f ms, ours / GNU = %.2f (real time)\n",
                    ours * 1e3, gnu * 1e3, ours / gnu);
    if (ours_cpu > 0 && gnu_cpu > 0)
        std::printf("100000 lines: ours %.2f ms, GNU as %.2f ms, ours / GNU = %.2f (CPU time)\n",
                    ours_cpu * 1e3, gnu_cpu * 1e3, ours_cpu / gnu_cpu);
    fs::remove_all(g_dir);
    benchmark::Shutdown();
    return 0;
}
