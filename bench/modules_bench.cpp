// The cost of the external modules: instructions per second at Ultimate with no module
// and with one in-process module whose objectrefresh does nothing, and the round trip
// of one getmem over the session bus (run under dbus-run-session for a private bus).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/machine.h"
#include "bench/program_rig.h"
#include "platform/settings_store.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "views/dbus_server.h"
#include "views/module_slots.h"
#include "views/server.h"
#include "platform/free_memory.h"

namespace {

// A module that answers every call and does nothing.
int32_t noop_get_id(corvantis_module*, const char*)
{
    return 0;
}
int32_t noop_invoke(corvantis_module*, int32_t, int32_t*, int32_t)
{
    return CORVANTIS_OK;
}
void noop_release(corvantis_module*) {}
const corvantis_module_calls noop_calls = {CORVANTIS_MODULE_ABI, sizeof(corvantis_module_calls),
                                           noop_get_id, noop_invoke, noop_release};
corvantis_module noop_object{&noop_calls};

struct Program : bench::ProgramParts<> {
    shell::RunControl run{ctx};
    views::Server server{ctx, run};
    views::ModuleSlots modules{
        store, dialogs,
        [](const QString&) {
            return views::ModuleMade{views::ModuleObject::adopt(&noop_object), {}};
        },
        [this] { return run.state.sim_running; }};

    explicit Program(bool with_module)
    {
        // loop: INC A / LD B,A / ADD HL,BC / JR loop
        const std::uint8_t program[] = {0x3C, 0x47, 0x09, 0x18, 0xFB};
        std::copy(std::begin(program), std::end(program), m.memory.begin());
        store.save_setting("External Module 1", with_module ? "Bench.Noop" : "OFF");
        for (int slot = 2; slot <= 5; ++slot)
            store.save_setting("External Module " + std::to_string(slot), "OFF");
        modules.kreirajobjekte();
        ctx.services.steps.modules = &modules;
        ctx.services.ports.modules = &modules;
        ctx.services.modules_init = [this] { modules.objectinit_all(); };
        run.routes_changed();
    }

    double ips(int ms)
    {
        run.select_rate(shell::SimRate::ultimate);
        QTimer::singleShot(ms, [this] { run.stop(); });
        QElapsedTimer clock;
        clock.start();
        run.start();
        return static_cast<double>(m.instruction_count) / (clock.nsecsElapsed() / 1e9);
    }
};

// Calls getmem from a thread with a bus connection of its own, while the program's
// thread serves them from its message loop.
class Client : public QThread {
public:
    int calls = 0;
    double mean_us = 0;
    bool ok = true;

protected:
    void run() override
    {
        QDBusConnection c = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                          QStringLiteral("bench-client"));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(views::DbusServer::service_name),
            QLatin1String(views::DbusServer::object_path),
            QStringLiteral("org.z80corvantis.server"), QStringLiteral("getmem"));
        call << 4660;
        c.call(call);   // the first call also asks the bus for the caller's user
        QElapsedTimer clock;
        clock.start();
        for (calls = 0; calls < 2000; ++calls)
            if (c.call(call).type() != QDBusMessage::ReplyMessage) {
                ok = false;
                break;
            }
        mean_us = clock.nsecsElapsed() / 1e3 / std::max(calls, 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
    }
};

}   // namespace

int main(int argc, char* argv[])
{
    platform::keep_freed_memory();   // as the program does
    QCoreApplication app(argc, argv);
    constexpr int ms = 600;
    double none = 0, one = 0;
    for (int round = 0; round < 5;
         ++round) {   // in turns, the best of five each: the machine is shared
        none = std::max(none, Program(false).ips(ms));
        one = std::max(one, Program(true).ips(ms));
    }
    std::printf("Ultimate, no module:                %12.0f instructions/s\n", none);
    std::printf("Ultimate, one no-op module:         %12.0f instructions/s (%.0f%%)\n", one,
                100.0 * one / none);

    if (!QDBusConnection::sessionBus().isConnected()) {
        std::printf("getmem round trip: no session bus (run under dbus-run-session)\n");
        return 0;
    }
    Program p(false);
    views::DbusServer bus(p.server);
    if (!bus.set_enabled(true)) {
        std::printf("getmem round trip: the server's bus name is taken\n");
        return 0;
    }
    Client client;
    QObject::connect(&client, &QThread::finished, &app, &QCoreApplication::quit);
    client.start();
    app.exec();
    if (client.ok)
        std::printf("D-Bus getmem round trip:            %12.1f us (mean of %d)\n", client.mean_us,
                    client.calls);
    else std::printf("D-Bus getmem round trip: a call failed\n");
    return 0;
}
