#pragma once

#include "services/network/update_config.h"
#include "services/network/update_page.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace platform {
class DialogService;
}   // namespace platform

// The update check: "Go Online!" sends the fixed request to the update host,
// follows the answer in the status line and turns the page into the version log
// and a verdict. The silent check at start-up runs the same check on a timer and
// asks only when another version was found.
namespace services {

inline const QString update_error_status =
    QStringLiteral("An error occured. Your Internet connection might be down.");

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_time_limit{30000};
    static constexpr qsizetype answer_cap = 1024 * 1024;

    // What the window shows.
    struct View {
        QString status;
        QString log;
        Verdict verdict = Verdict::none;
        bool going_online = false;   // "Go Online!" is disabled meanwhile
    };

    explicit UpdateCheck(NetConfig config, QObject* parent = nullptr);
    // Quits the connection first: its last reports never reach a check half gone.
    ~UpdateCheck() override;

    // An answer not complete by then is given up with the error status.
    void set_time_limit(std::chrono::milliseconds limit) { m_time_limit = limit; }

    // Clears the verdict and the log, connects, sends the request.
    void go_online();
    // Drops the connection and whatever answer is still to come, without a word.
    void abandon();
    // As a freshly opened window: no status, log or verdict, nothing on the way.
    void reset();

    const View& view() const { return m_view; }
    // The latest version when the last answer named another one, else empty.
    const QString& found_version() const { return m_found_version; }
    const NetConfig& config() const { return m_config; }

signals:
    void changed();

private:
    void send_request();
    void take_data();
    void peer_closed();
    void socket_error(QAbstractSocket::SocketError error);
    void conclude(const HttpReply& reply);
    void no_host();
    void fail();
    void drop_connection();
    void set_status(const QString& status);

    NetConfig m_config;
    QTcpSocket m_socket;
    QTimer m_limit;
    std::chrono::milliseconds m_time_limit = default_time_limit;
    View m_view;
    QString m_found_version;
    HttpReplyReader m_reader;
    qint64 m_bytes_received = 0;
    bool m_response_expected = false;
};

// The question the silent check asks, or none when no other version was found.
std::optional<QString> silent_check_question(const QString& title, const QString& found_version);

// The silent check at start-up: one tick every half second; at the second tick the
// check goes online, at the twentieth the verdict is given once and the check ends.
// An answer that has not come by then is dropped without a message.
class SilentUpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_tick{500};
    static constexpr int online_tick = 2;
    static constexpr int verdict_tick = 20;

    SilentUpdateCheck(UpdateCheck& check, platform::DialogService& dialogs,
                      std::function<void(const QUrl&)> open_url,
                      std::chrono::milliseconds tick = default_tick, QObject* parent = nullptr);

    // check_for_updates: the counters cleared, the timer started.
    void start();
    // The window went before the verdict: the check ends without a word.
    void stop() { m_timer.stop(); }
    bool running() const { return m_timer.isActive(); }

signals:
    void ended();   // the check's window goes

private:
    void tick();

    UpdateCheck& m_check;
    platform::DialogService& m_dialogs;
    std::function<void(const QUrl&)> m_open_url;
    QTimer m_timer;
    int m_tick_count = 0;
};

}   // namespace services
