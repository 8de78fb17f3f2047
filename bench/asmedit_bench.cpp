// Opens a generated 100,000-line source in the assembler editor window and
// assembles it from there, beside the assembler library's own time for the same
// source; then runs a loop at Ultimate in the real run loop, devices joined, with
// the editor open and its code tracking on, beside the same with the editor
// closed. Runs offscreen; prints the times, the rates and their ratios.
#include "asm/assembler.h"
#include "asmedit/asmedit_command_ids.h"
#include "asm/pattern_table.h"
#include "editor/editor_shell.h"
#include "asmedit/assembler_editor_join.h"
#include "asmedit/assembler_editor_window.h"
#include "bench/program_rig.h"
#include "core/machine.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/files/generated_source.h"
#include "shell/run/pacer.h"
#include "tests/asm/random_lines.h"
#include "tests/editor/null_editor_shell.h"
#include "tests/support/test_context.h"
#include "views/views_join.h"
#include "tests/support/assemble_in_folder.h"
#include "platform/free_memory.h"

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

// The program with the devices and the assembler editor joined, a loop assembled and
// loaded from the editor.
struct TrackedLoop : bench::DesktopParts<> {
    TrackedLoop()
    {
        store.save_setting_long("Tips", 1);
        store.save_setting("Auto Start Asm", "0");
        options.last_path = dir.path() + QStringLiteral("/");
        pacer.before_events = [this] { window.paint_if_dirty(); };
        views::install(ctx, run, windows, &window, &wheel);
        asmedit::install(ctx, run, windows, window);
        window.load();
        window.show();
        QFile f(dir.filePath(QStringLiteral("loop.asm")));
        f.open(QIODevice::WriteOnly);
        f.write("\tORG 0\r\nLOOP:\tINC A\r\n\tLD B,A\r\n\tADD HL,BC\r\n\tJR LOOP\r\n");
        f.close();
        const QWidgetList before = QApplication::topLevelWidgets();
        window.action(shell::cmd::menuassembler)->trigger();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* e = qobject_cast<asmedit::AssemblerEditorWindow*>(w);
            if (e && !before.contains(w)) m_editor = e;
        }
        editor()->resize(900, 700);
        dialogs.script_files({{f.fileName(), 1}});
        editor()->action(asmedit::cmd::menuopen)->trigger();
        editor()->action(asmedit::cmd::menuassembleload)->trigger();
        QCoreApplication::processEvents();
    }
    asmedit::AssemblerEditorWindow* editor() const { return m_editor; }
    // Instructions per second of a run of `ms`, ended by Stop, from the count the
    // stop report reads.
    double rate(int ms)
    {
        run.select_rate(shell::SimRate::ultimate);
        QTimer::singleShot(ms, &window, [this] { run.stop(); });
        QElapsedTimer clock;
        clock.start();
        run.start();
        return static_cast<double>(m.instruction_count) / (clock.nsecsElapsed() / 1e9);
    }

private:
    asmedit::AssemblerEditorWindow* m_editor = nullptr;
};

}   // namespace

int main(int argc, char* argv[])
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestContext<shell::QtPacer> rig;
    const QString folder = rig.dir.path() + QStringLiteral("/");
    {
        QFile f(folder + QStringLiteral("big.asm"));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        f.write(generate_source());
    }

    rig.store.save_setting("Auto Start Asm", "0");
    // The library with the options the window assembles with (code tracking on, the
    // default, so with its address tables), and with the library's own defaults.
    const assembler::AssembleOptions window_options =
        shell::assemble_options(rig.store, false, true);
    const assembler::AssembleOptions plain_options;
    int library_errors = 0;
    auto library_run = [&](const assembler::AssembleOptions& options) {
        QElapsedTimer lt;
        lt.start();
        int mode = 0;
        assembler::Assembly result;
        corvantis_test::assemble_in_folder(folder.toStdString(), "lib.asm", mode, options, {},
                                           result);
        library_errors = mode;
        return lt.nsecsElapsed() / 1e6;
    };
    QFile::copy(folder + QStringLiteral("big.asm"), folder + QStringLiteral("lib.asm"));

    rig.options.last_path = folder;
    NullEditorShell shell_link;
    asmedit::AssemblerEditorWindow w(rig.ctx, rig.windows, shell_link);
    w.resize(900, 700);
    w.open_window();
    QCoreApplication::processEvents();

    // Best of three for each, as the machine is shared.
    QElapsedTimer t;
    double open_ms = 1e9;
    for (int run = 0; run < 3; ++run) {
        rig.dialogs.script_files({{folder + QStringLiteral("big.asm"), 1}});
        t.start();
        w.action(asmedit::cmd::menuopen)->trigger();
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
    double window_ms = 1e9, library_ms = 1e9, plain_ms = 1e9;
    for (int run = 0; run < 5; ++run) {
        library_ms = std::min(library_ms, library_run(window_options));
        plain_ms = std::min(plain_ms, library_run(plain_options));
        t.restart();
        w.action(asmedit::cmd::menuassemble)->trigger();
        window_ms = std::min(window_ms, t.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    probe.stop();

    std::printf("source: %d lines, %d errors\n", lines, library_errors);
    std::printf("open in the window:            %8.1f ms (target under 1000 ms, best of 3)\n",
                open_ms);
    std::printf("library, the window's options: %8.1f ms (best of 5)\n", library_ms);
    std::printf("library, no tracking tables:   %8.1f ms (best of 5)\n", plain_ms);
    std::printf(
        "assemble from the window:      %8.1f ms, %.2f x the library with the same options "
        "(target 1.5), %.2f x without tables (best of 5)\n",
        window_ms, window_ms / library_ms, window_ms / plain_ms);
    std::printf("progress frame shown:          %s\n", progress_seen ? "yes" : "no");

    // The machine is shared: open and closed are timed in turns, the best of each kept.
    TrackedLoop loop;
    double open_rate = 0, closed_rate = 0;
    for (int run = 0; run < 3; ++run) {
        loop.window.action(shell::cmd::menuassembler)->trigger();   // opened as a user does
        QCoreApplication::processEvents();
        open_rate = std::max(open_rate, loop.rate(1000));
        loop.editor()->close();
        QCoreApplication::processEvents();
        closed_rate = std::max(closed_rate, loop.rate(1000));
    }
    std::printf("Ultimate, assembler editor closed: %12.0f instructions/s (best of 3)\n",
                closed_rate);
    std::printf(
        "Ultimate, editor open, tracking:   %12.0f instructions/s, %.2f of closed "
        "(target 0.5)\n",
        open_rate, open_rate / closed_rate);
    return 0;
}
