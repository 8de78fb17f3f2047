#include "services/network/bug_report.h"

#include "services/network/bug_report_form.h"
#include "services/network/bug_report_system.h"
#include "shell/box_text.h"

#include <QIODevice>
#include <QNetworkReply>
#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <cstring>

namespace services {

namespace {

int http_status(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray charset_of(QNetworkReply* reply)
{
    const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const qsizetype at = type.toLower().indexOf("charset=");
    if (at < 0) return {};
    QByteArray name = type.mid(at + 8);
    if (const qsizetype end = name.indexOf(';'); end >= 0) name.truncate(end);
    return name.trimmed().replace("\"", "");
}

QString no_answer_within(std::chrono::milliseconds limit)
{
    return QStringLiteral("No answer within %1 s.").arg(static_cast<double>(limit.count()) / 1000);
}

// Why a page or an answer is not taken.
QString refusal_of(QNetworkReply* reply, std::chrono::milliseconds limit)
{
    switch (reply->error()) {
    case QNetworkReply::NoError: break;
    // The network layer gives up a request that would have to be sent again.
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The site closed the connection without an answer.");
    // Only the time limit cancels a request that is still followed.
    case QNetworkReply::OperationCanceledError: return no_answer_within(limit);
    default: return reply->errorString();
    }
    return QStringLiteral("The site answered %1 %2.")
        .arg(http_status(reply))
        .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
}

// The submitted form's bytes, readable once: the network layer cannot send the
// report again by itself when the server closes without an answer.
class OnceBody final : public QIODevice {
public:
    OnceBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at; }
    bool atEnd() const override { return m_at >= m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_bytes.size() - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, static_cast<std::size_t>(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// "xpackage": the title's first word and its blank, then the product family name.
QString package_name()
{
    const qsizetype blank = shell::app_title.indexOf(QLatin1Char(' '));
    return shell::app_title.left(blank + 1) + QStringLiteral("Corvantis");
}

}   // namespace

BugReport::BugReport(NetConfig config, QString system_report, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_system_report(std::move(system_report))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_sending) failed(no_answer_within(m_time_limit));
    });
}

BugReport::~BugReport()
{
    m_deadline.stop();
    for (QNetworkReply* reply : m_net.findChildren<QNetworkReply*>()) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
}

QNetworkRequest BugReport::request_for(const QUrl& url) const
{
    QNetworkRequest request(url);
    if (m_ssl) request.setSslConfiguration(*m_ssl);
    // Redirects only within the same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_time_limit.count()));
    return request;
}

void BugReport::send(const QString& name, const QString& email, const QString& user_text)
{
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
    if (m_to_clipboard) m_to_clipboard(user_text);
    m_sending = true;
    m_failure.clear();
    m_state = ReportState::page_requested;
    m_deadline.start(m_time_limit);
    set_status(QStringLiteral("Connecting to ") + m_config.site_name + QStringLiteral("..."));
    follow(m_net.get(request_for(bug_report_page_url(m_config))), &BugReport::page_loaded);
}

void BugReport::follow(QNetworkReply* reply, void (BugReport::*done)(QNetworkReply*))
{
    m_reply = reply;
    m_answer_bytes = 0;
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] { (this->*done)(reply); });
    // A page or an answer larger than any the site sends is no answer.
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) {
                if (reply == m_reply && m_sending && (received > answer_cap || total > answer_cap))
                    failed(QStringLiteral("The answer is larger than 1 MB."));
            });
    // Nothing reads the answer before it is whole: what has come is what is there.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply) m_answer_bytes = reply->bytesAvailable();
    });
}

void BugReport::cancel()
{
    if (!m_sending) return;
    m_state = ReportState::idle;
    m_sending = false;
    m_deadline.stop();
    if (m_reply) m_reply->abort();
    emit changed();
}

void BugReport::page_loaded(QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_state != ReportState::page_requested || reply != m_reply) return;
    if (reply->error() != QNetworkReply::NoError || http_status(reply) != 200) {
        failed(refusal_of(reply, m_time_limit));
        return;
    }
    const QString message = report_message(m_user_text, m_system_report);
    const auto form = fill_report_form(reply->readAll(), reply->url(), charset_of(reply),
                                       {package_name(), m_name, m_email, message});
    if (!form) {
        failed(QString::fromStdString(form.message));
        return;
    }
    if (m_to_clipboard) m_to_clipboard(message);
    set_status(QStringLiteral("Sending bug report to ") + m_config.site_name
               + QStringLiteral("..."));
    const QByteArray boundary = "----corvantis" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const FormRequest r = encode_form(*form.value, boundary);
    QNetworkRequest request = request_for(r.url);
    if (!r.content_type.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, r.content_type);
    m_state = ReportState::form_submitted;
    // Posted once: a server that closes without an answer gets no second copy.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, r.body.size());
    auto* body = new OnceBody(r.body, this);
    QNetworkReply* answer = m_net.sendCustomRequest(request, r.method, body);
    body->setParent(answer);
    follow(answer, &BugReport::submission_answered);
}

void BugReport::submission_answered(QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_state != ReportState::form_submitted || reply != m_reply) return;
    const int status = http_status(reply);
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        failed(refusal_of(reply, m_time_limit));
        return;
    }
    m_state = ReportState::idle;
    m_sending = false;
    m_deadline.stop();
    m_report_sent = true;
    set_status(QStringLiteral("Bug report sent successfully."));
    emit sent();
}

void BugReport::failed(const QString& why)
{
    qWarning().noquote() << "Bug report not sent:" << why;
    m_failure = why;
    m_state = ReportState::idle;
    m_sending = false;
    m_deadline.stop();
    if (m_reply && m_reply->isRunning()) m_reply->abort();
    set_status(report_error_status + QLatin1Char('\n') + why);
}

void BugReport::set_status(const QString& status)
{
    m_status = status;
    emit changed();
}

}   // namespace services
