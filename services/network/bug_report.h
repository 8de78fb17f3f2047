#pragma once

#include "services/network/update_config.h"
#include "services/network/update_page.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QSslSocket;

// "Send Report!": fetches the configured host's bug report page over HTTPS with
// its certificate checked, fills the form "xform" with the user's words and the
// system report, and submits it as the page declares, to that host only. One
// report goes per opening of the window; a failed or cancelled send keeps
// everything the user typed and may be tried again.
//
// Each request has a connection of its own, and its answer is read as its bytes come:
// the cap counts every byte of it, status line and headers too, so a site that sends
// an endless header line costs no more than the cap.
namespace services {

inline const QString report_error_status =
    QStringLiteral("An error occured. Your Internet connection might be down.");

enum class ReportState { idle, page_requested, form_submitted };

class BugReport : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_time_limit{30000};
    static constexpr qint64 answer_cap = 1024 * 1024;
    // Redirects followed within the site, as many as a browser follows.
    static constexpr int redirects_max = 20;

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
    // How much of the page or answer under way has come in so far, headers included.
    qint64 answer_bytes() const { return m_answer_bytes; }
    // The most any page or answer of the last send held in memory at once.
    qint64 answer_peak() const { return m_answer_peak; }

signals:
    void changed();
    void sent();   // "Bug report sent successfully." is shown as a notice too

private:
    using Done = void (BugReport::*)(const HttpReply&);
    struct Request {
        QByteArray method;
        QUrl url;
        QByteArray content_type;
        QByteArray body;
    };
    void follow(Request request, Done done);
    void send_request();
    void take_data();
    void peer_closed();
    void socket_error(QAbstractSocket::SocketError error);
    void conclude(const HttpReply& reply);
    void drop_connection();
    void page_loaded(const HttpReply& reply);
    void submission_answered(const HttpReply& reply);
    void failed(const QString& why);
    void set_status(const QString& status);

    NetConfig m_config;
    QString m_system_report;
    std::optional<QSslConfiguration> m_ssl;
    std::chrono::milliseconds m_time_limit = default_time_limit;
    QTimer m_deadline;   // the whole send, page and submission together
    std::function<void(const QString&)> m_to_clipboard;
    QPointer<QSslSocket> m_socket;   // the request under way
    Request m_request;
    Done m_done = nullptr;
    HttpReplyReader m_reader;
    bool m_request_sent = false;
    QString m_ssl_failure;
    int m_redirects = 0;
    ReportState m_state = ReportState::idle;
    QString m_status;
    QString m_failure;
    QString m_name, m_email, m_user_text;
    bool m_sending = false;
    bool m_report_sent = false;
    qint64 m_answer_bytes = 0;
    qint64 m_answer_peak = 0;
};

}   // namespace services
