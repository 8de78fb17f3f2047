// A theme change with every tool window open, offscreen: the repaint of all of them
// until the events it posted are handled (target: under 100 ms), and that no
// window is made again for it.
#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "asmedit/assembler_editor_join.h"
#include "asmedit/interactive_editor_join.h"
#include "basicedit/basic_editor_join.h"
#include "bench/program_rig.h"
#include "debug/debug_tools_join.h"
#include "disasm/disassembler_join.h"
#include "look/theme_state.h"
#include "shell/command_ids.h"
#include "shell/windows/window_registry.h"
#include "views/modules_join.h"
#include "views/views_join.h"
#include "platform/free_memory.h"

namespace {

// Installs every tool window's join, opens each window through its menu action, and records the
// visible top-level widgets so the benchmark can later tell whether a theme switch replaced any of
// them.
struct Program : bench::DesktopParts<> {
    // QPointer so that a widget destroyed during a switch reads as null instead of dangling.
    std::vector<QPointer<QWidget>> open;

    Program()
    {
        store.save_setting_long("Tips", 1);
        views::install_modules(ctx, run, windows, window);
        asmedit::install(ctx, run, windows, window);
        basicedit::install(ctx, run, windows, window);
        debug::install(ctx, run, windows, &window);
        disasm::install(ctx, windows, window);
        asmedit::install_interactive_editor(ctx, windows, window, wheel);
        views::install(ctx, run, windows, &window, &wheel);
        window.load();
        window.show();
        // A menu item without an action is skipped, so the list afterwards holds only windows that
        // actually appeared.
        for (const char* item :
             {shell::cmd::menueditor, shell::cmd::menueditor2, shell::cmd::menueditor3,
              shell::cmd::menuperipheral, shell::cmd::menuassembler, shell::cmd::menudisassembler,
              shell::cmd::menuieee754, shell::cmd::menulogviewer, shell::cmd::menuinteractive,
              shell::cmd::menuio, shell::cmd::menuexternal, shell::cmd::menuwatch,
              shell::cmd::menucompiler})
            if (QAction* a = window.action(QString::fromLatin1(item))) a->trigger();
        // Handles the events the triggers posted, so windows shown through them are visible before
        // the list is taken.
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) open.emplace_back(w);
    }
    void switch_to(const char* name)
    {
        // The name is saved first because the theme is read back from the store; settheme_all then
        // repaints, and processing the events keeps their handling inside the timed span.
        store.save_setting("Color Theme", name);
        ctx.theme = look::load_color_theme(store);
        windows.settheme_all(&window);
        QApplication::processEvents();
    }
};

void BM_ThemeSwitchEveryWindowOpen(benchmark::State& state)
{
    Program p;
    const char* names[] = {"Night Vision", "Original Dark", "Original Lite", "Copper"};
    int k = 0;
    double slowest_ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // k++ % 4 cycles the four names, so each switch differs from the one before; over 20
        // iterations each theme comes five times.
        p.switch_to(names[k++ % 4]);
        // Keeps the single worst switch beside the mean that the library reports.
        slowest_ms = std::max(slowest_ms, t.nsecsElapsed() / 1e6);
    }
    // A window made again would leave its old one destroyed or hidden.
    int gone = 0;
    // A window counts as lost when it was destroyed or is hidden.
    for (const QPointer<QWidget>& w : p.open) gone += w.isNull() || !w->isVisible();
    state.counters["windows_open"] = static_cast<double>(p.open.size());
    state.counters["windows_lost"] = gone;
    state.counters["slowest_ms"] = slowest_ms;
}
BENCHMARK(BM_ThemeSwitchEveryWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    return bench::run_offscreen(argc, argv);
}
