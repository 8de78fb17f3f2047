/*
 * Runs one update request over a plain TCP socket. go_online clears the view, starts the time
 * limit and connects; the connected signal sends the GET, each readyRead feeds the bytes to an
 * HttpReplyReader, and a close or a socket error ends the attempt. Each socket handler and the
 * timer first checks going_online, so reports that arrive after drop_connection do nothing.
 * conclude turns a finished reply into the log, the verdict and the found version, while fail
 * clears them and sets the error status; each change emits changed for the window.
 * SilentUpdateCheck counts timer ticks, starts this same check at one tick, and at a later tick
 * abandons it and asks only when a version was found.
 */
#include "services/network/update_check.h"

#include "platform/dialog_service.h"
#include "shell/box_text.h"

namespace services {

UpdateCheck::UpdateCheck(NetConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config))
{
    // One shot per attempt. A timeout that fires after the attempt has already ended finds
    // going_online false and is ignored.
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        if (m_view.going_online) fail();
    });
    connect(&m_socket, &QTcpSocket::connected, this, &UpdateCheck::send_request);
    connect(&m_socket, &QTcpSocket::readyRead, this, &UpdateCheck::take_data);
    connect(&m_socket, &QTcpSocket::disconnected, this, &UpdateCheck::peer_closed);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &UpdateCheck::socket_error);
}

UpdateCheck::~UpdateCheck()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_limit.stop();
    m_socket.abort();
}

void UpdateCheck::go_online()
{
    // Any earlier attempt is cut off first, so its late socket reports find going_online false and
    // cannot touch this one.
    abandon();
    m_view = View{};
    m_found_version.clear();
    // Without a usable host nothing is sent. going_online stays false, so "Go Online!" stays
    // enabled, and the status gives the reason instead of blaming the connection.
    if (!host_configured(m_config)) {
        no_host();
        return;
    }
    m_view.going_online = true;
    // A fresh reader for each attempt, so bytes from an earlier answer are never put in front of
    // this one.
    m_reader = HttpReplyReader();
    m_bytes_received = 0;
    m_limit.start(m_time_limit);
    set_status(QStringLiteral("Connecting to Quillmarn..."));
    m_socket.connectToHost(m_config.update_host, m_config.http_port);
}

void UpdateCheck::abandon()
{
    // Read before drop_connection clears it, so changed is emitted only when an attempt was
    // actually running. Abandoning an idle check stays silent.
    const bool was_online = m_view.going_online;
    drop_connection();
    if (was_online) emit changed();
}

void UpdateCheck::reset()
{
    drop_connection();
    m_view = View{};
    m_found_version.clear();
    emit changed();
}

void UpdateCheck::drop_connection()
{
    // Cleared first: abort() reports the close at once, and that report is no answer.
    m_view.going_online = false;
    // Until the request is written again, a close from the server counts as a failure and not as
    // the end of an answer.
    m_response_expected = false;
    m_limit.stop();
    m_socket.abort();
}

void UpdateCheck::send_request()
{
    if (!m_view.going_online) return;
    set_status(QStringLiteral("Sending request to Quillmarn..."));
    m_socket.write(update_request(update_request_path(shell::app_title), m_config.update_host));
    // From here on a close from the server can be the normal end of the answer.
    m_response_expected = true;
}

void UpdateCheck::take_data()
{
    if (!m_view.going_online) return;
    const QByteArray data = m_socket.readAll();
    m_bytes_received += data.size();
    // With answer_cap at 1,048,576, a reader size of 1,048,000 plus a 1,000-byte piece gives
    // 1,049,000. The attempt then fails before the piece is added.
    if (m_reader.size() + data.size() > answer_cap) {
        fail();
        return;
    }
    set_status(QStringLiteral("Receiving response from Quillmarn (")
               + QString::number(m_bytes_received) + QStringLiteral(" bytes received)."));
    // A body of declared length is done at its end, whether or not the server closes.
    if (m_reader.add(data)) conclude(m_reader.reply(false));
}

