/*
 * Drives the update check window against a loopback HTTP server that serves canned version-history
 * pages. Each Rig points a fresh window at the server's port, or at a port where nothing listens,
 * and records the URLs the window asks to open instead of opening them. The tests cover the manual
 * check started by the Go Online button and the silent check started by check_for_updates. The
 * silent check runs on the window's tick and may ask the user through scripted dialogs. Other
 * tests check how closing, deleting or ending the window stops a check in flight.
 */
#include "services/network/update_check_window.h"

#include "loopback_server.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_context.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace services;
using corvantis_test::LoopbackServer;
using namespace std::chrono_literals;

namespace {

using Then = LoopbackServer::Then;

const QByteArray page_path = "/versionhistoryz80.php";
// Reports 11.673, the version this context treats as installed, so the check finds no new release.
const QByteArray same_version = LoopbackServer::reply(
    "HTTP/1.1 200 OK",
    "<html><body>\r\n<p>News in version 11.673</p>\r\n\r\n<p>(17.05.2023)</p>\r\n"
    "<p>Faster listings</p>\r\n</body></html>\r\n");
// Reports 11.700, which differs from the installed version, so the check offers the download.
const QByteArray other_version = LoopbackServer::reply(
    "HTTP/1.1 200 OK",
    "<p>News in version 11.700</p>\r\n\r\n<p>(01.09.2023)</p>\r\n<p>Watch window sorts</p>\r\n");
const QString download_page = QStringLiteral("https://127.0.0.1:8443/downloadspage.php");

struct Rig : TestContext<> {
    LoopbackServer server;
    std::unique_ptr<UpdateCheckWindow> window;
    QList<QUrl> opened;

    // The server answers the page once and then closes the connection. With no answer, the window
    // is pointed at a port nothing listens on, so connecting fails. tick sets the timer interval
    // of the silent check.
    explicit Rig(std::optional<QByteArray> answer, std::chrono::milliseconds tick = 500ms)
    {
        if (answer) server.answer(page_path, {*answer, Then::close});
        window = std::make_unique<UpdateCheckWindow>(
            ctx, windows, nullptr,
            corvantis_test::loopback_config(answer ? server.port() : LoopbackServer::closed_port()),
            tick);
        // Captures URLs instead of opening a browser, so tests can compare them.
        window->open_url = [this](const QUrl& u) { opened << u; };
    }
    void go_online()
    {
        // The button stays disabled for the whole check, so its return to enabled marks the end.
        // The wait allows up to 20 seconds.
        window->go_online_click();
        EXPECT_FALSE(window->go_online_enabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->go_online_enabled(); }, 20000))
            << "the check never ended";
    }
};

}   // namespace

TEST(UpdateCheckWindow, GoOnlineShowsTheLogAndTheVerdict)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> answer;   // none: nothing listens
        QString status;
        const char* log;
        bool new_release, no_new_release;
    };
    // Only a differing version adds the installed-versus-latest lines ahead of the log. A failed
    // connection leaves the log empty and shows neither verdict.
    const Case cases[] = {
        {"same version", same_version, corvantis_test::completed_status(same_version.size()),
         "Z80 Corvantis Version Log File\n\n"
         "News in version 11.673     (17.05.2023)\nFaster listings\n",
         false, true},
        {"other version", other_version, corvantis_test::completed_status(other_version.size()),
         "The version currently installed: 11.673\n"
         "The version of the latest release: 11.700\n\n"
         "Z80 Corvantis Version Log File\n\n"
         "News in version 11.700     (01.09.2023)\nWatch window sorts\n",
         true, false},
        {"nothing listens", std::nullopt,
         QStringLiteral("An error occured. Your Internet connection might be down."), "", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.answer);
        rig.window->open_window();
        EXPECT_FALSE(rig.window->new_release_shown() || rig.window->no_new_release_shown());
        rig.go_online();
        EXPECT_EQ(rig.window->status_text(), c.status);
        EXPECT_EQ(rig.window->log_text(), QString::fromUtf8(c.log));
        EXPECT_EQ(rig.window->new_release_shown(), c.new_release);
        EXPECT_EQ(rig.window->download_shown(), c.new_release);
        EXPECT_EQ(rig.window->no_new_release_shown(), c.no_new_release);
        if (c.new_release) {
            // The configured host's page, never an address from the answer.
            rig.window->download_page_click();
            EXPECT_EQ(rig.opened, QList<QUrl>{QUrl(download_page)});
        }
        // Closed and opened again, the window starts empty.
        rig.window->close();
        // Closing clears the window's slot in the context's open-window table.
        EXPECT_FALSE(rig.ctx.window_open[UpdateCheckWindow::form_number]);
        // It opens centred every time and keeps no place.
        EXPECT_EQ(rig.store.list_settings().find("Window60"), std::string::npos);
        rig.window->open_window();
        EXPECT_EQ(rig.window->log_text(), QString());
        EXPECT_EQ(rig.window->status_text(), QString());
        EXPECT_FALSE(rig.window->new_release_shown() || rig.window->no_new_release_shown()
                     || rig.window->download_shown());
        rig.window->close();
    }
}

