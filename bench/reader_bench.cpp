// The readers that make a table of a file's lines, over files of 1 to 16 MB (the
// listings to 64 MB) of bare line ends and of ordinary 32-byte lines: the time per
// byte stays the same as the file grows (the fitted complexity is N). The compile's
// includes are read as F7 reads them; 20,000 and 100,000 includes of an empty file
// are timed too. The assembler's F7 assembles its 32-byte lines (one in 16 an
// instruction, so 16 MB fills the 64 KB) and bare line ends up to its bound on lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "asm/assembler.h"
#include "basic/compiler.h"
#include "basic/compiler_internal.h"
#include "core/app_identity.h"
#include "debug/breakpoints_listing.h"
#include "debug/watch_list.h"
#include "platform/file_read.h"
#include "platform/path_walk.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "platform/free_memory.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder()
{
    static const fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("corvantis_reader_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::ofstream(d / "prog.hex", std::ios::binary) << ":00000001FF\r\n";
        std::ofstream(d / "prog.bas", std::ios::binary) << "End\r\n";
        std::ofstream(d / "prog.asm", std::ios::binary) << "\tHALT\r\n";
        std::ofstream(d / "e.bas", std::ios::binary);
        return d;
    }();
    return dir;
}

// range(0): megabytes; range(1): 1 for bare line ends, 0 for 32-byte lines.
void write_file(const benchmark::State& state, const std::string& name, const std::string& head,
                const std::string& line)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    std::string text = head;
    if (state.range(1) != 0) {
        text.assign(size - 1024, '\n');
    } else {
        text.reserve(size);
        while (text.size() + 32 <= size - 1024) text += line + "\r\n";
    }
    std::ofstream(folder() / name, std::ios::binary) << text;
}

void finish(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
    state.SetComplexityN(state.range(0));
    state.SetLabel(state.range(1) != 0 ? "bare line ends" : "32-byte lines");
}

void compile_reading(benchmark::State& state, const char* file, const char* line,
                     const std::string& main_text)
{
    write_file(state, file, "", line);
    for (auto _ : state) {
        basic::CompilerState st;
        st.options.last_path = folder().string() + "/";
        const bool read = basic::load_main_source(st, (folder() / "main.bas").string(), main_text)
                          && basic::expand_includes(st);
        benchmark::DoNotOptimize(read);
    }
    finish(state);
}

void BM_Include(benchmark::State& state)
{
    compile_reading(state, "big.bas", "Poke 1, 2 ' an ordinary line..", "Include \"big.bas\"\r\n");
}

void BM_IncludeAsm(benchmark::State& state)
{
    compile_reading(state, "big.asm", "\tLD A,1\t\t; an ordinary line...",
                    "IncludeASM \"big.asm\"\r\n");
}

const std::string header = "; Compiled with: " + std::string(core::app_title) + " v"
                           + std::string(core::app_version) + "\r\n";

void BM_StatementMap(benchmark::State& state)
{
    write_file(state, "prog.lst", header, "0001   0000 3E 01       ; 1: x=1");
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::build_basic_map((folder() / "prog.hex").string(), ""));
    finish(state);
}

void BM_BreakpointsListing(benchmark::State& state)
{
    write_file(state, "prog.lst", header, "0001   0000 3E 01       LD A,1");
    for (auto _ : state) {
        platform::FileRead r = platform::read_regular_file((folder() / "prog.lst").string(),
                                                           shell::listing_bound.limit);
        benchmark::DoNotOptimize(debug::read_listing_lines(std::move(r.bytes)));
    }
    finish(state);
}

void BM_WatchListing(benchmark::State& state)
{
    write_file(state, "prog.lst", header, ";       The address of 'a' (in");
    for (auto _ : state) {
        debug::WatchList w;
        w.program_file = (folder() / "prog.hex").string();
        w.data_folder = folder().string() + "/";
        w.watch_build(debug::WatchSort::name, false);
        benchmark::DoNotOptimize(w.watch_count());
    }
    finish(state);
}

