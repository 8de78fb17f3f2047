/*
 * Tests the bug report window against a local HTTPS server. The window fetches /bugreport.html and
 * then posts the form to /submit.php, and the tests check the status text, popups, the fields
 * after sending and the number of requests. The Rig writes an assembler source and settings before
 * the window is built, so the system report has known content, and points the window's host and
 * port at the loopback server with test certificates. Without the certificates the Rig builds
 * nothing and each test stops at its first assertion. The last tests cover how the network
 * services join the Help menu and the main window's lifetime, and a build with no host.
 */
#include "services/network/bug_report_window.h"

#include "loopback_server.h"
#include "services/network/network_join.h"
#include "services/network/update_check_window.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_context.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

using namespace services;
using corvantis_test::LoopbackServer;

namespace {

using Then = LoopbackServer::Then;

// A form page whose action, method and field names (xpackage, xname, xemail, xmessage) the window
// reads before posting.
const QByteArray page = LoopbackServer::reply(
    "HTTP/1.1 200 OK",
    "<html><body><form name=\"xform\" action=\"/submit.php\" method=\"post\">\n"
    "<input name=\"xpackage\"><input name=\"xname\"><input name=\"xemail\">\n"
    "<textarea name=\"xmessage\"></textarea></form></body></html>",
    "Content-Type: text/html; charset=utf-8\r\n");
const QByteArray thanks = LoopbackServer::reply("HTTP/1.1 200 OK", "<p>Thank you.</p>");
const QByteArray server_error = LoopbackServer::reply("HTTP/1.1 500 Internal Server Error", "oops");

const QString sent_text = QStringLiteral("Bug report sent successfully.");

// certs is initialized before the constructor body checks it; server and window stay null when the
// certificates are missing.
struct Rig : TestContext<> {
    std::optional<corvantis_test::TestCertificates> certs =
        corvantis_test::load_test_certificates();
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<BugReportWindow> window;
    // The file lives in the test context's folder, and its path appears in the system report.
    std::string source = path(QStringLiteral("main.asm")).toStdString();

    Rig()
    {
        if (!certs) return;
        // The source is written with CR LF line ends, and the report shows it with plain line
        // feeds.
        std::ofstream(source, std::ios::binary) << "\tORG 0\r\n\tHALT\r\n";
        store.save_setting("Auto Start Asm File", source);
        // Stored so the first test can check that this value never reaches the report.
        store.save_setting("Developer Panel Access Code", "brandivel7264");
        server = std::make_unique<LoopbackServer>(certs->trusted_server);
        NetConfig c;
        c.update_host = QStringLiteral("127.0.0.1");
        c.site_name = QStringLiteral("Test Site");
        // The server's own port replaces the HTTPS port, so every request the window makes reaches
        // the loopback server.
        c.https_port = server->port();
        window = std::make_unique<BugReportWindow>(ctx, windows, nullptr, c);
        window->set_ssl_configuration(certs->client);
    }
    void type(const QString& name, const QString& email, const QString& text)
    {
        window->name_box()->setText(name);
        window->email_box()->setText(email);
        window->user_report_box()->setPlainText(text);
    }
    void send()
    {
        window->send_click();
        // Send is disabled while a send runs, so its re-enabling marks the end of the exchange; 20
        // seconds bounds a hung one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->send_enabled(); }, 20000))
            << "the send never ended";
    }
};

}   // namespace

TEST(BugReportWindow, ShowsTheSystemReportBeforeSendingAndNeverTheAccessCode)
{
    Rig rig;
    ASSERT_TRUE(rig.certs);
    rig.window->open_window();
    const QString shown = rig.window->system_report_text();
    // The report opens with a line of 60 asterisks followed by a heading line.
    EXPECT_TRUE(
        shown.startsWith(QString(60, QLatin1Char('*'))
                         + QStringLiteral("\nZ80 Corvantis v11.673 registry key values:\n")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("The last used ASM file: ")
                               + QString::fromStdString(rig.source)
                               + QStringLiteral("\n\tORG 0\n\tHALT\n")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("brandivel7264")));
    EXPECT_TRUE(rig.window->name_box()->text().isEmpty());
    EXPECT_TRUE(rig.window->status_text().isEmpty());
    EXPECT_TRUE(rig.window->send_enabled());
}

