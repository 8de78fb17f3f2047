// Compiles one generated 10,000-line BASIC program with our compiler, then
// assembles the file it writes with our assembler, and prints both times.
#include "asm/assembler.h"
#include "basic/compiler.h"
#include "bench/basic_program.h"
#include "bench/time_reporter.h"
#include "tests/support/assemble_in_folder.h"
#include "platform/free_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
std::string g_source;

// Runs before the benchmarks through reporter.run, so neither making the folder nor building the
// program text is timed; mkdtemp replaces the six X's with a unique suffix.
void prepare()
{
    char tmpl[] = "/tmp/corvantis-basic-bench-XXXXXX";
    g_dir = ::mkdtemp(tmpl);
    g_source = bench::basic_program();
}

// Success means compile_error_line stayed 0; last_path is given with a trailing slash so the
// folder and the file name join correctly.
bool compile_once()
{
    basic::CompilerState st;
    st.options.last_path = g_dir.string() + "/";
    st.options.folder = platform::reach(g_dir, platform::LastPart::folder);
    std::string result;
    basic::compile_basic(st, "bench.bas", g_source, result);
    return st.compile_error_line == 0;
}

void BM_Compile(benchmark::State& state)
{
    for (auto _ : state) {
        if (!compile_once()) state.SkipWithError("the compiler reported an error");
    }
}

void BM_Assemble(benchmark::State& state)
{
    // When BM_Compile was filtered out, no bench.asm exists yet, so it is compiled once, untimed;
    // the && skips that compile if the file is already there.
    if (!fs::exists(g_dir / "bench.asm") && !compile_once()) {
        state.SkipWithError("the compiler reported an error");
        return;
    }
    assembler::AssembleOptions opt;
    for (auto _ : state) {
        // mode goes in as quiet_mode and is read back afterwards: anything but 0, like a nonzero
        // error_count, marks a failed assembly.
        int mode = assembler::quiet_mode;
        assembler::Assembly a;
        corvantis_test::assemble_in_folder(g_dir, "bench.asm", mode, opt, {}, a);
        if (mode != 0 || a.error_count != 0) state.SkipWithError("the assembler reported errors");
        // An image ending at address 0x7FFF counts as 32768 bytes.
        state.counters["bytes"] = double(a.last_address + 1);
        benchmark::DoNotOptimize(a.obj.data());
    }
}

BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Assemble)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    // UseRealTime adds /real_time to each registered name, so the lookup must use that suffix.
    const double compile = reporter.seconds_of("BM_Compile/real_time");
    const double assemble = reporter.seconds_of("BM_Assemble/real_time");
    std::ifstream written(g_dir / "bench.asm", std::ios::binary);
    const auto asm_lines =
        std::count(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>(), '\n');
    std::printf(
        "\n%d BASIC lines compiled in %.1f ms to %ld assembler lines, assembled in %.1f ms"
        " (compiler/assembler %.2f)\n",
        bench::basic_program_lines, compile * 1e3, static_cast<long>(asm_lines), assemble * 1e3,
        assemble > 0 ? compile / assemble : 0.0);
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
