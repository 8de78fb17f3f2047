#pragma once

#include "services/network/update_config.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

// "Send Report!": fetches the configured host's bug report page over HTTPS with
// its certificate checked, fills the form "xform" with the user's words and the
// system report, and submits it as the page declares, to that host only. One
// report goes per opening of the window; a failed or cancelled send keeps
// everything the user typed and may be tried again.
namespace services {

inline const QString report_error_status =
    QStringLiteral("An error occured. Your Internet connection might be down.");

enum class ReportState { idle, page_requested, form_submitted };

class BugReport : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_time_limit{30000};
    static constexpr qint64 answer_cap = 1024 * 1024;

    BugReport(NetConfig config, QString system_report, QObject* parent = nullptr);
    // Stops what is on the way first: no answer reaches a send half gone.
    ~BugReport() override;

    // Whom the connections trust; by default the system's certificate authorities.
    void set_ssl_configuration(const QSslConfiguration& ssl) { m_ssl = ssl; }
    void set_time_limit(std::chrono::milliseconds limit) { m_time_limit = limit; }
    // Receives the user's text when a send starts and the whole message once the
    // form is filled.
    void set_clipboard(std::function<void(const QString&)> to_clipboard)
    {
        m_to_clipboard = std::move(to_clipboard);
    }

    // "Send Report!": checks the fields, then starts the send.
    void send(const QString& name, const QString& email, const QString& user_text);
    // "Close" during a send: the network work stops and nothing is reported.
    void cancel();

    const QString& status() const { return m_status; }
    const QString& system_report() const { return m_system_report; }
    ReportState state() const { return m_state; }
    bool sending() const { return m_sending; }   // "Send Report!" is disabled meanwhile
    bool report_sent() const { return m_report_sent; }
    // Why the last send failed; the status shows it on the line below the error.
    const QString& failure() const { return m_failure; }
    // How much of the page or answer under way has come in so far.
    qint64 answer_bytes() const { return m_answer_bytes; }

signals:
    void changed();
    void sent();   // "Bug report sent successfully." is shown as a notice too

private:
    QNetworkRequest request_for(const QUrl& url) const;
    void follow(QNetworkReply* reply, void (BugReport::*done)(QNetworkReply*));
    void page_loaded(QNetworkReply* reply);
    void submission_answered(QNetworkReply* reply);
    void failed(const QString& why);
    void set_status(const QString& status);

    NetConfig m_config;
    QString m_system_report;
    QNetworkAccessManager m_net;
    std::optional<QSslConfiguration> m_ssl;
    std::chrono::milliseconds m_time_limit = default_time_limit;
    QTimer m_deadline;   // the whole send, page and submission together
    std::function<void(const QString&)> m_to_clipboard;
    QPointer<QNetworkReply> m_reply;
    ReportState m_state = ReportState::idle;
    QString m_status;
    QString m_failure;
    QString m_name, m_email, m_user_text;
    bool m_sending = false;
    bool m_report_sent = false;
    qint64 m_answer_bytes = 0;
};

}   // namespace services
