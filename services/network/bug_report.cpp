/*
 * Sends a bug report over HTTPS in two requests: it loads the report page, fills in its form and
 * posts it. send checks the input and starts one deadline for the whole exchange. follow opens a
 * fresh socket for each request, send_request writes it once encryption is up, and take_data feeds
 * the answer to a reader. conclude follows same-site redirects, then calls the member stored in
 * m_done: page_loaded first, then submission_answered. m_state and m_sending make late callbacks
 * do nothing, and failed or cancel reset everything.
 */
#include "services/network/bug_report.h"

#include "services/network/bug_report_form.h"
#include "services/network/bug_report_system.h"
#include "shell/box_text.h"

#include <QSslSocket>
#include <QUuid>
#include <QtDebug>
#include <algorithm>

namespace services {

namespace {

// The lowercased copy only locates "charset="; the name is cut from the original, so `text/html;
// Charset="UTF-8"; x=y` gives `UTF-8`. Empty when there is no charset.
QByteArray charset_of(const QByteArray& content_type)
{
    const qsizetype at = content_type.toLower().indexOf("charset=");
    if (at < 0) return {};
    QByteArray name = content_type.mid(at + 8);
    if (const qsizetype end = name.indexOf(';'); end >= 0) name.truncate(end);
    return name.trimmed().replace("\"", "");
}

// 1500 ms reads "No answer within 1.5 s."
QString no_answer_within(std::chrono::milliseconds limit)
{
    return QStringLiteral("No answer within %1 s.").arg(static_cast<double>(limit.count()) / 1000);
}

// "The site answered 404 Not Found.": the status line's code and reason.
QString refusal_of(const HttpReply& reply)
{
    // The reason is everything after the second blank, so it may contain blanks: "HTTP/1.1 404 Not
    // Found" gives mid(8+3+2) = "Not Found". A line of fewer than three parts gives an empty
    // reason.
    const QList<QByteArray> parts = reply.status_line.split(' ');
    const QByteArray reason = parts.size() > 2
                                  ? reply.status_line.mid(parts[0].size() + parts[1].size() + 2)
                                  : QByteArray();
    return QStringLiteral("The site answered %1 %2.")
        .arg(reply.status)
        .arg(QString::fromLatin1(reason));
}

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_site(const QUrl& a, const QUrl& b)
{
    // port(443) makes a URL without a port equal to one that states 443.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(443) == b.port(443);
}

// "xpackage": the title's first word and its blank, then the product family name.
QString package_name()
{
    // With no blank, indexOf gives -1 and left(0) is empty, so only the family name remains.
    const qsizetype blank = shell::app_title.indexOf(QLatin1Char(' '));
    return shell::app_title.left(blank + 1) + QStringLiteral("Corvantis");
}

}   // namespace

BugReport::BugReport(NetConfig config, QString system_report, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_system_report(std::move(system_report))
{
    // The timer runs once for the whole send, covering both requests and every redirect. A timeout
    // counts only while sending.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_sending) failed(no_answer_within(m_time_limit));
    });
}

BugReport::~BugReport()
{
    // Stopping the timer and the socket first keeps their signals from reaching an object being
    // destroyed.
    m_deadline.stop();
    drop_connection();
}

void BugReport::send(const QString& name, const QString& email, const QString& user_text)
{
    // A send already running is ignored silently. Of the refusals that follow, only the missing
    // host sets m_failure.
    if (m_sending) return;
    if (m_report_sent) {
        set_status(QStringLiteral("This report has been already sent."));
        return;
    }
    if (!report_fields_ok(name, email, user_text)) {
        set_status(QStringLiteral("You should fill in all fields correctly."));
        return;
    }
    if (!host_configured(m_config)) {
        m_failure = no_host_reason;
        set_status(QStringLiteral("Not sent: ") + no_host_reason + QLatin1Char('.'));
        return;
    }
    m_name = name;
    m_email = email;
    m_user_text = user_text;
    // The user's own text goes to the clipboard before any network step; page_loaded replaces it
    // with the full message.
    if (m_to_clipboard) m_to_clipboard(user_text);
    m_sending = true;
    m_failure.clear();
    m_answer_peak = 0;
    m_redirects = 0;
    m_state = ReportState::page_requested;
    // The redirect counter is reset only here, so its limit spans the page and the submission
    // together.
    m_deadline.start(m_time_limit);
    set_status(QStringLiteral("Connecting to ") + m_config.site_name + QStringLiteral("..."));
    follow({"GET", bug_report_page_url(m_config), {}, {}}, &BugReport::page_loaded);
}