TEST(UpdateCheckWindow, AutomaticCheckBoxKeepsItsSetting)
{
    Rig rig(same_version);
    rig.store.save_setting_long("Check For Updates Automatically", 1);
    rig.window->open_window();
    QCheckBox* box = rig.window->auto_check_box();
    EXPECT_TRUE(box->isChecked());
    box->click();
    // The default 7 makes sure the 0 read back was actually written and is not the fallback.
    EXPECT_EQ(rig.store.get_setting_long("Check For Updates Automatically", 7), 0);
    box->click();
    EXPECT_EQ(rig.store.get_setting_long("Check For Updates Automatically", 7), 1);
}

TEST(UpdateCheckWindow, SilentCheckAsksOnceOnlyForAnotherVersion)
{
    const QString question = QStringLiteral(
        "There is a new software release available for download:\r\n"
        "Z80 Corvantis v11.700\r\n"
        "Would you like to visit Quillmarn download page?");
    struct Case {
        const char* name;
        QByteArray answer;
        bool open_meanwhile;   // the user opens the window before the verdict
        bool asked;
    };
    const Case cases[] = {
        {"other version", other_version, false, true},
        {"same version", same_version, false, false},
        {"other version, window opened meanwhile", other_version, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.answer, 50ms);
        // Queues a yes for the first question, so the download page is opened when the user is
        // asked.
        rig.dialogs.script_messages({platform::Answer::yes});
        rig.window->check_for_updates();
        // The silent check runs with the window hidden until it ends or the user opens it.
        EXPECT_TRUE(rig.window->silent_running());
        EXPECT_FALSE(rig.window->isVisible());
        if (c.open_meanwhile) {
            rig.window->open_window();
            // Opened during the check, it shows how far the check got and not a blank.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window->new_release_shown(); }, 20000));
        }
        // The silent check counts as finished only once it has asked, or decided not to ask.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window->silent_running(); }, 20000));
        EXPECT_EQ(rig.dialogs.messages(), c.asked ? QStringList{question} : QStringList{});
        EXPECT_EQ(rig.opened, c.asked ? QList<QUrl>{QUrl(download_page)} : QList<QUrl>{});
        // Opening the window during the silent check does not start a second request.
        EXPECT_EQ(rig.server.requests().size(), 1);
        // The check's end closes the window.
        EXPECT_FALSE(rig.window->isVisible());
        EXPECT_FALSE(rig.ctx.window_open[UpdateCheckWindow::form_number]);
    }
}

TEST(UpdateCheckWindow, ClosingTheWindowEndsTheSilentCheckWithoutAWord)
{
    Rig rig(other_version, 50ms);
    rig.window->check_for_updates();
    rig.window->open_window();
    rig.window->close();
    EXPECT_FALSE(rig.window->silent_running());
    // Closing also stops the network step, not just the silent flag, and no question is asked.
    EXPECT_FALSE(rig.window->check().view().going_online);
    EXPECT_EQ(rig.dialogs.messages(), QStringList{});
}

TEST(UpdateCheckWindow, DeletedDuringARequestRunsNoHandlerAfterwards)
{
    // The Rig's own window targets the closed port; this test builds a second window on the
    // server's port and drives only that one.
    Rig rig(std::nullopt);
    auto window = std::make_unique<UpdateCheckWindow>(
        rig.ctx, rig.windows, nullptr, corvantis_test::loopback_config(rig.server.port()));
    // The header promises 900 bytes, but only a few are sent and the connection stays open, so the
    // reply can never complete.
    rig.server.answer(page_path,
                      {"HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n<p>", Then::stay_open});
    window->open_window();
    window->go_online_click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->status_text().startsWith(QStringLiteral("Receiving")); }, 20000));
    bool deleting = false;
    int reports_while_deleting = 0;
    // Connected only after the request is under way; any changed signal from here on would come
    // from the destructor path.
    QObject::connect(&window->check(), &UpdateCheck::changed, [&] {
        if (deleting) ++reports_while_deleting;
    });
    deleting = true;
    window.reset();
    EXPECT_EQ(reports_while_deleting, 0);
    EXPECT_FALSE(rig.ctx.window_open[UpdateCheckWindow::form_number]);
    // Deleting the window drops its connection, which the server sees as exactly one close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server.closed() == 1; }, 20000));
    EXPECT_EQ(reports_while_deleting, 0);
}

TEST(UpdateCheckWindow, ProgramsEndStopsTheSilentCheckAndItsRequest)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "window shown" : "window hidden");
        Rig rig(std::nullopt, 50ms);
        // The Rig was built without an answer and so targets the closed port; this window replaces
        // it and points at the live server.
        rig.window = std::make_unique<UpdateCheckWindow>(
            rig.ctx, rig.windows, nullptr, corvantis_test::loopback_config(rig.server.port()),
            50ms);
        // Only a status line is sent and the connection is kept open, so the request stays pending
        // until end().
        rig.server.answer(page_path, {"HTTP/1.1 200 OK\r\n", Then::stay_open});
        rig.window->check_for_updates();
        if (shown) rig.window->open_window();
        // At its second tick the silent check has gone online.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server.requests().size() == 1; }, 20000));
        // end() must leave nothing running, hide the window and ask no question, whether or not
        // the window was shown.
        rig.window->end();
        EXPECT_FALSE(rig.window->silent_running());
        EXPECT_FALSE(rig.window->check().view().going_online);
        EXPECT_FALSE(rig.window->isVisible());
        EXPECT_FALSE(rig.ctx.window_open[UpdateCheckWindow::form_number]);
        EXPECT_EQ(rig.dialogs.messages(), QStringList{});
    }
}