TEST(BugReportWindow, SendReportsSuccessOrFailureAndKeepsTheTexts)
{
    struct Case {
        const char* name;
        QByteArray submit_answer;
        bool sent;
    };
    const Case cases[] = {{"accepted", thanks, true}, {"500 on submit", server_error, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.certs);
        rig.server->answer("/bugreport.html", {page, Then::close});
        rig.server->answer("/submit.php", {c.submit_answer, Then::close});
        rig.window->open_window();
        rig.type(QStringLiteral("Ana"), QStringLiteral("ana@example.org"),
                 QStringLiteral("Step stops at HALT.\n"));
        rig.send();
        // A send makes two requests: the GET of the form page and the POST of the report.
        EXPECT_EQ(rig.server->requests().size(), 2);
        // A failure keeps the error's text and gives its reason on the line below.
        const QStringList status = rig.window->status_text().split(QLatin1Char('\n'));
        if (c.sent) {
            EXPECT_EQ(status, QStringList{sent_text});
        } else {
            ASSERT_EQ(status.size(), 2);
            EXPECT_EQ(status[0],
                      QStringLiteral("An error occured. Your Internet connection might be down."));
            EXPECT_TRUE(status[1].contains(QStringLiteral("Internal Server Error")))
                << status[1].toStdString();
        }
        EXPECT_EQ(rig.dialogs.popups(), c.sent ? QStringList{sent_text} : QStringList{});
        // What the user typed stays, sent or not.
        EXPECT_EQ(rig.window->name_box()->text(), QStringLiteral("Ana"));
        EXPECT_EQ(rig.window->email_box()->text(), QStringLiteral("ana@example.org"));
        EXPECT_EQ(rig.window->user_report_box()->toPlainText(),
                  QStringLiteral("Step stops at HALT.\n"));
        ASSERT_EQ(rig.server->requests().size(), 2);
        // The body is form-encoded, with spaces as plus signs and line breaks as %0D%0A. The
        // user's text is followed by line breaks and then the report supplement.
        EXPECT_NE(rig.server->requests()[1].body.indexOf(
                      "Step+stops+at+HALT.%0D%0A%0D%0A%0D%0A%0D%0AReport+supplement"),
                  -1);

        // Once sent, not again in this opening; a failed send may be tried again.
        rig.server->answer("/submit.php", {thanks, Then::close});
        // After a success, Send makes no request (the count stays 2) and says the report was
        // already sent. After the failure it sends again with two more requests, 4 in all.
        rig.send();
        EXPECT_EQ(rig.window->status_text(),
                  c.sent ? QStringLiteral("This report has been already sent.") : sent_text);
        EXPECT_EQ(rig.server->requests().size(), c.sent ? 2 : 4);

        // A new opening starts empty and may send a new report.
        rig.window->close();
        rig.window->open_window();
        // A new opening clears the report text and allows a new send, even after a success.
        EXPECT_TRUE(rig.window->user_report_box()->toPlainText().isEmpty());
        rig.type(QStringLiteral("Ana"), QStringLiteral("ana@example.org"),
                 QStringLiteral("Another one."));
        rig.send();
        EXPECT_EQ(rig.window->status_text(), sent_text);
    }
}

TEST(BugReportWindow, BadFieldsAreRefusedWithoutAConnection)
{
    const struct {
        const char* name;
        const char *user, *email, *text;
    } cases[] = {{"no at sign", "Ana", "ana.example.org", "It stops."},
                 {"no full stop", "Ana", "ana@example", "It stops."},
                 {"no name", "", "ana@example.org", "It stops."},
                 {"no report", "Ana", "ana@example.org", ""}};
    // Each case fails the check before any connection: the e-mail needs an at sign and a full
    // stop, and the name and report must not be empty. The typed e-mail is left as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.certs);
        rig.window->open_window();
        rig.type(QString::fromUtf8(c.user), QString::fromUtf8(c.email), QString::fromUtf8(c.text));
        rig.window->send_click();
        EXPECT_EQ(rig.window->status_text(),
                  QStringLiteral("You should fill in all fields correctly."));
        EXPECT_TRUE(rig.window->send_enabled());
        EXPECT_EQ(rig.server->connections(), 0);
        EXPECT_EQ(rig.window->email_box()->text(), QString::fromUtf8(c.email));
    }
}

