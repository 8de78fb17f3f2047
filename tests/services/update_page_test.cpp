/*
 * Unit tests for the parts of the update check that work without a network. They cover the request
 * path built from the title, and the reading of an HTTP answer both at once with read_http_reply
 * and piece by piece with HttpReplyReader. Further tests cover the UTF-8 flag, turning the history
 * page into a plain log with its latest version, and the verdict and text from update_result. The
 * last test covers whether a NetConfig host counts as configured. Each test runs a table of cases
 * and compares every field.
 */
#include "services/network/update_page.h"

#include "services/network/update_config.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

// Converting to std::string makes gtest print failing text readably.
std::string s(const QString& t)
{
    return t.toStdString();
}

// The installed title and version handed to update_result; a page whose latest version equals
// 11.673 is up to date.
const QString title = QStringLiteral("Z80 Corvantis");
const QString version = QStringLiteral("11.673");

// Two releases, each with its date two lines below its heading, a line of only
// a number, blanks and &nbsp; to fold, and a run of empty lines to shorten.
const char history_page[] =
    "<html><body>\r\n"
    "<h1>Version history</h1>\r\n"
    "<p>News in version 11.673</p>\r\n"
    "\r\n"
    "<p>(17.05.2023)</p>\r\n"
    "<ul>\r\n"
    "  <li>Faster   assembler&nbsp; listings</li>\r\n"
    "  <li>42</li>\r\n"
    "  <li>fixes</li>\r\n"
    "</ul>\r\n"
    "<br>\r\n"
    "<br>\r\n"
    "<p>News in version 11.600</p>\r\n"
    "\r\n"
    "<p>(02.01.2023)</p>\r\n"
    "<p>First release of the watch window</p>\r\n"
    "</body></html>\r\n";

// The expected log has no text from before the first heading and opens with a blank line. Each
// heading is joined to its date by five spaces, tags are dropped, and runs of blanks and &nbsp;
// fold to one space. "42" and "fixes" are dropped as five characters or fewer, the empty tag lines
// collapse into one blank line, and every line ends in CR LF.
const char history_log[] =
    "\r\n"
    "News in version 11.673     (17.05.2023)\r\n"
    "Faster assembler listings\r\n"
    "\r\n"
    "News in version 11.600     (02.01.2023)\r\n"
    "First release of the watch window\r\n";

// Builds a complete 200 reply directly, so update_result can be tested without reading any bytes.
HttpReply ok_reply(const QByteArray& body)
{
    HttpReply r;
    r.state = ReplyState::complete;
    r.status = 200;
    r.status_line = "HTTP/1.1 200 OK";
    r.body = body;
    return r;
}

}   // namespace

TEST(UpdateRequest, PathIsTheTitlesFirstWordInLowerCase)
{
    // The path is "versionhistory", the title's first word in lower case, then ".php"; the title
    // here gives "z80".
    EXPECT_EQ(s(update_request_path(title)), "/versionhistoryz80.php");
    EXPECT_EQ(s(update_request_path(QStringLiteral("Corvantis"))), "/versionhistorycorvantis.php");
}

