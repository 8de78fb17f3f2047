// The start after the splash, offscreen: the main window built and loaded with its
// three-line shortcuts panel, auto start reopening four windows (two memory
// editors, the devices window and the assembler with its source) and reloading the
// last program, until the window has handled its pending events. The settings are
// those a start before has left. Target: usable within 0.3 s.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <memory>

#include "asmedit/assembler_editor_join.h"
#include "bench/program_rig.h"
#include "bench/time_reporter.h"
#include "services/autostart/auto_start_join.h"
#include "services/developer/developer_panel_join.h"
#include "services/shortcuts/shortcut_commands.h"
#include "services/shortcuts/shortcut_panel_join.h"
#include "shell/files/file_access.h"
#include "views/views_join.h"
#include "platform/free_memory.h"

namespace {

constexpr double target_seconds = 0.3;

// The settings and files of a user who left four windows and a program open.
struct Remembered : bench::ProgramParts<> {
    Remembered()
    {
        store.save_setting_long("Tips", 1);
        for (const char* option : {"Auto Start Program", "Auto Start Program 2",
                                   "Auto Start Devices", "Auto Start Assembler"})
            store.save_setting(option, "1");
        store.save_setting("Auto Start Hex File", shell::byte_path(write("prog.obj", program())));
        store.save_setting("Auto Start Asm File", shell::byte_path(write("prog.asm", source())));
        store.save_setting_long("Shortcut Frame Lines", 3);
        for (int line = 0; line < 3; ++line)
            for (int slot = 0; slot < 6; ++slot)
                store.save_setting_long(services::slot_setting_name(line, slot),
                                        1 + line * 6 + slot);
    }
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return path;
    }
    static QByteArray program() { return QByteArray(4096, '\0').append('\x76'); }
    static QByteArray source()
    {
        QByteArray text;
        for (int i = 0; i < 500; ++i) text += "\tLD A,(IX+05H)\t; a line\r\n";
        return text + "\tHALT\r\n";
    }
};

// The program's window parts as main() joins them.
struct Started {
    shell::WindowRegistry windows;
    shell::RunControl run;
    shell::WheelHook wheel;
    shell::MainWindow window;

    explicit Started(Remembered& r)
        : windows(r.ctx.window_open), run(r.ctx), wheel(r.store), window(r.ctx, run, windows, wheel)
    {
        views::install(r.ctx, run, windows, &window, &wheel);
        asmedit::install(r.ctx, run, windows, window);
        services::install_shortcuts_panel(r.ctx, window);
        services::install_auto_start(r.ctx, window);
        services::install_developer_panel(r.ctx, window);
        r.pacer.before_events = [this] { window.paint_if_dirty(); };
        window.load();
        QApplication::processEvents();
    }
};

// `first`: the very first start, which writes every setting's default as it reads it.
void start(benchmark::State& state, bool first)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto remembered = std::make_unique<Remembered>();
        if (!first) std::make_unique<Started>(*remembered).reset();
        state.ResumeTiming();
        auto started = std::make_unique<Started>(*remembered);
        state.PauseTiming();
        int open = 0;
        for (shell::Form f : {shell::Form::memory_editor, shell::Form::memory_editor_2,
                              shell::Form::devices, shell::Form::assembler_editor})
            open += remembered->ctx.window_open[f];
        if (open != 4 || remembered->m.memory[4096] != 0x76)
            state.SkipWithError("the windows or the program did not come back");
        started.reset();
        remembered.reset();
        state.ResumeTiming();
    }
}

void BM_StartReopeningFourWindowsAndAProgram(benchmark::State& state)
{
    start(state, false);
}
void BM_FirstStartEver(benchmark::State& state)
{
    start(state, true);
}
BENCHMARK(BM_StartReopeningFourWindowsAndAProgram)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstStartEver)->Unit(benchmark::kMillisecond)->Iterations(5);

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TimeReporter reporter;
    reporter.run(argc, argv, [] {});
    const double s = reporter.seconds_of("BM_StartReopeningFourWindowsAndAProgram/iterations:10");
    const double first = reporter.seconds_of("BM_FirstStartEver/iterations:5");
    std::printf(
        "Start after the splash with four windows and a program: %.0f ms (target %.0f ms)"
        "\nThe same as the very first start, every setting created: %.0f ms\n",
        s * 1000, target_seconds * 1000, first * 1000);
    benchmark::Shutdown();
    return 0;
}