TEST(BugReportWindow, EscapeClosesAndStopsASend)
{
    Rig rig;
    ASSERT_TRUE(rig.certs);
    // Headers only, with the connection kept open, so the send never finishes by itself.
    rig.server->answer("/bugreport.html", {"HTTP/1.1 200 OK\r\n\r\n", Then::stay_open});
    rig.window->open_window();
    rig.type(QStringLiteral("Ana"), QStringLiteral("ana@example.org"), QStringLiteral("Halts."));
    rig.window->send_click();
    EXPECT_FALSE(rig.window->send_enabled());
    // Waits until the server has the first request, so Escape arrives while a send is live.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server->requests().size() == 1; }, 20000));
    rig.window->activateWindow();
    // The window is activated first so the key reaches it.
    QTest::keyClick(rig.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(rig.ctx.window_open[BugReportWindow::form_number]);
    EXPECT_FALSE(rig.window->report()->sending());
    // Stopping a send with Escape shows no message box.
    EXPECT_TRUE(rig.dialogs.shown().empty());
}

TEST(BugReportWindow, InfoExplainsTheReportAndAClickClosesIt)
{
    Rig rig;
    ASSERT_TRUE(rig.certs);
    rig.window->open_window();
    rig.window->info_click();
    QDialog* info = rig.window->info_window();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Bug Report Interface Info"));
    // The text is built from the site name given in NetConfig.
    const QString text = BugReportInfoDialog::explanation(QStringLiteral("Test Site"));
    EXPECT_TRUE(text.startsWith(QLatin1Char('\n')));
    EXPECT_TRUE(text.endsWith(QStringLiteral("while using Z80 Corvantis.")));
    // A click inside the info dialog hides it.
    QTest::mouseClick(info, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_FALSE(info->isVisible());
}

TEST(NetworkJoin, HelpItemsOpenTheWindowsAndTheStartUpCheckIsJoined)
{
    TestContext<> t;
    auto main = std::make_unique<QWidget>();
    // Joining registers a handler in dialogs_by_item for each of the two Help items and sets
    // check_for_updates.
    install_network(t.ctx, t.windows, main.get());
    ASSERT_TRUE(t.ctx.services.check_for_updates);
    for (const auto& [item, form] :
         {std::pair{shell::cmd::menuupdates, UpdateCheckWindow::form_number},
          std::pair{shell::cmd::menubugreport, BugReportWindow::form_number}}) {
        SCOPED_TRACE(item);
        const auto it = t.ctx.services.dialogs_by_item.find(QString::fromLatin1(item));
        ASSERT_NE(it, t.ctx.services.dialogs_by_item.end());
        it->second();
        EXPECT_TRUE(t.ctx.window_open[form]);
        EXPECT_TRUE(t.windows.window(form)->isVisible());
    }
    // Destroying the main widget undoes the join: both the handlers and the update check are
    // removed.
    main.reset();
    EXPECT_FALSE(t.ctx.services.check_for_updates);
    EXPECT_TRUE(t.ctx.services.dialogs_by_item.empty());
}

TEST(NetworkJoin, TheProgramsEndUnloadsBothWindowsAndEndsTheSilentCheck)
{
    TestContext<shell::QtPacer> t;
    t.store.save_setting_long("Tips", 1);
    shell::RunControl run{t.ctx};
    shell::WheelHook wheel{t.store};
    shell::MainWindow main(t.ctx, run, t.windows, wheel);
    install_network(t.ctx, t.windows, &main);
    t.ctx.services.dialogs_by_item.at(QString(shell::cmd::menuupdates))();
    t.ctx.services.dialogs_by_item.at(QString(shell::cmd::menubugreport))();
    // Starts the start-up check, which runs silently in the update window.
    t.ctx.services.check_for_updates();
    auto* updates =
        static_cast<UpdateCheckWindow*>(t.windows.window(UpdateCheckWindow::form_number));
    ASSERT_NE(updates, nullptr);
    ASSERT_TRUE(updates->silent_running());
    QSignalSpy unloaded(&main, &shell::MainWindow::unloaded);
    main.close();
    // The unloaded signal comes some time after close, so the test waits for it before checking
    // the windows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.size() == 1; }, 5000));
    EXPECT_FALSE(t.ctx.window_open[UpdateCheckWindow::form_number]);
    EXPECT_FALSE(t.ctx.window_open[BugReportWindow::form_number]);
    EXPECT_FALSE(updates->silent_running());
}

TEST(NetworkWindows, BuildWithoutAHostSaysSoInBothWindows)
{
    // The reserved name a build gets when it names no host.
    NetConfig none;
    // With this host both windows refuse before connecting, and their buttons stay enabled.
    none.update_host = none.site_name = QStringLiteral("z80corvantis.invalid");
    TestContext<> t;
    BugReportWindow report(t.ctx, t.windows, nullptr, none);
    report.open_window();
    report.name_box()->setText(QStringLiteral("Ana"));
    report.email_box()->setText(QStringLiteral("ana@example.org"));
    report.user_report_box()->setPlainText(QStringLiteral("Step stops."));
    report.send_click();
    EXPECT_EQ(report.status_text(),
              QStringLiteral("Not sent: no web host is configured in this build."));
    EXPECT_TRUE(report.send_enabled());
    UpdateCheckWindow updates(t.ctx, t.windows, nullptr, none);
    updates.open_window();
    updates.go_online_click();
    EXPECT_EQ(updates.status_text(),
              QStringLiteral("Not checked: no web host is configured in this build."));
    EXPECT_TRUE(updates.go_online_enabled());
}