TEST(HttpReply, ReadsStatusLengthAndChunksAsTheBytesArrive)
{
    const QByteArray head200 = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* name;
        QByteArray raw;
        bool closed;
        ReplyState state;
        int status;
        QByteArray body;
    };
    // A body past its declared length is cut off, a length of -5 is malformed, and a 101 answer is
    // final with all later bytes as its body. A chunk-size line is allowed 1,024 bytes: "5;" plus
    // 1,022 passes, one more is malformed.
    const Case cases[] = {
        {"length, all there", head200 + "Content-Length: 5\r\n\r\nHello", false,
         ReplyState::complete, 200, "Hello"},
        {"length, bytes beyond it dropped", head200 + "Content-Length: 2\r\n\r\nHello", false,
         ReplyState::complete, 200, "He"},
        {"length, more to come", head200 + "Content-Length: 9\r\n\r\nHello", false,
         ReplyState::incomplete, 200, ""},
        {"length, closed before its end", head200 + "Content-Length: 9\r\n\r\nHello", true,
         ReplyState::truncated, 200, ""},
        {"chunks joined, extension ignored",
         head200 + "Transfer-Encoding: chunked\r\n\r\n5\r\nHello\r\n6;x=1\r\n World\r\n0\r\n\r\n",
         false, ReplyState::complete, 200, "Hello World"},
        {"header names in any case",
         head200 + "TRANSFER-ENCODING: Chunked\r\n\r\na\r\n0123456789\r\n0\r\n", false,
         ReplyState::complete, 200, "0123456789"},
        {"chunks, last one not yet there",
         head200 + "Transfer-Encoding: chunked\r\n\r\n5\r\nHello\r\n", false,
         ReplyState::incomplete, 200, ""},
        {"chunks, closed in the middle of one",
         head200 + "Transfer-Encoding: chunked\r\n\r\n9\r\nHello", true, ReplyState::truncated, 200,
         ""},
        {"chunk size not hexadecimal",
         head200 + "Transfer-Encoding: chunked\r\n\r\nzz\r\nHello\r\n0\r\n\r\n", false,
         ReplyState::malformed, 200, ""},
        {"chunk not ended by CR LF",
         head200 + "Transfer-Encoding: chunked\r\n\r\n2\r\nHello\r\n0\r\n\r\n", false,
         ReplyState::malformed, 200, ""},
        {"no length: open", head200 + "\r\nHello", false, ReplyState::incomplete, 200, ""},
        {"no length: ends at the close", head200 + "\r\nHello", true, ReplyState::complete, 200,
         "Hello"},
        {"no blank line after the headers", head200 + "Content-Length: 5\r\nHello", true,
         ReplyState::malformed, 0, ""},
        {"headers still coming", head200 + "Content-Length: 5\r\n", false, ReplyState::incomplete,
         0, ""},
        {"status not three digits", "HTTP/1.1 2x0 OK\r\n\r\n", true, ReplyState::malformed, 0, ""},
        {"not HTTP", "ICY 200 OK\r\n\r\nHello", true, ReplyState::malformed, 0, ""},
        {"length not a number", head200 + "Content-Length: -5\r\n\r\nHello", true,
         ReplyState::malformed, 0, ""},
        {"an error page is read whole too",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", false, ReplyState::complete,
         404, "gone"},
        // Interim answers come before the final one, any number of them.
        {"100 Continue, then the answer",
         "HTTP/1.1 100 Continue\r\n\r\n" + head200 + "Content-Length: 5\r\n\r\nHello", false,
         ReplyState::complete, 200, "Hello"},
        {"103 Early Hints twice, then the answer ends at the close",
         "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 103 Early Hints\r\n\r\n"
             + head200 + "\r\nHello",
         true, ReplyState::complete, 200, "Hello"},
        {"100 Continue alone, closed", "HTTP/1.1 100 Continue\r\n\r\n", true, ReplyState::malformed,
         0, ""},
        {"100 Continue, the answer still coming", "HTTP/1.1 100 Continue\r\n\r\n" + head200, false,
         ReplyState::incomplete, 0, ""},
        // Switching protocols is a final answer: nothing here asked for it.
        {"101 is final", "HTTP/1.1 101 Switching Protocols\r\n\r\n" + head200 + "\r\nHello", true,
         ReplyState::complete, 101, head200 + "\r\nHello"},
        {"chunk size line without end",
         head200 + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray(2000, '0'), false,
         ReplyState::malformed, 200, ""},
        {"chunk size line of 1,024 bytes",
         head200 + "Transfer-Encoding: chunked\r\n\r\n5;" + QByteArray(1022, 'x')
             + "\r\nHello\r\n0\r\n\r\n",
         false, ReplyState::complete, 200, "Hello"},
        {"chunk size line of 1,025 bytes",
         head200 + "Transfer-Encoding: chunked\r\n\r\n5;" + QByteArray(1023, 'x')
             + "\r\nHello\r\n0\r\n\r\n",
         false, ReplyState::malformed, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole answer is read in one call first, as the reference for the piecewise reads.
        const HttpReply r = read_http_reply(c.raw, c.closed);
        EXPECT_EQ(r.state, c.state);
        // A status of 0 in a case means its status is not checked here.
        if (c.status != 0) {
            EXPECT_EQ(r.status, c.status);
        }
        EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
        // Read as it arrives, in pieces cutting every line and chunk, the same.
        for (const qsizetype piece : {1, 2, 3, 7}) {
            SCOPED_TRACE(piece);
            HttpReplyReader reader;
            for (qsizetype at = 0; at < c.raw.size(); at += piece) reader.add(c.raw.mid(at, piece));
            const HttpReply p = reader.reply(c.closed);
            EXPECT_EQ(p.state, c.state);
            EXPECT_EQ(p.status, r.status);
            EXPECT_EQ(p.body.toStdString(), c.body.toStdString());
        }
        // And in two pieces cut anywhere, between a CR and its LF too.
        for (qsizetype cut = 1; cut < c.raw.size(); ++cut) {
            HttpReplyReader reader;
            reader.add(c.raw.left(cut));
            reader.add(c.raw.mid(cut));
            const HttpReply p = reader.reply(c.closed);
            if (p.state == c.state && p.body == c.body) continue;
            // Only the first failing cut is reported, so a broken reader gives one failure instead
            // of hundreds.
            ADD_FAILURE() << "cut at " << cut << " of " << c.raw.size();
            break;
        }
    }
}

