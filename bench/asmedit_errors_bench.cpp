// The memory an assembly with many errors costs. The source is 16 MB of one instruction
// a line, 16,777,171 bytes in 883,009 lines of "        LD A,1 ;x", of which every line
// past the first 32,768 runs past FFFFh and has an error. It is assembled by the library, then opened in the assembler editor
// window and assembled there (F7) three times. Printed: the growth of the process's
// peak (VmHWM) over what it held before the first assembly (target: at most 12 times
// the source, and no F7 above the first), what it holds while the window shows the
// assembly, what it holds once the window has closed, and the same for a window closed
// while its F7 runs, each in MB and as a multiple of the source; and the time of each.
// What the process holds is its resident size as the program runs: no free memory is
// given back for the measure that the program would not give back itself.
#include "asm/assembler.h"
#include "asmedit/asmedit_command_ids.h"
#include "asmedit/assembler_editor_window.h"
#include "editor/editor_command_ids.h"
#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "tests/editor/null_editor_shell.h"
#include "tests/support/assemble_in_folder.h"
#include "tests/support/test_context.h"
#include "platform/free_memory.h"

#include <QAction>
#include <QClipboard>
#include <QTest>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in KB.
long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// What the process holds now.
double held_mb()
{
    return static_cast<double>(status_kb("VmRSS:")) / 1024.0;
}

// The peak is counted from here on.
void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_mb()
{
    return static_cast<double>(status_kb("VmHWM:")) / 1024.0;
}

// 883,009 lines of 19 bytes: 16,777,171 bytes, which the editor's save with an empty
// marks line (45 bytes more) keeps within 16 MB however the bound is counted, so that
// the row runs on every version of the program alike.
std::string error_dense_source()
{
    const std::string line = "        LD A,1 ;x\r\n";
    std::string s;
    s.reserve(16u << 20);
    for (int i = 0; i < 883009; ++i) s += line;
    return s;
}

void print_row(const char* what, double mb, double source_mb)
{
    std::printf("  %-40s %8.1f MB  %5.1f x the source\n", what, mb, mb / source_mb);
}

}   // namespace

int main(int argc, char* argv[])
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestContext<> rig;
    const QString folder = rig.dir.path() + QStringLiteral("/");
    const std::string source = error_dense_source();
    const double source_mb = static_cast<double>(source.size()) / (1024.0 * 1024.0);
    for (const char* name : {"lib.asm", "big.asm"}) {
        QFile f(folder + QString::fromLatin1(name));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        f.write(source.data(), static_cast<qint64>(source.size()));
    }
    std::printf("source: %zu bytes (%.1f MB)\n", source.size(), source_mb);

    {
        const double before = held_mb();
        reset_peak();
        QElapsedTimer t;
        t.start();
        int mode = assembler::quiet_mode;
        assembler::Assembly a;
        corvantis_test::assemble_in_folder(folder.toStdString(), "lib.asm", mode, {}, {}, a);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        std::printf("library: %d errors, %.0f ms\n", mode, ms);
        print_row("peak growth", peak_mb() - before, source_mb);
    }

    rig.options.last_path = folder;
    rig.store.save_setting("Auto Start Asm", "0");
    NullEditorShell shell_link;
    asmedit::AssemblerEditorWindow w(rig.ctx, rig.windows, shell_link);
    w.resize(900, 700);
    w.open_window();
    QCoreApplication::processEvents();
    QElapsedTimer opening;
    opening.start();
    rig.dialogs.script_files({{folder + QStringLiteral("big.asm"), 1}});
    w.action(asmedit::cmd::menuopen)->trigger();
    QCoreApplication::processEvents();
    w.source_pane()->repaint();
    std::printf("open in the window: %.0f ms\n", static_cast<double>(opening.nsecsElapsed()) / 1e6);

    // Every figure is over the level before the window's first assembly.
    const double before = held_mb();
    QElapsedTimer t;
    const auto assemble = [&](const char* name) {
        reset_peak();
        t.restart();
        w.action(asmedit::cmd::menuassemble)->trigger();   // the error box answers OK
        QCoreApplication::processEvents();
        w.repaint();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        const QStringList boxes = rig.dialogs.messages();
        std::printf("%s: %.0f ms, %s\n", name, ms,
                    boxes.isEmpty() ? "no box" : qPrintable(boxes.back().section('\n', 1, 1)));
        print_row("peak growth", peak_mb() - before, source_mb);
    };
    for (const char* name : {"window (F7)", "window (F7 again)", "window (F7 a third time)"}) {
        // What is held as the assembly begins, its source saved: the last listing gone.
        double begun = 0;
        rig.pacer.then([&w] { return w.progress_frame()->isVisible(); },
                       [&begun] { begun = held_mb(); });
        assemble(name);
        print_row("held as it began", begun - before, source_mb);
        print_row("held while the window shows it", held_mb() - before, source_mb);
    }
    // The whole listing copied from its pane, as Ctrl+A and Ctrl+C do there.
    t.restart();
    QTest::keyClick(w.listing_pane(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.listing_pane(), Qt::Key_C, Qt::ControlModifier);
    std::printf("copy of the whole listing: %.0f ms, %lld bytes\n",
                static_cast<double>(t.nsecsElapsed()) / 1e6,
                static_cast<long long>(QApplication::clipboard()->text().size()));
    print_row("held with the copy", held_mb() - before, source_mb);
    QApplication::clipboard()->clear();
    // A save of the window's own file past 16 MB (its marks line): compared with what
    // the window wrote, it asks nothing.
    w.source_pane()->set_caret_position(0);
    w.source_pane()->insert_text(QStringLiteral(";"));
    const int boxes_before = static_cast<int>(rig.dialogs.messages().size());
    t.restart();
    w.action(editor::cmd::menusave)->trigger();
    std::printf("save of the edited text: %.0f ms, %s\n",
                static_cast<double>(t.nsecsElapsed()) / 1e6,
                rig.dialogs.messages().size() == boxes_before ? "no question" : "a question");
    w.close();
    QCoreApplication::processEvents();
    print_row("held after the window closed", held_mb() - before, source_mb);

    // The window closed while its F7 runs, at its first yield.
    w.open_window();
    QCoreApplication::processEvents();
    if (w.source_pane()->is_empty()) {
        rig.dialogs.script_files({{folder + QStringLiteral("big.asm"), 1}});
        w.action(asmedit::cmd::menuopen)->trigger();
    }
    rig.pacer.then([&w] { return w.progress_frame()->isVisible(); }, [&w] { w.close(); });
    assemble("window closed during F7");
    print_row("held after it", held_mb() - before, source_mb);
    std::printf("(target: peak growth at most 12 x the source)\n");
    return 0;
}
