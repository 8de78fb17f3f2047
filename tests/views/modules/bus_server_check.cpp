// Runs under its own session bus (dbus-run-session): a real outside client, gdbus,
// calls the server of a running program and must get what the in-process calls give.
#include "module_fixture.h"

#include "views/dbus_server.h"
#include "views/modules_window.h"

#include <QCheckBox>

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

namespace {

struct BusServer : ModuleFixture {
    // The D-Bus front end over the fixture's in-process server, whose direct calls give the
    // expected answers.
    views::DbusServer bus{server};
    QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));

    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Without a session bus or gdbus, nothing in these tests can run, so SetUp stops the test
        // at once.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run this test under dbus-run-session";
        ASSERT_FALSE(gdbus.isEmpty()) << "gdbus not found on PATH (package libglib2.0-bin)";
    }
    // One gdbus call; the program's message loop runs meanwhile, as it does in a yield.
    QString call(const QString& method, const QStringList& args = {}, int* exit_code = nullptr,
                 QStringList prefix = {}, QString* errors = nullptr)
    {
        // Runs one gdbus call and returns its trimmed output, a tuple such as "(85,)". With a
        // prefix, its first element becomes the program and gdbus is appended, so the command
        // becomes, for example, setpriv ... gdbus call ....
        QProcess p;
        QString program = gdbus;
        if (!prefix.isEmpty()) {
            program = prefix.takeFirst();
            prefix << gdbus;
        }
        p.start(program, prefix
                             + QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                           QStringLiteral("--dest"),
                                           QLatin1String(views::DbusServer::service_name),
                                           QStringLiteral("--object-path"),
                                           QLatin1String(views::DbusServer::object_path),
                                           QStringLiteral("--method"),
                                           QStringLiteral("org.z80corvantis.server.") + method}
                             + args);
        // qWaitFor keeps the event loop running while gdbus waits, so the server in this process
        // can answer. The call gives up after 10 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000))
            << method.toStdString();
        if (exit_code) *exit_code = p.exitCode();
        if (errors) *errors = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

TEST_F(BusServer, AnOutsideClientReadsAndWritesARunningProgram)
{
    // Enabling claims the service name. A false result means the bus refused it.
    ASSERT_TRUE(bus.set_enabled(true));
    load({0x3E, 0x42, 0x18, 0xFE});   // LD A,42H; JR $
    run.select_rate(shell::SimRate::extremely_fast);
    bool checked = false;
    // The action runs once 50 instructions have run, while the program is busy in its JR $ loop.
    pacer.then(
        [this] { return m.instruction_count >= 50; },
        [&] {
            // Arguments are decimal: 4660 is 1234h and 171 is ABh. setmem answers with an empty
            // tuple.
            EXPECT_EQ(
                call(QStringLiteral("setmem"), {QStringLiteral("4660"), QStringLiteral("171")}),
                QStringLiteral("()"));
            EXPECT_EQ(m.memory[0x1234], 0xAB);
            EXPECT_EQ(call(QStringLiteral("getmem"), {QStringLiteral("4660")}),
                      QStringLiteral("(%1,)").arg(server.getmem(0x1234)));
            // 65536 is one past the 64 KiB space, and getmem answers -1 for it.
            EXPECT_EQ(call(QStringLiteral("getmem"), {QStringLiteral("65536")}),
                      QStringLiteral("(-1,)"));
            call(QStringLiteral("setio"), {QStringLiteral("32"), QStringLiteral("85")});
            EXPECT_EQ(m.io_ports[0x20], 0x55);
            EXPECT_EQ(call(QStringLiteral("getio"), {QStringLiteral("32")}),
                      QStringLiteral("(85,)"));
            EXPECT_EQ(call(QStringLiteral("geta")),
                      QStringLiteral("(%1,)").arg(server.get_register(11)));
            // JR $ sits at address 2 and jumps to itself, so PC reads 2 whenever the loop is
            // caught.
            EXPECT_EQ(call(QStringLiteral("getpc")), QStringLiteral("(2,)"));
            EXPECT_EQ(call(QStringLiteral("getinst")),
                      QStringLiteral("('%1',)").arg(QString::fromStdString(server.getinst())));
            EXPECT_EQ(call(QStringLiteral("getcrystal")), QStringLiteral("('4.0',)"));
            // By dispatch id: getmem is 60030000h.
            EXPECT_EQ(call(QStringLiteral("dispatch"),
                           {QString::number(views::server_dispid_base), QStringLiteral("[4660]")}),
                      QStringLiteral("(<171>,)"));
            checked = true;
            run.stop();
        });
    run.start();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(run.state.sim_running);
}