void UpdateCheck::peer_closed()
{
    if (!m_view.going_online) return;
    // The socket closed before the request was written, so no answer can have come.
    if (!m_response_expected) {
        fail();
        return;
    }
    // Bytes still unread when the close arrives are fed in first. That can already conclude or
    // fail the attempt, and in that case nothing more is done.
    if (m_socket.bytesAvailable() > 0) {
        take_data();
        if (!m_view.going_online) return;
    }
    // With closed set, a body of no declared length ends here, and a declared body that is still
    // short becomes truncated.
    conclude(m_reader.reply(true));
}

void UpdateCheck::socket_error(QAbstractSocket::SocketError error)
{
    if (!m_view.going_online) return;
    // The server closing after its answer is the normal end; a reset before the
    // declared end shows as a truncated answer there.
    if (error == QAbstractSocket::RemoteHostClosedError && m_response_expected) {
        peer_closed();
        return;
    }
    fail();
}

void UpdateCheck::conclude(const HttpReply& reply)
{
    // Only a truncated reply fails here. Malformed or incomplete replies go on, and update_result
    // turns them into a log line saying no HTTP answer came.
    if (reply.state == ReplyState::truncated) {
        fail();
        return;
    }
    // The connection is dropped first, so the close that abort reports is ignored and cannot turn
    // this answer into a failure.
    drop_connection();
    m_view.status = QStringLiteral("Response from Quillmarn completed (")
                    + QString::number(m_bytes_received) + QStringLiteral(" bytes received total).");
    const UpdateResult r = update_result(reply, shell::app_title, shell::app_version);
    m_view.log = r.text;
    m_view.verdict = r.verdict;
    m_found_version = r.found_version;
    emit changed();
}

void UpdateCheck::fail()
{
    drop_connection();
    // The found version is cleared too, so a failed silent check asks no question.
    m_view.log.clear();
    m_view.verdict = Verdict::none;
    m_found_version.clear();
    m_view.status = update_error_status;
    emit changed();
}

void UpdateCheck::no_host()
{
    m_view.status = QStringLiteral("Not checked: ") + no_host_reason + QLatin1Char('.');
    emit changed();
}

void UpdateCheck::set_status(const QString& status)
{
    m_view.status = status;
    emit changed();
}

std::optional<QString> silent_check_question(const QString& title, const QString& found_version)
{
    // found_version is set only when the last answer named another version. Empty therefore means
    // no question.
    if (found_version.isEmpty()) return std::nullopt;
    return QStringLiteral("There is a new software release available for download:\r\n") + title
           + QStringLiteral(" v") + found_version
           + QStringLiteral("\r\nWould you like to visit Quillmarn download page?");
}

SilentUpdateCheck::SilentUpdateCheck(UpdateCheck& check, platform::DialogService& dialogs,
                                     std::function<void(const QUrl&)> open_url,
                                     std::chrono::milliseconds tick, QObject* parent)
    : QObject(parent), m_check(check), m_dialogs(dialogs), m_open_url(std::move(open_url))
{
    m_timer.setInterval(tick);
    connect(&m_timer, &QTimer::timeout, this, &SilentUpdateCheck::tick);
}

void SilentUpdateCheck::start()
{
    m_tick_count = 0;
    m_timer.start();
}

void SilentUpdateCheck::tick()
{
    ++m_tick_count;
    // With the default 500 ms tick, the check goes online at tick 2, about one second after start.
    // Ticks before tick 20 only wait, which leaves the answer about nine seconds.
    if (m_tick_count == online_tick) m_check.go_online();
    if (m_tick_count < verdict_tick) return;
    m_timer.stop();
    // Anything still on the way is dropped without a message. Only a found version from an answer
    // that already finished counts.
    m_check.abandon();
    if (const auto question = silent_check_question(shell::app_title, m_check.found_version())) {
        if (m_dialogs.message_box(*question, platform::MsgStyle::question) == platform::Answer::yes)
            m_open_url(download_page_url(m_check.config()));
    }
    // Emitted whether or not a question was asked; the window closes itself on it.
    emit ended();
}

}   // namespace services
