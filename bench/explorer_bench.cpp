// Scans the 10,000-line BASIC benchmark program, which includes two files, as
// the source explorer does after each save, and prints the time: typing must
// never wait on it (target: under 50 ms).
#include "basicedit/source_explorer_scan.h"
#include "bench/basic_program.h"
#include "bench/time_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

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

void prepare()
{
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

}   // namespace

int main(int argc, char** argv)
{
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    const double scan = reporter.seconds_of("BM_ExplorerScan/real_time");
    const basicedit::ExplorerLists l = basicedit::explorer_build(g_text, g_dir.string() + "/");
    std::printf(
        "\n%d BASIC lines and two included files scanned in %.2f ms (target under 50 ms):"
        " %zu variables, %zu symbols, %zu subroutines, %zu procedures, %zu functions\n",
        bench::basic_program_lines, scan * 1e3, l.explorer_vars.size(), l.explorer_symbols.size(),
        l.explorer_subs.size(), l.explorer_procs.size(), l.explorer_funcs.size());
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
