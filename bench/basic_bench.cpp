// Compiles one generated 10,000-line BASIC program with our compiler, then
// assembles the file it writes with our assembler, and prints both times.
#include "asm/assembler.h"
#include "basic/compiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

constexpr int program_lines = 10000;

fs::path g_dir;
std::string g_source;

// Declarations, then groups of statements of every kind in turn (assignments
// in every type, logic, If forms, For and While loops, Goto and Gosub), and a
// subroutine after End. Each group is followed by a comment and a blank
// line, as in a written program: the code of 10,000 statement lines would not
// fit in the Z80's 64 KB.
std::string generate_source()
{
    std::string s =
        "Dim s0, s1, s2, s3, s4, s5 As Short\nDim i0, i1, i2, i3 As Integer\n"
        "Dim l1, l2, l3 As Long\nDim g1, g2 As Single\nDim f0, f1 As Boolean\n"
        "Dim a(8) As Integer\n";
    int lines = 6;
    const std::vector<std::vector<std::string>> groups = {
        {"s1 = s2 + s3 - 1"},
        {"If s1 > s2 Then s3 = s1 Else s3 = s2"},
        {"i1 = i2 * 3 + i3"},
        {"For s0 = 1 To 10", "s4 = s4 + 1", "Next s0"},
        {"f0 = f1 Xor True"},
        {"a(s1) = i1 - a(2)"},
        {"While s5 < 20", "s5 = s5 + 2", "Wend"},
        {"s2 = Not s3"},
        {"If f0 Then Gosub sub1"},
        {"If i1 = 0 Then", "i0 = 1", "Else", "i0 = 2", "Endif"},
        {"s4 = s1 And s2"},
        {"If s0 < 100 Then Goto skip"},
        {"s3 = s3 * s2"},
        {"l1 = l2 + l3"},
        {"i2 = i2 - 1"},
        {"g1 = g2 * 1.5"},
    };
    int label = 0;
    for (std::size_t k = 0; lines < program_lines - 6; k = (k + 1) % groups.size()) {
        for (const std::string& line : groups[k]) {
            if (line == "If s0 < 100 Then Goto skip") {
                const std::string name = "skip" + std::to_string(label++);
                s += "If s0 < 100 Then Goto " + name + "\n" + name + ": s0 = 0\n";
                lines += 2;
            } else {
                s += line + "\n";
                ++lines;
            }
        }
        s += "' step " + std::to_string(lines) + "\n";
        ++lines;
        s += k % 4 == 0 ? "' the next steps\n\n" : "\n";
        lines += k % 4 == 0 ? 2 : 1;
    }
    while (lines < program_lines - 3) {
        s += "\n";
        ++lines;
    }
    s += "End\nsub1: s5 = 0\nReturn\n";
    return s;
}

void prepare()
{
    char tmpl[] = "/tmp/corvantis-basic-bench-XXXXXX";
    g_dir = ::mkdtemp(tmpl);
    g_source = generate_source();
}

bool compile_once()
{
    basic::CompilerState st;
    st.options.last_path = g_dir.string() + "/";
    std::string result;
    basic::compile_basic(st, "bench.bas", g_source, result);
    return st.compile_error_line == 0;
}

void BM_Compile(benchmark::State& state)
{
    for (auto _ : state) {
        if (!compile_once())
            state.SkipWithError("the compiler reported an error");
    }
}

void BM_Assemble(benchmark::State& state)
{
    if (!fs::exists(g_dir / "bench.asm") && !compile_once()) {
        state.SkipWithError("the compiler reported an error");
        return;
    }
    assembler::AssembleOptions opt;
    for (auto _ : state) {
        int mode = assembler::quiet_mode;
        assembler::Assembly a;
        assembler::assemble_file(g_dir, "bench.asm", mode, opt, {}, a);
        if (mode != 0 || a.error_count != 0)
            state.SkipWithError("the assembler reported errors");
        state.counters["bytes"] = double(a.last_address + 1);
        benchmark::DoNotOptimize(a.obj.data());
    }
}

BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Assemble)->Unit(benchmark::kMillisecond)->UseRealTime();

class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    prepare();
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time_of = [&](const std::string& name) {
        const auto median = reporter.seconds.find(name + "_median");
        return median != reporter.seconds.end() ? median->second : reporter.seconds[name];
    };
    const double compile = time_of("BM_Compile/real_time");
    const double assemble = time_of("BM_Assemble/real_time");
    std::ifstream written(g_dir / "bench.asm", std::ios::binary);
    const auto asm_lines = std::count(std::istreambuf_iterator<char>(written),
                                      std::istreambuf_iterator<char>(), '\n');
    std::printf("\n%d BASIC lines compiled in %.1f ms to %ld assembler lines, assembled in %.1f ms"
                " (compiler/assembler %.2f)\n",
                program_lines, compile * 1e3, static_cast<long>(asm_lines), assemble * 1e3,
                assemble > 0 ? compile / assemble : 0.0);
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
