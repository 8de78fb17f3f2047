#include "services/network/bug_report.h"

#include "services/network/bug_report_form.h"
#include "services/network/bug_report_system.h"
#include "shell/box_text.h"

#include <QNetworkReply>
#include <QUuid>
#include <QtDebug>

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
    m_name = name;
    m_email = email;
    m_user_text = user_text;
    if (m_to_clipboard) m_to_clipboard(user_text);
    m_sending = true;
    m_failure.clear();
    m_state = ReportState::page_requested;
    set_status(QStringLiteral("Connecting to ") + m_config.site_name + QStringLiteral("..."));
    m_reply = m_net.get(request_for(bug_report_page_url(m_config)));
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { page_loaded(reply); });
}

void BugReport::cancel()
{
    if (!m_sending) return;
    m_state = ReportState::idle;
    m_sending = false;
    if (m_reply) m_reply->abort();
    emit changed();
}

void BugReport::page_loaded(QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_state != ReportState::page_requested || reply != m_reply) return;
    if (reply->error() != QNetworkReply::NoError || http_status(reply) != 200) {
        failed(reply->errorString());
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
    m_reply = r.method == "POST" ? m_net.post(request, r.body) : m_net.get(request);
    QNetworkReply* answer = m_reply;
    connect(answer, &QNetworkReply::finished, this,
            [this, answer] { submission_answered(answer); });
}

void BugReport::submission_answered(QNetworkReply* reply)
{
    reply->deleteLater();
    if (m_state != ReportState::form_submitted || reply != m_reply) return;
    const int status = http_status(reply);
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        failed(reply->errorString());
        return;
    }
    m_state = ReportState::idle;
    m_sending = false;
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
    set_status(report_error_status);
}

void BugReport::set_status(const QString& status)
{
    m_status = status;
    emit changed();
}

}   // namespace services
