// How late a Stop ends a run at Ultimate while the program talks to the devices
// window: OUT to the output terminal, IN and OUT at the LED devices, each every few
// instructions. The real run loop and the devices window, offscreen; a Stop due at a
// set time (a timer, as a key press waits in the same queue) and the run's end
// measured against that time; offscreen, or on the X server of DISPLAY with
// QT_QPA_PLATFORM=xcb. Prints the rate and the delays of each program beside
// those of a loop without port instructions, the baseline.
#include "bench/program_rig.h"
#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/command_ids.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "views/views_join.h"
#include "platform/free_memory.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct ProgramCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Ports: LED device 1 OUT on 01H, LED device 2 IN on 02H, the output terminal on 03H.
const ProgramCase programs[] = {
    // loop: INC A / LD B,A / ADD HL,BC / JR loop
    {"baseline, no port instruction", {0x3C, 0x47, 0x09, 0x18, 0xFB}},
    // loop: LD A,'A' / OUT (03H),A / JR loop
    {"terminal OUT every 2nd instruction", {0x3E, 0x41, 0xD3, 0x03, 0x18, 0xFA}},
    // loop: IN A,(02H) / INC A / OUT (01H),A / JR loop
    {"LED IN and OUT every 4 instructions", {0xDB, 0x02, 0x3C, 0xD3, 0x01, 0x18, 0xF9}},
    // loop: LD B,20 / wait: DJNZ wait / IN A,(02H) / OUT (01H),A / LD A,'*' / OUT (03H),A /
    // JR loop
    {"all three after a 20-step wait",
     {0x06, 0x14, 0x10, 0xFE, 0xDB, 0x02, 0xD3, 0x01, 0x3E, 0x2A, 0xD3, 0x03, 0x18, 0xF2}},
};

struct Program : bench::DesktopParts<> {
    Program()
    {
        store.save_setting_long("Tips", 1);
        store.save_setting("Prompt Before IN", "OFF");   // the IN device answers
        const char* on = "ON";
        store.save_setting("Device 1", on);
        store.save_setting("Device 1 Port Number", "1");
        store.save_setting("Device 2", on);
        store.save_setting("Device 2 Input", "ON");
        store.save_setting("Device 2 Port Number", "2");
        store.save_setting("Device 5", on);
        store.save_setting("Device 5 Port Number", "3");
        pacer.before_events = [this] { window.paint_if_dirty(); };
        views::install(ctx, run, windows, &window, &wheel);
        window.load();
        window.show();
        window.action(shell::cmd::menuperipheral)->trigger();
        QCoreApplication::processEvents();
    }

    struct Outcome {
        double ips = 0;
        double late_ms = 0;
    };
    // A run at Ultimate with a Stop due after `ms`.
    Outcome run_for(const std::vector<std::uint8_t>& bytes, int ms)
    {
        std::copy(bytes.begin(), bytes.end(), m.memory.begin());
        m.reg_pc = 0;
        run.select_rate(shell::SimRate::ultimate);
        QElapsedTimer clock;
        QTimer::singleShot(ms, &window, [this] { run.stop(); });
        clock.start();
        run.start();
        const qint64 end = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        // Start counts from 0.
        return {static_cast<double>(m.instruction_count) / (end / 1e9),
                (end - ms * 1'000'000LL) / 1e6};
    }
};

struct Figures {
    double ips = 0;
    std::vector<double> late;
    double median()
    {
        std::sort(late.begin(), late.end());
        return late[late.size() / 2];
    }
    double worst() { return *std::max_element(late.begin(), late.end()); }
};

}   // namespace

int main(int argc, char* argv[])
{
    platform::keep_freed_memory();   // as the program does
    // Offscreen unless a platform is named (QT_QPA_PLATFORM=xcb under an X server).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int rounds = 12;
    std::printf("Stop due during a run at Ultimate: how late the run ended (target under 50 ms)\n");
    // The programs in turns, as the machine is shared.
    Program program;
    std::vector<Figures> figures(std::size(programs));
    for (int round = 0; round < rounds; ++round) {
        const int ms = 150 + 37 * round % 200;
        for (std::size_t i = 0; i < std::size(programs); ++i) {
            const Program::Outcome o = program.run_for(programs[i].bytes, ms);
            figures[i].ips = std::max(figures[i].ips, o.ips);
            figures[i].late.push_back(o.late_ms);
        }
    }
    for (std::size_t i = 0; i < std::size(programs); ++i)
        std::printf("%-38s %12.0f instructions/s, late %6.1f ms median, %6.1f ms worst of %d\n",
                    programs[i].name, figures[i].ips, figures[i].median(), figures[i].worst(),
                    rounds);
    return 0;
}
