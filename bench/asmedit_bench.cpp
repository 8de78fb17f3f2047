// Opens a generated 100,000-line source in the assembler editor window and
// assembles it from there, beside the assembler library's own time for the same
// source. Runs offscreen; prints the three times and the ratio.
#include "asm/assembler.h"
#include "asm/pattern_table.h"
#include "asmedit/assembler_editor_shell.h"
#include "asmedit/assembler_editor_window.h"
#include "core/machine.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/run/pacer.h"
#include "tests/asm/random_lines.h"
#include "tests/support/scripted_dialog_service.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

struct NoShell : asmedit::AsmEditorShell {
    bool sim_running() const override { return false; }
    shell::SimRate sim_rate() const override { return shell::SimRate::fast; }
    void start() override {}
    void stop() override {}
    void step() override {}
    void select_rate(shell::SimRate) override {}
    void disable_main_menus() override {}
    void enable_main_menus() override {}
    void clear_memory() override {}
    void load_program_file(const QString&) override {}
    bool program_loading() const override { return false; }
    bool info_popup_open() const override { return false; }
};

// Labels, comments and random documented instructions, one instruction in four
// lines so that the code stays within 64 KB; CR LF line ends as the editor writes.
QByteArray generate_source()
{
    std::vector<const assembler::PatternEntry*> documented;
    for (const assembler::PatternEntry& e : assembler::pattern_table())
        if (e.documented) documented.push_back(&e);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> any(0, documented.size() - 1);
    std::string s;
    for (int i = 0; i < 100000; ++i) {
        switch (i % 4) {
        case 0: s += "L" + std::to_string(i) + ":\r\n"; break;
        case 1:
            s += "\t" + asm_test::random_line(*documented[any(rng)], rng) + "\t; step "
                 + std::to_string(i) + "\r\n";
            break;
        case 2: s += "; comment line " + std::to_string(i) + "\r\n"; break;
        default: s += "\r\n"; break;
        }
    }
    return QByteArray::fromStdString(s);
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    {
        QFile f(folder + QStringLiteral("big.asm"));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        f.write(generate_source());
    }

    platform::SettingsStore store(folder + QStringLiteral("settings.ini"));
    store.save_setting("Auto Start Asm", "0");
    const assembler::AssembleOptions options;
    int library_errors = 0;
    auto library_run = [&] {
        QElapsedTimer lt;
        lt.start();
        int mode = 0;
        assembler::Assembly result;
        assembler::assemble_file(folder.toStdString(), "lib.asm", mode, options, {}, result);
        library_errors = mode;
        return lt.nsecsElapsed() / 1e6;
    };
    QFile::copy(folder + QStringLiteral("big.asm"), folder + QStringLiteral("lib.asm"));

    core::Machine m;
    shell::Options opts;
    opts.last_path = folder;
    platform::ScriptedDialogService dialogs;
    shell::QtPacer pacer;
    shell::AppContext ctx{m, opts, store, dialogs, pacer, folder};
    NoShell shell_link;
    asmedit::AssemblerEditorWindow w(ctx, shell_link);
    w.resize(900, 700);
    w.load();
    QCoreApplication::processEvents();

    // Best of three for each, as the machine is shared.
    QElapsedTimer t;
    double open_ms = 1e9;
    for (int run = 0; run < 3; ++run) {
        dialogs.script_files({{folder + QStringLiteral("big.asm"), 1}});
        t.start();
        w.action(QStringLiteral("menuopen"))->trigger();
        QCoreApplication::processEvents();
        w.source_pane()->repaint();
        open_ms = std::min(open_ms, t.nsecsElapsed() / 1e6);
    }
    const int lines = w.source_pane()->lines();

    bool progress_seen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { progress_seen = progress_seen || w.progress_frame()->isVisible(); });
    probe.start(5);
    // The machine is shared: the two are timed in turns and the best of each kept.
    double window_ms = 1e9, library_ms = 1e9;
    for (int run = 0; run < 5; ++run) {
        library_ms = std::min(library_ms, library_run());
        t.restart();
        w.action(QStringLiteral("menuassemble"))->trigger();
        window_ms = std::min(window_ms, t.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    probe.stop();

    std::printf("source: %d lines, %d errors\n", lines, library_errors);
    std::printf("open in the window:            %8.1f ms (target under 1000 ms, best of 3)\n",
                open_ms);
    std::printf("assembler library alone:       %8.1f ms (best of 5)\n", library_ms);
    std::printf(
        "assemble from the window:      %8.1f ms, %.2f x the library (target 1.5, best of 5)\n",
        window_ms, window_ms / library_ms);
    std::printf("progress frame shown:          %s\n", progress_seen ? "yes" : "no");
    return 0;
}