void BugReport::follow(Request request, Done done)
{
    // The previous socket is dropped and the reader and counters are reset, so no byte of an
    // earlier answer counts toward this one.
    drop_connection();
    m_request = std::move(request);
    m_done = done;
    m_reader = HttpReplyReader();
    m_answer_bytes = 0;
    m_request_sent = false;
    m_ssl_failure.clear();
    auto* socket = new QSslSocket(this);
    m_socket = socket;
    socket->setSslConfiguration(m_ssl ? *m_ssl : QSslConfiguration::defaultConfiguration());
    socket->setPeerVerifyName(m_request.url.host());
    connect(socket, &QSslSocket::encrypted, this, &BugReport::send_request);
    connect(socket, &QSslSocket::readyRead, this, &BugReport::take_data);
    connect(socket, &QSslSocket::disconnected, this, &BugReport::peer_closed);
    connect(socket, &QSslSocket::errorOccurred, this, &BugReport::socket_error);
    // Only the text is kept here; socket_error reports it when the handshake fails.
    connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& e : errors) texts << e.errorString();
        m_ssl_failure = QStringLiteral("SSL handshake failed: ") + texts.join(QStringLiteral(", "));
    });
    socket->connectToHostEncrypted(m_request.url.host(),
                                   static_cast<quint16>(m_request.url.port(443)));
}

void BugReport::send_request()
{
    if (!m_sending || !m_socket) return;
    const QUrl& url = m_request.url;
    // Only the path and query remain; an empty one becomes "/".
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) target = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // The Host header names the port only when it is not 443, e.g. "example:8443".
    if (url.port(443) != 443) host += ':' + QByteArray::number(url.port());
    QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host
                      + "\r\nAccept: */*\r\nConnection: close\r\n";
    if (!m_request.content_type.isEmpty())
        head += "Content-Type: " + m_request.content_type + "\r\n";
    // Every request other than GET states a length, 0 for an empty body. The blank line that ends
    // the head is added at the write.
    if (m_request.method != "GET")
        head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    m_socket->write(head + "\r\n" + m_request.body);
    m_request_sent = true;
}

void BugReport::take_data()
{
    // Never more than the cap and one byte in hand: what is still on its way waits in
    // the connection.
    while (m_sending && m_socket && m_socket->bytesAvailable() > 0) {
        // The read is sized to reach at most one byte past the cap: a reader holding cap − 10
        // bytes reads at most 11. Going past the cap fails the report.
        const QByteArray data = m_socket->read(answer_cap + 1 - m_reader.size());
        m_answer_bytes = m_reader.size() + data.size();
        m_answer_peak = std::max(m_answer_peak, m_answer_bytes);
        if (m_answer_bytes > answer_cap) {
            failed(QStringLiteral("The answer is larger than 1 MB."));
            return;
        }
        // A body of declared length is done at its end, whether or not the site closes.
        if (m_reader.add(data)) {
            // Here false, and in peer_closed true, once the site has closed.
            conclude(m_reader.reply(false));
            return;
        }
    }
}

void BugReport::peer_closed()
{
    if (!m_sending || !m_socket) return;
    // Data still buffered is read first. Reading it may conclude or fail the report, which is why
    // the guard is checked again.
    take_data();
    if (!m_sending || !m_socket) return;
    // Posted once: a site that closes without an answer gets no second copy.
    if (m_reader.size() == 0) {
        failed(QStringLiteral("The site closed the connection without an answer."));
        return;
    }
    conclude(m_reader.reply(true));
}

void BugReport::socket_error(QAbstractSocket::SocketError error)
{
    if (!m_sending || !m_socket) return;
    // The site closing after its answer is the normal end; one that closes too early
    // shows there as an answer cut short.
    if (error == QAbstractSocket::RemoteHostClosedError && m_request_sent) {
        peer_closed();
        return;
    }
    if (error == QAbstractSocket::SslHandshakeFailedError && !m_ssl_failure.isEmpty()) {
        failed(m_ssl_failure);
        return;
    }
    failed(m_socket->errorString());
}

