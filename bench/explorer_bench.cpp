// Scans the 10,000-line BASIC benchmark program, which includes two files, as
// the source explorer does after each save, and prints the time: typing must
// never wait on it (target: under 50 ms). A second row scans a 128 KB source
// of many procedures with long names and many variables and prints the scan's
// peak memory, which must stay in proportion to the source.
#include "basicedit/source_explorer_scan.h"
#include "bench/basic_program.h"
#include "bench/time_reporter.h"
#include "platform/free_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>
#include <stdlib.h>

// Every allocation of the program is counted, so a run can report its peak.
namespace {
std::size_t g_in_use = 0;
std::size_t g_peak = 0;

void* counted_alloc(std::size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    g_in_use += ::malloc_usable_size(p);
    g_peak = std::max(g_peak, g_in_use);
    return p;
}

void counted_free(void* p) noexcept
{
    if (p == nullptr) return;
    g_in_use -= ::malloc_usable_size(p);
    std::free(p);
}
}   // namespace

void* operator new(std::size_t n)
{
    return counted_alloc(n);
}
void* operator new[](std::size_t n)
{
    return counted_alloc(n);
}
void operator delete(void* p) noexcept
{
    counted_free(p);
}
void operator delete[](void* p) noexcept
{
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    counted_free(p);
}

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
std::string g_text;

// Text with CR LF line ends, as the editor gives it.
std::string with_crlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A library file of declarations: variables, constants, procedures, functions
// and subroutines, each with a few statements.
std::string library_file(const std::string& prefix, int units)
{
    std::string s;
    for (int i = 0; i < units; ++i) {
        const std::string n = prefix + std::to_string(i);
        s += "Dim " + n + "a, " + n + "b As Integer\r\n";
        s += "Const " + n + "K = " + std::to_string(i) + "\r\n";
        s += "Proc " + n + "P(ByVal x As Short, y As Long)\r\n";
        s += "\tDim t As Boolean\r\n\ty = x\r\nEnd Proc\r\n";
        s += "Function " + n + "F(v As Long) As Single\r\n\t" + n + "F = v\r\nEnd Function\r\n";
        s += n + "S:\r\n\t' a subroutine\r\nReturn\r\n";
    }
    return s;
}

std::string g_long_names;   // the 128 KB source of many procedures

// Procedures whose names are 2,000 characters long, each declaring 600
// variables on one line: every entry repeating its scope's whole name would
// take about 40 MB.
std::string long_names_source()
{
    std::string s;
    for (int p = 0; s.size() < 128 * 1024; ++p) {
        const std::string name = "P" + std::to_string(p) + std::string(2000, 'x');
        s += "Proc " + name + "(k As Short)\r\nDim v0";
        for (int v = 1; v < 600; ++v) s += ", v" + std::to_string(v);
        s += " As Short\r\nEnd Proc\r\n";
    }
    return s;
}

void prepare()
{
    g_long_names = long_names_source();
    char tmpl[] = "/tmp/corvantis-explorer-bench-XXXXXX";
    g_dir = ::mkdtemp(tmpl);
    std::ofstream(g_dir / "lib1.bas", std::ios::binary) << library_file("a", 100);
    std::ofstream(g_dir / "lib2.bas", std::ios::binary) << library_file("b", 100);
    g_text = "Include \"lib1.bas\"\r\nInclude \"lib2.bas\"\r\n";
    g_text += with_crlf(bench::basic_program());
}

void BM_ExplorerScan(benchmark::State& state)
{
    const std::string folder = g_dir.string() + "/";
    for (auto _ : state) {
        basicedit::ExplorerLists l = basicedit::explorer_build(g_text, folder);
        state.counters["variables"] = double(l.explorer_vars.size());
        benchmark::DoNotOptimize(l);
    }
}

BENCHMARK(BM_ExplorerScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExplorerScanLongNames(benchmark::State& state)
{
    for (auto _ : state) {
        basicedit::ExplorerLists l = basicedit::explorer_build(g_long_names, "/nowhere/");
        benchmark::DoNotOptimize(l);
    }
}

BENCHMARK(BM_ExplorerScanLongNames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes allocated at the scan's peak beyond what was in use before it.
std::size_t scan_peak(const std::string& text, const std::string& folder)
{
    const std::size_t before = g_in_use;
    g_peak = before;
    const basicedit::ExplorerLists l = basicedit::explorer_build(text, folder);
    benchmark::DoNotOptimize(l);
    return g_peak - before;
}

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    const double scan = reporter.seconds_of("BM_ExplorerScan/real_time");
    const basicedit::ExplorerLists l = basicedit::explorer_build(g_text, g_dir.string() + "/");
    std::printf(
        "\n%d BASIC lines and two included files scanned in %.2f ms (target under 50 ms):"
        " %zu variables, %zu symbols, %zu subroutines, %zu procedures, %zu functions\n",
        bench::basic_program_lines, scan * 1e3, l.explorer_vars.size(), l.explorer_symbols.size(),
        l.explorer_subs.size(), l.explorer_procs.size(), l.explorer_funcs.size());
    const double long_scan = reporter.seconds_of("BM_ExplorerScanLongNames/real_time");
    const std::size_t peak = scan_peak(g_long_names, "/nowhere/");
    std::printf(
        "%zu KB of procedures with long names scanned in %.2f ms, peak memory %.2f MB"
        " (%.1f bytes per source byte)\n",
        g_long_names.size() / 1024, long_scan * 1e3, double(peak) / (1024.0 * 1024.0),
        double(peak) / double(g_long_names.size()));
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