TEST(HttpReply, UsesUtf8OnlyWhenThePageDeclaresIt)
{
    const struct {
        const char* content_type;
        bool utf8;
    } cases[] = {{"text/html; charset=UTF-8", true},
                 {"text/html;charset=\"utf-8\"", true},
                 {"text/html; charset=iso-8859-1", false},
                 {"text/html", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content_type);
        // The answer has no body and is marked closed, so only the headers decide the flag.
        const QByteArray raw =
            QByteArray("HTTP/1.1 200 OK\r\nContent-Type: ") + c.content_type + "\r\n\r\n";
        EXPECT_EQ(read_http_reply(raw, true).utf8, c.utf8);
    }
}

TEST(VersionHistory, GluesEachDateToItsReleaseAndDropsShortLines)
{
    struct Case {
        const char* name;
        QString page;
        const char* log;
        const char* latest;
    };
    QString lf_page = QString::fromLatin1(history_page);
    // The LF-only copy must give the same log, so the output lines end in CR LF whatever the input
    // uses.
    lf_page.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const Case cases[] = {
        {"the history page", QString::fromLatin1(history_page), history_log, "11.673"},
        {"the same page with LF line ends", lf_page, history_log, "11.673"},
        // The date right below its heading is no release date: it stays a line of its own.
        {"date on the next line", QStringLiteral("News in version 11.673\r\n(17.05.2023)\r\n"),
         "\r\nNews in version 11.673\r\n(17.05.2023)\r\n", "11.673"},
        {"date not 12 characters", QStringLiteral("News in version 11.673\r\n\r\n(17.5.2023)"),
         "\r\nNews in version 11.673\r\n(17.5.2023)\r\n", "11.673"},
        // Five characters go, six stay.
        {"short lines", QStringLiteral("News in version 2.0\r\nfixes\r\nfixed.\r\n12345\r\n"),
         "\r\nNews in version 2.0\r\nfixed.\r\n", "2.0"},
        {"no heading: the first line is the version",
         QStringLiteral("<p>Beta 2</p>\r\n<p>Some notes here</p>"), "Beta 2\r\nSome notes here\r\n",
         "Beta 2"},
        {"stray > dropped, an open tag runs to the end",
         QStringLiteral("News in version 3.1>\r\nsee <b>notes</b> here\r\n<a href="),
         "\r\nNews in version 3.1\r\nsee notes here\r\n", "3.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionLog v = parse_version_history(c.page);
        EXPECT_EQ(s(v.log), c.log);
        EXPECT_EQ(s(v.latest), c.latest);
    }
}

TEST(UpdateResult, OnlyAWholeVersionPageGivesAVerdict)
{
    // Version 11.600 differs from the installed 11.673, so it counts as a new release.
    const QByteArray older = "<p>News in version 11.600</p>\r\n\r\n<p>(02.01.2023)</p>\r\n";
    HttpReply not_found = ok_reply("<html>gone</html>");
    not_found.status = 404;
    not_found.status_line = "HTTP/1.1 404 Not Found";
    HttpReply moved = ok_reply(history_page);
    moved.status = 301;
    moved.status_line = "HTTP/1.1 301 Moved Permanently";
    HttpReply garbled;
    garbled.state = ReplyState::malformed;
    // The é bytes stay in the log because the reply is flagged UTF-8.
    HttpReply utf8 = ok_reply("News in version 11.673\r\n\r\nCaf\xc3\xa9 menu fixed\r\n");
    utf8.utf8 = true;

    struct Case {
        const char* name;
        HttpReply reply;
        Verdict verdict;
        const char* found;
        std::string text;
    };
    const std::string log_head = "Z80 Corvantis Version Log File\r\n";
    // An empty page and a page of only tags and short lines both read as an empty page. A version
    // may have up to 40 characters, and a version with a control character is rejected as no
    // version.
    const Case cases[] = {
        {"same version", ok_reply(history_page), Verdict::up_to_date, "", log_head + history_log},
        // A plain inequality: an older version on the server is a new release too.
        {"older version", ok_reply(older), Verdict::new_release, "11.600",
         "The version currently installed: 11.673\r\n"
         "The version of the latest release: 11.600\r\n\r\n"
             + log_head + "\r\nNews in version 11.600     (02.01.2023)\r\n"},
        {"error page", not_found, Verdict::none, "",
         "No version log was received (HTTP/1.1 404 Not Found)."},
        {"redirect", moved, Verdict::none, "",
         "No version log was received (HTTP/1.1 301 Moved Permanently)."},
        {"empty page", ok_reply(""), Verdict::none, "",
         "No version log was received (empty page)."},
        {"only tags and short lines", ok_reply("<html>\r\n<p>1.0</p>\r\n</html>"), Verdict::none,
         "", "No version log was received (empty page)."},
        {"no HTTP answer", garbled, Verdict::none, "",
         "No version log was received (no HTTP answer)."},
        {"UTF-8 page", utf8, Verdict::up_to_date, "",
         log_head + "\r\nNews in version 11.673\r\nCaf\xc3\xa9 menu fixed\r\n"},
        {"version of 40 characters", ok_reply("News in version " + QByteArray(40, '9')),
         Verdict::new_release, "9999999999999999999999999999999999999999",
         "The version currently installed: 11.673\r\n"
         "The version of the latest release: 9999999999999999999999999999999999999999\r\n\r\n"
             + log_head + "\r\nNews in version 9999999999999999999999999999999999999999\r\n"},
        {"version of 41 characters", ok_reply("News in version " + QByteArray(41, '9')),
         Verdict::none, "", "No version log was received (no version on the page)."},
        {"control character in the version", ok_reply("News in version 11.7\x1b[2J"), Verdict::none,
         "", "No version log was received (no version on the page)."},
        {"bytes beyond ASCII", ok_reply("\x93\xa7\xfe\xc1 garbage\r\nmore"), Verdict::none, "",
         "No version log was received (no version on the page)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The verdict, found version and text come from the reply together with the installed
        // title and version.
        const UpdateResult r = update_result(c.reply, title, version);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(s(r.found_version), c.found);
        EXPECT_EQ(s(r.text), c.text);
    }
}

TEST(NetConfig, ABuildUnderTheReservedNameHasNoHost)
{
    const struct {
        const char* host;
        bool configured;
    } cases[] = {{"z80corvantis.invalid", false},
                 {"Z80CORVANTIS.INVALID", false},
                 {"z80corvantis.invalid.", false},
                 {"invalid", false},
                 {"", false},
                 {"127.0.0.1", true},
                 {"invalid.example.org", true},
                 {"example.org", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        NetConfig config;
        config.update_host = QString::fromLatin1(c.host);
        EXPECT_EQ(host_configured(config), c.configured);
    }
}