void BugReport::conclude(const HttpReply& reply)
{
    if (reply.state == ReplyState::malformed) {
        failed(QStringLiteral("The site's answer is no HTTP answer."));
        return;
    }
    if (reply.state == ReplyState::truncated) {
        failed(QStringLiteral("The site closed the connection before the end of its answer."));
        return;
    }
    if (is_redirect(reply.status) && !reply.location.isEmpty()) {
        // A relative Location is resolved against the current URL.
        const QUrl to = m_request.url.resolved(QUrl::fromEncoded(reply.location));
        if (!same_site(to, m_request.url)) {
            failed(QStringLiteral("The site redirected to another site: ") + to.toString()
                   + QLatin1Char('.'));
            return;
        }
        if (++m_redirects > redirects_max) {
            failed(QStringLiteral("The site redirected more than %1 times.").arg(redirects_max));
            return;
        }
        // A 307 or 308 keeps the method, content type and body; any other redirect becomes a bare
        // GET.
        Request next = m_request;
        next.url = to;
        // As a browser does: 307 and 308 repeat the request, the others fetch the page.
        if (reply.status != 307 && reply.status != 308) next = {"GET", to, {}, {}};
        follow(std::move(next), m_done);
        return;
    }
    // The connection is dropped before the callback, which may start the next request with follow.
    drop_connection();
    (this->*m_done)(reply);
}

void BugReport::drop_connection()
{
    if (!m_socket) return;
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    // Cut off first: abort() reports the close at once, and that report is no answer.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void BugReport::cancel()
{
    // Cancelling leaves the status text and m_failure as they were and only emits changed.
    if (!m_sending) return;
    m_state = ReportState::idle;
    m_sending = false;
    m_deadline.stop();
    drop_connection();
    emit changed();
}

void BugReport::page_loaded(const HttpReply& reply)
{
    // A stale callback from another stage is ignored.
    if (m_state != ReportState::page_requested) return;
    if (reply.status != 200) {
        failed(refusal_of(reply));
        return;
    }
    const QString message = report_message(m_user_text, m_system_report);
    const auto form = fill_report_form(reply.body, m_request.url, charset_of(reply.content_type),
                                       {package_name(), m_name, m_email, message});
    // A form that cannot be filled fails with the message it gives.
    if (!form) {
        failed(QString::fromStdString(form.message));
        return;
    }
    if (m_to_clipboard) m_to_clipboard(message);
    set_status(QStringLiteral("Sending bug report to ") + m_config.site_name
               + QStringLiteral("..."));
    // A fresh random boundary is made for each submission.
    const QByteArray boundary = "----corvantis" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const FormRequest r = encode_form(*form.value, boundary);
    // The state is set before follow so that the answer passes the check in submission_answered.
    m_state = ReportState::form_submitted;
    follow({r.method, r.url, r.content_type, r.body}, &BugReport::submission_answered);
}

void BugReport::submission_answered(const HttpReply& reply)
{
    if (m_state != ReportState::form_submitted) return;
    // Any 2xx counts as success; redirects were already followed in conclude.
    if (reply.status < 200 || reply.status > 299) {
        failed(refusal_of(reply));
        return;
    }
    m_state = ReportState::idle;
    m_sending = false;
    m_deadline.stop();
    // From now on send refuses this report.
    m_report_sent = true;
    set_status(QStringLiteral("Bug report sent successfully."));
    emit sent();
}

// Logs the reason, keeps it in m_failure, stops the deadline and the connection, and shows
// report_error_status with the reason on the next line.
void BugReport::failed(const QString& why)
{
    qWarning().noquote() << "Bug report not sent:" << why;
    m_failure = why;
    m_state = ReportState::idle;
    m_sending = false;
    m_deadline.stop();
    drop_connection();
    set_status(report_error_status + QLatin1Char('\n') + why);
}

void BugReport::set_status(const QString& status)
{
    m_status = status;
    emit changed();
}

}   // namespace services
