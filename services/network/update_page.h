#pragma once

#include <QByteArray>
#include <QString>

// The update check's words with the web server: the fixed request, what the
// bytes received make of the answer, and the version log read from the page.
// Pure functions; the socket lives in update_check.h.
namespace services {

// Every line break of the text (LF, CR or CR LF) as CR LF.
QString crlf_line_breaks(QString text);

// "/versionhistory", the title's first word in lower case, ".php".
QString update_request_path(const QString& title);
// The request, sent in one piece: each line ends in CR LF, an empty line ends it.
QByteArray update_request(const QString& path, const QString& host);

enum class ReplyState {
    incomplete,   // more is to come
    complete,
    truncated,   // the connection ended before the declared end of the body
    malformed,   // no HTTP answer: no blank line after the headers, a bad status
                 // line, a bad length or a bad chunk
};

struct HttpReply {
    ReplyState state = ReplyState::incomplete;
    int status = 0;
    QByteArray status_line;
    QByteArray body;           // chunks joined
    bool utf8 = false;         // the page declares UTF-8; otherwise it is read as Latin-1
    QByteArray content_type;   // the headers' values, as sent
    QByteArray location;
};

// Reads an answer as its bytes arrive, looking at each byte a bounded number of
// times, so a page that comes in many small pieces costs no more than one piece.
class HttpReplyReader {
public:
    // Takes the next bytes; true once the answer is whole or cannot be one.
    bool add(const QByteArray& bytes);
    // What the bytes so far make. `closed`: the server has closed the connection,
    // which ends a body that declares no length.
    HttpReply reply(bool closed) const;
    qsizetype size() const { return m_raw.size(); }

private:
    void read_head();
    void read_chunks();

    QByteArray m_raw;
    qsizetype m_head_at = 0;        // the head being read: after any interim answers
    qsizetype m_head_scanned = 0;   // where the search for the blank line goes on
    qsizetype m_body_at = -1;       // -1 while the headers are incomplete
    HttpReply m_head;               // status and flags, once the headers are read
    bool m_chunked = false;
    qint64 m_length = -1;
    ReplyState m_state = ReplyState::incomplete;
    qsizetype m_chunk_at = 0;       // the next chunk's size line
    qsizetype m_line_scanned = 0;   // how far that line was searched for its end
    QByteArray m_joined;            // the chunks read so far
};

// What the bytes received make; the reader fed at once.
HttpReply read_http_reply(const QByteArray& raw, bool closed);

struct VersionLog {
    QString log;      // the lines shown, each ended by CR LF
    QString latest;   // the latest version named by the page
};

// Tags dropped, blanks and empty lines folded, short lines dropped and each
// release's date glued to its "News in version" line.
VersionLog parse_version_history(QString page);

enum class Verdict { none, new_release, up_to_date };

struct UpdateResult {
    QString text;   // the log box
    Verdict verdict = Verdict::none;
    QString found_version;   // the latest version when it differs from the running one
};

// Only a whole 200 answer with a version in it (at most 40 printable characters)
// is a version page; anything else (an error page, a redirect, an empty page, no
// HTTP at all, a version of random bytes) gives no verdict.
UpdateResult update_result(const HttpReply& reply, const QString& title, const QString& version);

}   // namespace services
