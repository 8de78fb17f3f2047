/*
 * Tests UpdateCheck end to end against a LoopbackServer that answers the version-history path with
 * scripted bytes and then closes, resets or stays open. Each test builds a check from the loopback
 * config for the server's port and starts it with go_online. It then waits, by polling or by its
 * own event loop, until going_online falls, and compares the request bytes, status texts, verdict,
 * log and found version. The cases cover status codes, declared lengths, chunks, the byte cap and
 * time limit, deletion mid-request, hosts counted as unconfigured and refused connections. The
 * last test covers SilentUpdateCheck, which asks through a scripted dialog service and opens a URL
 * only on Yes to another version.
 */
#include "services/network/update_check.h"

#include "loopback_server.h"
#include "tests/support/qt_print.h"
#include "tests/support/scripted_dialog_service.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace services;
using corvantis_test::LoopbackServer;
using namespace std::chrono_literals;

namespace {

using Then = LoopbackServer::Then;

// Every server here scripts its answer under this path, and the first test shows it is the exact
// path the check requests.
const QByteArray page_path = "/versionhistoryz80.php";

// Carries the version the tests expect to count as installed, so it yields up_to_date;
// other_version_page carries 11.700 and yields new_release.
const QByteArray same_version_page =
    "<html><body>\r\n<p>News in version 11.673</p>\r\n\r\n<p>(17.05.2023)</p>\r\n"
    "<p>Faster listings</p>\r\n</body></html>\r\n";
const QByteArray other_version_page =
    "<p>News in version 11.700</p>\r\n\r\n<p>(01.09.2023)</p>\r\n<p>Watch window sorts</p>\r\n";

// Wraps the body in a 200 answer with chunked transfer encoding, cut into chunks of at most 40
// bytes. Each chunk is preceded by its size in hexadecimal. A 95-byte body gives chunks sized 28,
// 28 and f (40, 40, 15), then the zero-size last chunk.
QByteArray chunked(const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += 40) {
        const QByteArray part = body.mid(at, 40);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    // The zero-size chunk ends the body, so an empty body yields only this terminator.
    return out + "0\r\n\r\n";
}

// Goes online and waits until "Go Online!" is enabled again.
void run(UpdateCheck& check)
{
    check.go_online();
    // going_online must already be true when go_online returns, so the check runs on the event
    // loop instead of finishing inside the call.
    EXPECT_TRUE(check.view().going_online);
    // qWaitFor keeps the event loop turning for up to 20 seconds; without it the socket would
    // never be served.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !check.view().going_online; }, 20000))
        << "the check never ended";
}

}   // namespace

