// Opens the 10,000-line BASIC benchmark program in the BASIC compiler window through
// File > Open, as a user does, and types into it; prints the open time (target: under
// 0.5 s) and the time of one typed character. Runs offscreen.
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basicedit_command_ids.h"
#include "bench/basic_program.h"
#include "bench/time_reporter.h"
#include "platform/source_editor_widget.h"
#include "shell/run/pacer.h"
#include "tests/editor/null_editor_shell.h"
#include "tests/support/test_context.h"
#include "platform/free_memory.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

struct Rig {
    TestContext<shell::QtPacer> t;
    QString path = t.dir.path() + QStringLiteral("/big.bas");
    NullEditorShell shell;
    std::unique_ptr<basicedit::BasicCompilerWindow> w;
};
Rig* g_rig = nullptr;

// Text with CR LF line ends, as the editor writes it.
QByteArray program_file()
{
    QByteArray out;
    for (char c : bench::basic_program()) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void prepare()
{
    QFile f(g_rig->path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(g_rig->path));
        std::exit(1);
    }
    f.write(program_file());
    f.close();
    g_rig->t.store.save_setting("Auto Start Bas", "0");
    g_rig->t.store.save_setting_long("Basic Compiler Auto Save", 0);
    g_rig->w = std::make_unique<basicedit::BasicCompilerWindow>(g_rig->t.ctx, g_rig->t.windows,
                                                                g_rig->shell);
    g_rig->w->open_window();
    QApplication::processEvents();
}

// File > Open of the program, then the window drawn with its colours.
void BM_OpenSource(benchmark::State& state)
{
    basicedit::BasicCompilerWindow& w = *g_rig->w;
    for (auto _ : state) {
        g_rig->t.dialogs.script_messages({platform::Answer::no});   // typed-in edits dropped
        g_rig->t.dialogs.script_files({{g_rig->path, 1}});
        w.action(basicedit::cmd::menuopen)->trigger();
        w.editor()->repaint();
        QApplication::processEvents();
    }
    state.counters["lines"] = double(w.editor()->lines());
}
BENCHMARK(BM_OpenSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One character typed in the middle of the program, drawn.
void BM_TypeCharacter(benchmark::State& state)
{
    platform::SourceEditor& e = *g_rig->w->editor();
    e.setFocus();
    e.goto_line(5000);
    for (auto _ : state) {
        QTest::keyClick(&e, Qt::Key_X);
        e.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Rig rig;
    g_rig = &rig;
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    std::printf(
        "\n%d-line BASIC source opened in the BASIC compiler window in %.1f ms "
        "(target under 500 ms); one typed character %.2f ms\n",
        bench::basic_program_lines,
        reporter.seconds_of("BM_OpenSource/iterations:10/real_time") * 1e3,
        reporter.seconds_of("BM_TypeCharacter/iterations:300/real_time") * 1e3);
    rig.w.reset();
    return 0;
}