TEST_F(BusServer, Z80intIsAnsweredAtOnceAndItsPromptOpensFromTheMessageLoop)
{
    ASSERT_TRUE(bus.set_enabled(true));
    // IM 2; LD A,80H; LD I,A; EI; NOP ...
    load({0xED, 0x5E, 0x3E, 0x80, 0xED, 0x47, 0xFB, 0x00, 0x00, 0x00});
    m.memory[0x8010] = 0x34;   // the vector 10h leads to 1234h
    m.memory[0x8011] = 0x12;
    run.select_rate(shell::SimRate::step_by_step);
    run.start();
    // Five steps run IM 2, LD A, LD I,A, EI and one NOP, after which both interrupt buttons must
    // be enabled.
    for (int i = 0; i < 5; ++i) run.step();
    ASSERT_TRUE(m.int_button_enabled);
    ASSERT_TRUE(m.nmi_button_enabled);
    dialogs.script_inputs({{QStringLiteral("10")}});
    int nmi_code = -1;
    // While the INT prompt is open, gdbus sends an NMI. The 1.5 s wait outlasts the INT caller's 1
    // s timeout, so its success shows z80int was answered before the prompt closed.
    dialogs.on_input = [&](const QString&) {
        // The prompt stays open a while, as a user would keep it; an NMI comes meanwhile.
        EXPECT_EQ(call(QStringLiteral("z80nmi"), {}, &nmi_code), QStringLiteral("()"));
        QTest::qWait(1500);
    };
    int code = -1;
    QString errors;
    // The caller waits a second at most for its answer.
    EXPECT_EQ(call(QStringLiteral("z80int"), {QStringLiteral("--timeout"), QStringLiteral("1")},
                   &code, {}, &errors),
              QStringLiteral("()"));
    EXPECT_EQ(code, 0) << errors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs.shown().empty(); }, 5000));
    EXPECT_EQ(nmi_code, 0);
    // The INT first, with the answer of its prompt, then the NMI that came during it.
    EXPECT_EQ(m.reg_pc, 0x0066);
    EXPECT_EQ(m.memory[m.reg_sp], 0x34);
    EXPECT_EQ(m.memory[(m.reg_sp + 1) & 0xFFFF], 0x12);
    run.stop();
}

TEST_F(BusServer, TheBoxSaysWhyItUnticksWhenTheNameIsTaken)
{
    const QString holder = QStringLiteral("name-holder");
    // A second connection takes the service name first, so the server cannot claim it.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, holder);
    ASSERT_TRUE(other.registerService(QLatin1String(views::DbusServer::service_name)));
    views::ExternalModulesWindow w{ctx, windows, modules, &bus, nullptr};
    w.open_window();
    w.server_box()->click();
    EXPECT_FALSE(w.server_box()->isChecked());
    EXPECT_FALSE(bus.enabled());
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Could not serve other programs on D-Bus.\r\n"
                                         "Another program holds the name "
                                         "org.z80corvantis.Simulator on the session bus "
                                         "(another Z80 Corvantis, perhaps).")});
    // Failing to claim the name unticks the box and saves the setting as OFF.
    EXPECT_EQ(store.get_setting("Automation Server", ""), "OFF");
    other.unregisterService(QLatin1String(views::DbusServer::service_name));
    QDBusConnection::disconnectFromBus(holder);
}

TEST_F(BusServer, NothingAnswersWhileTheServerIsDisabled)
{
    int code = 0;
    // While disabled, the name is not on the bus and gdbus exits with an error.
    call(QStringLiteral("getpc"), {}, &code);
    EXPECT_NE(code, 0);
    ASSERT_TRUE(bus.set_enabled(true));
    EXPECT_EQ(call(QStringLiteral("getpc"), {}, &code), QStringLiteral("(0,)"));
    EXPECT_EQ(code, 0);
    bus.set_enabled(false);
    call(QStringLiteral("getpc"), {}, &code);
    EXPECT_NE(code, 0);
}

TEST_F(BusServer, CallersOfAnotherUserAreRefused)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "calling as another user needs root and setpriv";
    ASSERT_TRUE(bus.set_enabled(true));
    m.memory[0x1234] = 0x42;
    int code = 0;
    QString errors;
    // setpriv drops to uid and gid 65534 with no groups, then runs gdbus as that user.
    const QStringList nobody{setpriv, QStringLiteral("--reuid=65534"),
                             QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    call(QStringLiteral("setmem"), {QStringLiteral("4660"), QStringLiteral("1")}, &code, nobody,
         &errors);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("AccessDenied"))) << errors.toStdString();
    EXPECT_EQ(m.memory[0x1234], 0x42);
    // The same call from this user goes through.
    call(QStringLiteral("setmem"), {QStringLiteral("4660"), QStringLiteral("1")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m.memory[0x1234], 0x01);
}

}   // namespace