TEST(UpdateCheck, SendsTheFixedRequestAndReportsEachStep)
{
    LoopbackServer server;
    const QByteArray answer = LoopbackServer::reply("HTTP/1.1 200 OK", same_version_page);
    server.answer(page_path, {answer, Then::close});
    UpdateCheck check(corvantis_test::loopback_config(server.port()));
    QStringList statuses;
    // Keeps only a status that differs from the last one kept, so repeated reports of one status
    // count once.
    QObject::connect(&check, &UpdateCheck::changed, [&] {
        if (statuses.isEmpty() || statuses.back() != check.view().status)
            statuses << check.view().status;
    });
    run(check);

    // Exactly one request, byte for byte: the Host header carries the bare address without the
    // server's port, and Connection: close is sent with it.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().raw.toStdString(),
              "GET /versionhistoryz80.php HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "Accept: */*\r\n"
              "Connection: close\r\n"
              "\r\n");
    // At least connecting, sending, one or more receiving reports with a running count, and
    // completed. The second-last status counts the whole answer, status line and headers included,
    // not only the page.
    ASSERT_GE(statuses.size(), 4);
    EXPECT_EQ(statuses[0], QStringLiteral("Connecting to Quillmarn..."));
    EXPECT_EQ(statuses[1], QStringLiteral("Sending request to Quillmarn..."));
    EXPECT_EQ(statuses[statuses.size() - 2],
              QStringLiteral("Receiving response from Quillmarn (%1 bytes received).")
                  .arg(answer.size()));
    // The completed status carries the same total byte count.
    EXPECT_EQ(statuses.back(), corvantis_test::completed_status(answer.size()));
    EXPECT_EQ(check.view().verdict, Verdict::up_to_date);
    // The log opens with a heading line and a blank line, then the release heading with its date
    // joined after five spaces and the tags stripped.
    EXPECT_EQ(check.view().log.toStdString(),
              "Z80 Corvantis Version Log File\r\n\r\n"
              "News in version 11.673     (17.05.2023)\r\nFaster listings\r\n");
}

TEST(UpdateCheck, HonoursTheAnswersStatusLengthAndEnd)
{
    // Declares 5,000 bytes but sends only the short page, so the body never completes and a reset
    // or close ends the check with the error status.
    const QByteArray partial =
        "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + other_version_page;
    struct Case {
        const char* name;
        QByteArray bytes;
        Then then;
        std::chrono::milliseconds limit;
        Verdict verdict;
        const char* log_start;   // nullptr: the error status with an empty log
    };
    // Error pages still count as a completed answer with an explanatory log, while broken
    // transfers give the error status. The "over 1 MB" body alone is answer_cap bytes, so with its
    // headers it passes the cap.
    const Case cases[] = {
        {"same version", LoopbackServer::reply("HTTP/1.1 200 OK", same_version_page), Then::close,
         30s, Verdict::up_to_date, "Z80 Corvantis Version Log File\r\n"},
        {"other version, chunked", chunked(other_version_page), Then::close, 30s,
         Verdict::new_release,
         "The version currently installed: 11.673\r\n"
         "The version of the latest release: 11.700\r\n"},
        {"404", LoopbackServer::reply("HTTP/1.1 404 Not Found", "<p>News in version 9</p>"),
         Then::close, 30s, Verdict::none, "No version log was received (HTTP/1.1 404 Not Found)."},
        {"301",
         LoopbackServer::reply("HTTP/1.1 301 Moved Permanently", "",
                               "Location: https://127.0.0.1/\r\n"),
         Then::close, 30s, Verdict::none,
         "No version log was received (HTTP/1.1 301 Moved Permanently)."},
        {"500", LoopbackServer::reply("HTTP/1.1 500 Internal Server Error", "oops"), Then::close,
         30s, Verdict::none, "No version log was received (HTTP/1.1 500 Internal Server Error)."},
        {"empty page", LoopbackServer::reply("HTTP/1.1 200 OK", ""), Then::close, 30s,
         Verdict::none, "No version log was received (empty page)."},
        {"no blank line after the headers",
         "HTTP/1.1 200 OK\r\nServer: x\r\n<p>News in version 11.700</p>\r\n<p>Sorted</p>\r\n",
         Then::close, 30s, Verdict::none, "No version log was received (no HTTP answer)."},
        // A whole answer of declared length needs no close.
        {"whole answer, server stays", LoopbackServer::reply("HTTP/1.1 200 OK", same_version_page),
         Then::stay_open, 30s, Verdict::up_to_date, "Z80 Corvantis Version Log File\r\n"},
        {"reset mid-body", partial, Then::reset, 30s, Verdict::none, nullptr},
        {"closed mid-body", partial, Then::close, 30s, Verdict::none, nullptr},
        {"never closing", "HTTP/1.1 200 OK\r\n\r\nNews in version 11.700", Then::stay_open, 300ms,
         Verdict::none, nullptr},
        {"over 1 MB", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(UpdateCheck::answer_cap, 'x'),
         Then::close, 30s, Verdict::none, nullptr},
        // Bytes that are no page must not pass for a release with a garbage version.
        {"random bytes after 200 OK",
         LoopbackServer::reply("HTTP/1.1 200 OK", QByteArray("\x01\x9f\xe2\x80zq\x7f\x10X#%&\x02"
                                                             "\xff\xfe\r\n\x05\x06\x07\x08")),
         Then::close, 30s, Verdict::none, "No version log was received (no version on the page)."},
        {"version of 41 characters",
         LoopbackServer::reply("HTTP/1.1 200 OK",
                               "<p>News in version " + QByteArray(41, '9') + "</p>\r\n"),
         Then::close, 30s, Verdict::none, "No version log was received (no version on the page)."},
    };
    // Each case gets a fresh server and check, so nothing carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.answer(page_path, {c.bytes, c.then});
        UpdateCheck check(corvantis_test::loopback_config(server.port()));
        // The never-closing case relies on its 300 ms limit to end the check; the others have 30
        // seconds.
        check.set_time_limit(c.limit);
        run(check);
        EXPECT_EQ(check.view().verdict, c.verdict);
        // Where the answer was read whole, even an error page, the status is completed with the
        // full byte count. Otherwise the status is the error one and the log stays empty.
        if (c.log_start) {
            EXPECT_EQ(check.view().status, corvantis_test::completed_status(c.bytes.size()));
            EXPECT_TRUE(check.view().log.startsWith(QString::fromLatin1(c.log_start)))
                << check.view().log.toStdString();
        } else {
            EXPECT_EQ(check.view().status, update_error_status);
            EXPECT_EQ(check.view().log, QString());
        }
        // found_version is set only for a new release and stays empty for every other verdict.
        EXPECT_EQ(check.found_version(),
                  c.verdict == Verdict::new_release ? QStringLiteral("11.700") : QString());
    }
}

TEST(UpdateCheck, PageInSmallPiecesIsReadWhole)
{
    // Nearly the cap, chunked, and sent 100 bytes at a time: every piece is one
    // arrival. Read anew at each arrival, the page took over ten seconds of the
    // thread; read once, a fraction of one, far inside the limit set here.
    QByteArray page = other_version_page;
    while (page.size() < 800 * 1024) page += "<p>A line of older history, long enough.</p>\r\n";
    // The page is grown past 800 KB before chunking, so the answer has thousands of 100-byte
    // pieces.
    const QByteArray bytes = chunked(page);
    // Staying under the cap ensures that only the reading cost, not the cap, can fail this test.
    ASSERT_LT(bytes.size(), UpdateCheck::answer_cap);
    LoopbackServer server;
    // The third value is the piece size, in bytes, of each separate send.
    server.answer(page_path, {bytes, Then::close, 100});
    UpdateCheck check(corvantis_test::loopback_config(server.port()));
    int arrivals = 0;
    // An event loop of its own: a polling wait would pace the pieces itself.
    QEventLoop loop;
    QObject::connect(&check, &UpdateCheck::changed, &loop, [&] {
        // Counts each receiving report as one arrival and leaves the loop once the check is no
        // longer going online.
        if (check.view().status.startsWith(QStringLiteral("Receiving"))) ++arrivals;
        if (!check.view().going_online) loop.quit();
    });
    // Six seconds is far below the time a reread at every arrival would take, so such a reread
    // ends in the error status.
    check.set_time_limit(6s);
    check.go_online();
    loop.exec();
    EXPECT_EQ(check.view().status, corvantis_test::completed_status(bytes.size()));
    EXPECT_EQ(check.view().verdict, Verdict::new_release);
    EXPECT_EQ(check.found_version(), QStringLiteral("11.700"));
    // More than 1,000 reports shows the page truly arrived in pieces, not in a few large reads.
    EXPECT_GT(arrivals, 1000);   // it came in pieces indeed
}

TEST(UpdateCheck, DeletedDuringARequestRunsNoHandlerAfterwards)
{
    // One case is deleted before any answer byte arrives, the other midway through a body declared
    // at 5,000 bytes. The server stays open in both, so the check is still busy when deleted.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"waiting for the answer", ""},
        {"halfway through the body", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<p>News in"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.answer(page_path, {c.bytes, Then::stay_open});
        auto check = std::make_unique<UpdateCheck>(corvantis_test::loopback_config(server.port()));
        check->go_online();
        // Waits until the request has reached the server and the status shows sending, or
        // receiving once bytes have arrived.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return server.requests().size() == 1
                       && check->view().status.startsWith(
                           QLatin1String(c.bytes.isEmpty() ? "Sending" : "Receiving"));
            },
            20000));
        bool deleting = false;
        int reports_while_deleting = 0;
        // Connected only now, so only reports made during or after the deletion are counted.
        QObject::connect(check.get(), &UpdateCheck::changed, [&] {
            if (deleting) ++reports_while_deleting;
        });
        deleting = true;
        // Destroys the check while its request is still open.
        check.reset();
        EXPECT_EQ(reports_while_deleting, 0);
        // Once the server sees the connection end, whatever the socket left queued
        // has had its turn and found nothing to call.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.closed() == 1; }, 20000));
        // Checked again after the connection has ended, to catch handlers queued before the
        // deletion.
        EXPECT_EQ(reports_while_deleting, 0);
    }
}

TEST(UpdateCheck, BuildWithoutAHostSaysSoAndConnectsNowhere)
{
    // The reserved name in any letter case, with a trailing dot, and an empty host must all count
    // as no host.
    for (const char* host : {"z80corvantis.invalid", "Z80Corvantis.INVALID", "a.invalid.", ""}) {
        SCOPED_TRACE(host);
        LoopbackServer server;
        NetConfig config = corvantis_test::loopback_config(server.port());
        config.update_host = QString::fromLatin1(host);
        UpdateCheck check(config);
        check.go_online();
        // With no host the check ends inside go_online itself, so going_online is already false on
        // return.
        EXPECT_FALSE(check.view().going_online);
        EXPECT_EQ(check.view().status,
                  QStringLiteral("Not checked: no web host is configured in this build."));
        EXPECT_EQ(check.view().verdict, Verdict::none);
        // Gives any stray connection attempt 50 ms to reach the server before counting
        // connections.
        QTest::qWait(50);
        EXPECT_EQ(server.connections(), 0);
    }
}

TEST(UpdateCheck, RefusedConnectionEndsWithTheErrorStatus)
{
    // The check targets closed_port, so its connection is refused.
    UpdateCheck check(corvantis_test::loopback_config(LoopbackServer::closed_port()));
    run(check);
    EXPECT_EQ(check.view().status, update_error_status);
    EXPECT_EQ(check.view().verdict, Verdict::none);
    // Tried again, the check starts afresh.
    run(check);
    // The second run ends with the error status again.
    EXPECT_EQ(check.view().status, update_error_status);
}

TEST(SilentUpdateCheck, AsksOnlyWhenAnotherVersionWasFound)
{
    // The exact question asked for another version, naming the found version 11.700.
    const QString question = QStringLiteral(
        "There is a new software release available for download:\r\n"
        "Z80 Corvantis v11.700\r\n"
        "Would you like to visit Quillmarn download page?");
    struct Case {
        const char* name;
        QByteArray bytes;   // empty: nothing listens
        Then then;
        platform::Answer answer;
        bool asked, opened;
    };
    // Only another version leads to a question; Yes opens the download page, No opens nothing. The
    // stay-open case sends headers but never ends its answer.
    const Case cases[] = {
        {"other version, Yes", LoopbackServer::reply("HTTP/1.1 200 OK", other_version_page),
         Then::close, platform::Answer::yes, true, true},
        {"other version, No", LoopbackServer::reply("HTTP/1.1 200 OK", other_version_page),
         Then::close, platform::Answer::no, true, false},
        {"same version", LoopbackServer::reply("HTTP/1.1 200 OK", same_version_page), Then::close,
         platform::Answer::yes, false, false},
        // Abandoned at the end without a word.
        {"no answer in time", "HTTP/1.1 200 OK\r\n\r\n", Then::stay_open, platform::Answer::yes,
         false, false},
        {"nothing listens", "", Then::close, platform::Answer::yes, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.answer(page_path, {c.bytes, c.then});
        // A case with empty bytes targets closed_port, so no server receives the request.
        UpdateCheck check(corvantis_test::loopback_config(
            c.bytes.isEmpty() ? LoopbackServer::closed_port() : server.port()));
        platform::ScriptedDialogService dialogs;
        // The dialog service answers the one question with the case's answer.
        dialogs.script_messages({c.answer});
        QList<QUrl> opened;
        SilentUpdateCheck silent(
            check, dialogs, [&](const QUrl& u) { opened << u; }, 60ms);
        QSignalSpy ended(&silent, &SilentUpdateCheck::ended);
        silent.start();
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_FALSE(silent.running());
        EXPECT_FALSE(check.view().going_online);
        // The question is asked only in the two other-version cases.
        EXPECT_EQ(dialogs.messages(), c.asked ? QStringList{question} : QStringList{});
        EXPECT_EQ(
            opened,
            c.opened ? QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:8443/downloadspage.php"))}
                     : QList<QUrl>{});
        EXPECT_EQ(server.requests().size(), c.bytes.isEmpty() ? 0 : 1);
        // After a further 200 ms, ended has still fired only once.
        QTest::qWait(200);
        EXPECT_EQ(ended.size(), 1);
    }
}
