#include "loopback_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>

namespace corvantis_test {

namespace {

// Splits what a connection sent once the request is whole; none before.
std::optional<LoopbackServer::Request> whole_request(const QByteArray& raw)
{
    // The blank line ends the headers; until it has arrived nothing can be parsed, so the caller
    // keeps reading.
    const qsizetype head_end = raw.indexOf("\r\n\r\n");
    if (head_end < 0) return std::nullopt;
    LoopbackServer::Request r;
    r.raw = raw;
    // value() gives an empty array for a missing element, so a request line without spaces yields
    // an empty method or target rather than failing.
    const QList<QByteArray> first = raw.left(raw.indexOf("\r\n")).split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    // A missing or non-numeric Content-Length converts to 0, so such a request is whole as soon as
    // its headers are.
    const qsizetype length = r.header("Content-Length").toLongLong();
    // Example: headers ending at 40 with Content-Length 10 need 40 + 4 + 10 = 54 bytes; with 50
    // received this returns none and the next readyRead tries again.
    if (raw.size() < head_end + 4 + length) return std::nullopt;
    // Bytes past the declared length are left out of body but stay in raw.
    r.body = raw.mid(head_end + 4, length);
    return r;
}

}   // namespace

// Only the header block is searched, the first matching line wins, and the trailing '\r' left by
// splitting on '\n' is removed by trimmed().
QByteArray LoopbackServer::Request::header(const QByteArray& name) const
{
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines that start with a colon, which have no name.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    // An absent header and one with an empty value both come back empty.
    return {};
}

LoopbackServer::LoopbackServer(std::optional<QSslConfiguration> tls)
{
    // Both kinds are held as a QTcpServer, so everything after construction is shared by plain and
    // TLS servers.
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // One signal can stand for several queued connections, so the loop drains them all.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) take(s);
    });
    // EXPECT rather than ASSERT: a failed listen marks the test failed but the object is still
    // built, and port() then reports 0.
    EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost)) << "no loopback port to listen on";
}

LoopbackServer::~LoopbackServer() = default;

void LoopbackServer::take(QTcpSocket* socket)
{
    // Counts every accepted socket, including those that never send a whole request.
    ++m_connections;
    // Parented to the server, sockets are not deleted on disconnect and live until the server is
    // destroyed.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
    // Shared so the one buffer outlives this call and is the same in every run of the readyRead
    // handler.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        // The whole buffer is parsed again after each read, so a request split over many reads is
        // found once its last byte comes.
        const auto request = whole_request(*received);
        if (!request) return;
        m_requests.push_back(*request);
        // One request per connection: later bytes on this socket are neither recorded nor
        // answered.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        const qsizetype query = request->target.indexOf('?');
        // Example: a target "/a.php?x=1" looks up "/a.php", while the recorded target keeps the
        // query.
        const QByteArray path = query < 0 ? request->target : request->target.left(query);
        const Answer a = m_answers.value(
            path, {reply("HTTP/1.1 404 Not Found", "<html>not here</html>"), Then::close});
        write_answer(socket, a);
    });
}

void LoopbackServer::write_answer(QTcpSocket* socket, const Answer& a)
{
    // A zero or negative piece size sends everything in one write.
    if (a.piece <= 0) {
        socket->write(a.bytes);
        socket->flush();
        end(socket, a.then);
        return;
    }
    // The client reads between the pieces, as from a slow server.
    auto* timer = new QTimer(socket);
    timer->setInterval(a.every);
    // A value-captured lambda cannot change its copies, so the write position lives behind a
    // shared pointer.
    auto at = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, a, at] {
        // When the client has gone, writing stops and end is not called.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // mid() clamps at the end, so the last piece may be short: 10 bytes in pieces of 4 go as
        // 4, 4 and 2, after which at is 12 and end runs.
        socket->write(a.bytes.mid(*at, a.piece));
        socket->flush();
        *at += a.piece;
        if (*at < a.bytes.size()) return;
        timer->stop();
        end(socket, a.then);
    });
    timer->start();
}

void LoopbackServer::end(QTcpSocket* socket, Then then)
{
    switch (then) {
    // disconnectFromHost waits for bytes still queued before closing.
    case Then::close: socket->disconnectFromHost(); break;
    // Linger on with a zero timeout makes the kernel send a reset instead of a normal close; abort
    // then drops the socket at once.
    case Then::reset: {
        // A zero linger turns the close into a reset.
        ::linger l{1, 0};
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l,
                     sizeof l);
        socket->abort();
        break;
    }
    // The connection ends only when the client closes it, and only then is it counted in closed().
    case Then::stay_open: break;
    }
}

QByteArray LoopbackServer::reply(const QByteArray& status_line, const QByteArray& body,
                                 const QByteArray& headers)
{
    // Each header passed in must end with "\r\n". Example: reply("HTTP/1.1 200 OK", "abc") gives
    // the status line, "Content-Length: 3", "Connection: close", a blank line and "abc".
    return status_line + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers
           + "Connection: close\r\n\r\n" + body;
}

quint16 LoopbackServer::closed_port()
{
    // Listening without a port lets the system choose a free one; after close nothing here listens
    // on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

std::optional<TestCertificates> load_test_certificates()
{
    // The folder is fixed when the tests are built.
    const QString folder = QStringLiteral(CORVANTIS_TEST_CERTIFICATES);
    // A missing file adds a non-fatal failure and reads as empty, so all five files are tried and
    // each missing one is reported.
    const auto read = [&](const char* name) -> QByteArray {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "test certificate file missing: " << f.fileName().toStdString();
            return {};
        }
        return f.readAll();
    };
    const QByteArray ca = read("ca.pem"), server = read("server.pem"),
                     server_key = read("server.key"), stranger = read("stranger.pem"),
                     stranger_key = read("stranger.key");
    // An empty file also returns none, without a failure of its own.
    if (ca.isEmpty() || server.isEmpty() || server_key.isEmpty() || stranger.isEmpty()
        || stranger_key.isEmpty())
        return std::nullopt;

    const auto server_config = [](const QByteArray& cert, const QByteArray& key) {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(QSslCertificate(cert, QSsl::Pem));
        // The keys are read as EC keys.
        c.setPrivateKey(QSslKey(key, QSsl::Ec, QSsl::Pem));
        // The test servers never ask the client for a certificate.
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        return c;
    };
    TestCertificates t;
    t.trusted_server = server_config(server, server_key);
    t.stranger_server = server_config(stranger, stranger_key);
    t.client = QSslConfiguration::defaultConfiguration();
    // Replacing the CA list leaves the test CA as the only one the client accepts, so the stranger
    // server fails verification.
    t.client.setCaCertificates({QSslCertificate(ca, QSsl::Pem)});
    return t;
}

// Only host, site name and the two ports are set; every other field keeps its default.
services::NetConfig loopback_config(quint16 http_port, quint16 https_port)
{
    services::NetConfig c;
    c.update_host = QStringLiteral("127.0.0.1");
    c.site_name = QStringLiteral("Test Site");
    c.http_port = http_port;
    c.https_port = https_port;
    return c;
}

QString completed_status(qsizetype bytes)
{
    // The text must match the update check window's status exactly, since the tests compare the
    // whole string.
    return QStringLiteral("Response from Quillmarn completed (%1 bytes received total).")
        .arg(bytes);
}

}   // namespace corvantis_test