// F7's assembly as the assembler editor runs it: interactive, with the tracking tables,
// its outputs written. range(0): MB of 32-byte lines, or sixteenths of the bound on
// lines in bare line ends.
void BM_Assembler(benchmark::State& state)
{
    const bool bare = state.range(1) != 0;
    const std::size_t units = static_cast<std::size_t>(state.range(0));
    std::string text;
    if (bare) {
        text.assign(units * static_cast<std::size_t>(*platform::source_bound.line_limit) / 16,
                    '\n');
    } else {
        const std::size_t size = (units << 20) - 1024;
        text.reserve(size);
        for (std::size_t n = 0; text.size() + 32 <= size; ++n)
            text += n % 16 == 0 ? "\tLD A,1\t\t; an ordinary line...\r\n"
                                : "; a comment, as most lines are\r\n";
    }
    std::ofstream(folder() / "f7.asm", std::ios::binary) << text;
    assembler::AssembleOptions options;
    options.tracking = true;
    assembler::Progress progress;
    std::string shown;
    progress.show = [&shown](const std::string& a, const std::string& b) { shown = a + b; };
    const platform::ReachedFolder at = platform::reach(folder(), platform::LastPart::folder);
    if (!at) return state.SkipWithError("the folder could not be reached");
    for (auto _ : state) {
        int mode = 0;
        assembler::Assembly a;
        assembler::assemble_file(at, "f7.asm", mode, options, progress, a);
        if (mode != 0) state.SkipWithError("the assembly reported errors");
        benchmark::DoNotOptimize(a.line_rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
    state.SetLabel(bare ? "bare line ends" : "32-byte lines");
}

// Includes of an empty file, one a line; range(0): thousands of them; range(1): 1 when
// the source's folder is held open, as the compile commands hold the folder their save
// reached (each include walked from it), 0 when each is walked from the root by its path.
void BM_ManyIncludes(benchmark::State& state)
{
    std::string source;
    for (long i = 0; i < state.range(0) * 1000; ++i) source += "Include \"e.bas\"\r\n";
    source += "End\r\n";
    const platform::ReachedFolder held = platform::reach(folder(), platform::LastPart::folder);
    for (auto _ : state) {
        basic::CompilerState st;
        st.options.last_path = folder().string() + "/";
        if (state.range(1) != 0) st.options.folder = held;
        std::string result;
        basic::compile_basic(st, "many.bas", source, result);
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(state.range(0));
}

// One family per kind of file, so each has its own fitted complexity.
template <int bare>
void sources(benchmark::internal::Benchmark* b)
{
    for (int mb : {1, 2, 4, 8, 16}) b->Args({mb, bare});
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

template <int bare>
void listings(benchmark::internal::Benchmark* b)
{
    for (int mb : {4, 8, 16, 32, 64}) b->Args({mb, bare});
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

}   // namespace

BENCHMARK(BM_Include)->Name("Include/lines")->Apply(sources<0>);
BENCHMARK(BM_Include)->Name("Include/bare")->Apply(sources<1>);
BENCHMARK(BM_IncludeAsm)->Name("IncludeASM/lines")->Apply(sources<0>);
BENCHMARK(BM_IncludeAsm)->Name("IncludeASM/bare")->Apply(sources<1>);
BENCHMARK(BM_StatementMap)->Name("StatementMap/lines")->Apply(listings<0>);
BENCHMARK(BM_StatementMap)->Name("StatementMap/bare")->Apply(listings<1>);
BENCHMARK(BM_BreakpointsListing)->Name("BreakpointsListing/lines")->Apply(listings<0>);
BENCHMARK(BM_BreakpointsListing)->Name("BreakpointsListing/bare")->Apply(listings<1>);
BENCHMARK(BM_WatchListing)->Name("WatchListing/lines")->Apply(listings<0>);
BENCHMARK(BM_WatchListing)->Name("WatchListing/bare")->Apply(listings<1>);
BENCHMARK(BM_Assembler)->Name("Assembler/lines")->Apply(sources<0>);
BENCHMARK(BM_Assembler)->Name("Assembler/bare")->Apply(sources<1>);
BENCHMARK(BM_ManyIncludes)
    ->Name("ManyIncludes/by_path")
    ->Args({20, 0})
    ->Args({40, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ManyIncludes)
    ->Name("ManyIncludes/folder_held")
    ->Args({20, 1})
    ->Args({40, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
