#pragma once

#include "services/network/update_config.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <chrono>
#include <memory>
#include <optional>

namespace corvantis_test {

// A web server on 127.0.0.1 for the network tests: plain TCP, or TLS with a test
// certificate. Each connection's request is recorded and gets the scripted
// answer of its path (404 when none is scripted).
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    // What the server does once its bytes are written.
    enum class Then { close, reset, stay_open };
    struct Answer {
        QByteArray bytes;
        Then then = Then::close;
        // Written in pieces of this many bytes, one per `every` (0: all at once).
        qsizetype piece = 0;
        std::chrono::milliseconds every{0};
    };
    struct Request {
        QByteArray raw;   // the bytes as received, headers and body
        QByteArray method, target, body;
        QByteArray header(const QByteArray& name) const;   // name in any case
    };

    explicit LoopbackServer(std::optional<QSslConfiguration> tls = std::nullopt);
    ~LoopbackServer() override;

    quint16 port() const { return m_server->serverPort(); }
    void answer(const QByteArray& path, Answer a) { m_answers[path] = std::move(a); }
    const QList<Request>& requests() const { return m_requests; }
    int connections() const { return m_connections; }
    // Connections that have ended, whichever side closed them.
    int closed() const { return m_closed; }

    // An HTTP answer with its length declared.
    static QByteArray reply(const QByteArray& status_line, const QByteArray& body,
                            const QByteArray& headers = {});
    // A port on 127.0.0.1 where nothing listens.
    static quint16 closed_port();

private:
    void take(class QTcpSocket* socket);
    static void write_answer(QTcpSocket* socket, const Answer& a);
    static void end(QTcpSocket* socket, Then then);

    std::unique_ptr<QTcpServer> m_server;
    QMap<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    int m_connections = 0;
    int m_closed = 0;
};

// The update host and the bug report site on 127.0.0.1, named "Test Site".
services::NetConfig loopback_config(quint16 http_port, quint16 https_port = 8443);
// The update check's status once a whole answer of that many bytes has come.
QString completed_status(qsizetype bytes);

// The test certificates, made when the tests are built: a CA the tests trust, a
// server certificate it signed, and one signed by a CA no one trusts.
struct TestCertificates {
    QSslConfiguration trusted_server;    // certificate and key of the server
    QSslConfiguration stranger_server;   // signed by a CA the client does not know
    QSslConfiguration client;            // trusts the test CA, and only it
};
// Fails the calling test, naming the folder, when the files are not there.
std::optional<TestCertificates> load_test_certificates();

}   // namespace corvantis_test
