// Shows the update check and bug report windows working against servers on
// 127.0.0.1, for looking at them on a desktop: a check that finds another
// version, and a report that the test site accepts. Not a test and not shipped.
#include "loopback_server.h"
#include "services/network/bug_report_window.h"
#include "services/network/update_check_window.h"
#include "shell/run/pacer.h"
#include "tests/support/test_context.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <fstream>

using corvantis_test::LoopbackServer;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The TLS site needs the test certificates; without them the demo prints the folder it looked
    // in and exits with 1.
    const auto certs = corvantis_test::load_test_certificates();
    if (!certs) {
        std::fprintf(stderr, "no test certificates in %s\n", CORVANTIS_TEST_CERTIFICATES);
        return 1;
    }
    // Plain HTTP server; its only scripted path is this page, any other gets the 404.
    LoopbackServer web;
    web.answer(
        "/versionhistoryz80.php",
        {LoopbackServer::reply("HTTP/1.1 200 OK",
                               "<html><body><h2>Version history</h2>\r\n"
                               "<p>News in version 11.700</p>\r\n\r\n<p>(01.09.2023)</p>\r\n"
                               "<p>The watch window sorts its variables by name or address.</p>\r\n"
                               "<p>Faster Ultimate rate on large programs.</p>\r\n\r\n"
                               "<p>News in version 11.673</p>\r\n\r\n<p>(17.05.2023)</p>\r\n"
                               "<p>Source explorer pane in the BASIC compiler window.</p>\r\n"
                               "</body></html>\r\n")});
    // TLS server with the certificate the test CA signed; it serves the report form and the answer
    // to its submission.
    LoopbackServer site(certs->trusted_server);
    site.answer("/bugreport.html",
                {LoopbackServer::reply(
                    "HTTP/1.1 200 OK",
                    "<form name=\"xform\" action=\"/submit.php\" method=\"post\">"
                    "<input name=\"xpackage\"><input name=\"xname\"><input name=\"xemail\">"
                    "<textarea name=\"xmessage\"></textarea></form>",
                    "Content-Type: text/html; charset=utf-8\r\n")});
    site.answer("/submit.php", {LoopbackServer::reply("HTTP/1.1 200 OK", "<p>Thank you.</p>")});

    TestContext<shell::QtPacer> t;
    const std::string source = t.path(QStringLiteral("demo.asm")).toStdString();
    // The source file is written with CRLF line ends, and the settings below make it start on its
    // own.
    std::ofstream(source, std::ios::binary) << "\tORG 0\r\nLOOP:\tINC A\r\n\tJP LOOP\r\n";
    t.store.save_setting("Auto Start Asm File", source);
    t.store.save_setting("Simulation Rate", "4");
    t.store.save_setting("Developer Panel Access Code", "not shown");

    const services::NetConfig config = corvantis_test::loopback_config(web.port(), site.port());
    services::UpdateCheckWindow updates(t.ctx, t.windows, nullptr, config);
    // Replaced so that following a link prints it instead of opening anything.
    updates.open_url = [](const QUrl& url) {
        std::printf("would open %s\n", qPrintable(url.toString()));
        std::fflush(stdout);
    };
    services::BugReportWindow report(t.ctx, t.windows, nullptr, config);
    // The client configuration trusts only the test CA, which signed the site's certificate.
    report.set_ssl_configuration(certs->client);

    updates.open_window();
    report.open_window();
    // Both open centred; side by side they can be seen together.
    QTimer::singleShot(1500, [&] {
        updates.move(10, 10);
        report.move(updates.frameGeometry().right() + 10, 10);
    });
    // Going online at 500 ms and sending the filled report at 800 ms let both windows show their
    // results before they are moved at 1500 ms.
    QTimer::singleShot(500, [&] { updates.go_online_click(); });
    QTimer::singleShot(800, [&] {
        report.name_box()->setText(QStringLiteral("Ana Novak"));
        report.email_box()->setText(QStringLiteral("ana@example.org"));
        report.user_report_box()->setPlainText(
            QStringLiteral("Step stops at HALT and the register panel keeps the old PC.\n"));
        report.send_click();
    });
    // Runs until the application quits, by default when the last window closes.
    return app.exec();
}
