// The BASIC window's part in a run and in F9: instructions per second at Ultimate of
// a compiled BASIC loop with the window open (tracking on, two source breakpoints
// never reached) against the window closed, with how long a Stop takes; and F9 of the
// 10,000-line program beside the compiler's and the assembler's own times.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "basic/compiler.h"
#include "basicedit/basic_compile_commands.h"
#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/second_basic_editor_window.h"
#include "editor/editor_shell_join.h"
#include "bench/basic_program.h"
#include "bench/program_rig.h"
#include "core/machine.h"
#include "platform/source_editor_widget.h"
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "platform/free_memory.h"

namespace {

// Each timed run ends when a single-shot timer fires after this many milliseconds and calls Stop.
constexpr int run_ms = 400;

// A loop that never ends; lines 8 and 9 have code that is never reached.
const char* const endless_program =
    "Dim i As Integer\r\n"
    "Dim t As Integer\r\n"
    "loop1:\r\n"
    "t = t + 1\r\n"
    "i = i + t\r\n"
    "Goto loop1\r\n"
    "never:\r\n"
    "t = 0\r\n"
    "i = 0\r\n"
    "End\r\n";

// Members are built in declaration order: link before w, and w before w2, which takes w's
// keywords, so that order must stay.
struct Program : bench::DesktopParts<> {
    editor::ShellEditorLink link{ctx, run, window};
    basicedit::BasicCompilerWindow w{ctx, windows, link};
    basicedit::SecondBasicEditorWindow w2{ctx, windows, link, w.keywords()};
    basicedit::BasicCompileJoin* join = nullptr;
    QString folder = dir.path() + QStringLiteral("/");

    Program()
    {
        store.save_setting_long("Tips", 1);
        store.save_setting_long("Help To Improve Message", 1);
        // Before each event dispatch, the pacer repaints the window if it is dirty.
        pacer.before_events = [this] { window.paint_if_dirty(); };
        window.load();
        window.show();
        w.set_second_editor(&w2);
        join = basicedit::install_compile(ctx, run, windows, window, w);
    }
    // w2 is destroyed before w, so w's pointer to it is cleared first.
    ~Program() { w.set_second_editor(nullptr); }

    // Writes the text into the folder, names it as the autostart file, then opens the window and
    // loads it through that autostart path.
    void open(const QString& name, const std::string& text)
    {
        QFile f(folder + name);
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), static_cast<qint64>(text.size()));
        f.close();
        store.save_setting("Auto Start Bas File", shell::byte_path(folder + name));
        w.open_window();
        w.autostartload();
    }

    struct Outcome {
        double seconds = 0;
        std::int64_t instructions = 0;
        double stop_latency_ms = 0;
    };
    // run.start returns only once Stop has ended the run, so end is the whole run; stop latency is
    // end minus the moment the timer fired, e.g. 400.7 ms against 400.0 ms gives 0.7 ms.
    Outcome run_for(int ms)
    {
        run.select_rate(shell::SimRate::ultimate);
        QElapsedTimer clock;
        qint64 stop_at = 0;
        QTimer::singleShot(ms, &window, [&] {
            stop_at = clock.nsecsElapsed();
            run.stop();
        });
        const std::int64_t before = m.instruction_count;
        clock.start();
        run.start();
        const qint64 end = clock.nsecsElapsed();
        return {end / 1e9, m.instruction_count - before, (end - stop_at) / 1e6};
    }
};

void BM_UltimateWithBasicWindow(benchmark::State& state)
{
    const bool open = state.range(0) != 0;
    Program p;
    p.open(QStringLiteral("endless.bas"), endless_program);
    p.join->commands().compile_assemble_load();
    p.w.editor()->toggle_breakpoint(8);
    p.w.editor()->toggle_breakpoint(9);
    // Closed after the breakpoints are set, so both arguments run with the same breakpoints.
    if (!open) p.w.close();
    Program::Outcome o;
    for (auto _ : state) o = p.run_for(run_ms);
    state.counters["instructions/s"] = o.instructions / o.seconds;
    state.counters["stop_ms"] = o.stop_latency_ms;
    state.counters["map_entries"] = p.window.basic_map().basic_map_count();
    // The count of break addresses the join holds, showing whether the breakpoints were armed in
    // each case.
    state.counters["armed"] = static_cast<double>(p.join->break_addresses().size());
}

void BM_LoadOfTheLongProgram(benchmark::State& state)
{
    Program p;
    const std::string text = bench::basic_program();
    p.open(QStringLiteral("long.bas"), text);
    double compile_s = 0, assemble_s = 0, f9_s = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        basic::CompilerState st;
        // Set up as basic_bench.cpp does, with the path as bytes and the folder reached from it.
        st.options.last_path = shell::byte_path(p.folder);
        st.options.folder = platform::reach(st.options.last_path, platform::LastPart::folder);
        std::string result;
        basic::compile_basic(st, "long.bas", text, result);
        compile_s = t.nsecsElapsed() / 1e9;
        t.restart();
        shell::AssemblyBasis basis =
            shell::assembly_basis(p.store, p.folder, QStringLiteral("long"), false, false);
        // The assembler reaches the folder the compiler reached.
        basis.reached = st.options.folder;
        const int errors = shell::assemble_generated_source(basis).errors;
        assemble_s = t.nsecsElapsed() / 1e9;
        // Checked only after both steps are timed.
        if (result.empty() || errors != 0) state.SkipWithError("the program does not build");
        t.restart();
        // F9 is timed as a whole against the separate steps: compile 0.2 s and assemble 0.3 s with
        // F9 at 0.6 s gives f9_of_sum 1.2.
        p.join->commands().compile_assemble_load();
        f9_s = t.nsecsElapsed() / 1e9;
    }
    state.counters["compile_s"] = compile_s;
    state.counters["assemble_s"] = assemble_s;
    state.counters["f9_s"] = f9_s;
    state.counters["f9_of_sum"] = f9_s / (compile_s + assemble_s);
    // Size of the program the F9 load put in the window.
    state.counters["loaded_bytes"] = p.window.program().program_size;
}

}   // namespace

// Argument: the BASIC window open (1) or closed (0).
BENCHMARK(BM_UltimateWithBasicWindow)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOfTheLongProgram)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    return bench::run_offscreen(argc, argv);
}
