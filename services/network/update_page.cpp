/*
 * Builds the plain HTTP request for the version page, reads the answer piece by piece with
 * HttpReplyReader, and turns its body into the version log and a verdict. add appends each piece,
 * finds the head once (skipping interim 1xx heads), then follows chunked framing or waits for the
 * declared length. reply reports the state and the body, and uses the close to end a body of no
 * declared length. parse_version_history strips tags and spacing from the page and takes the
 * newest version from the first remaining line; update_result compares that version with the
 * installed one.
 */
#include "services/network/update_page.h"

#include <QList>
#include <algorithm>

namespace services {

namespace {

const QString news = QStringLiteral("News in version");
// A chunk's size line: the hex size and any extension; none is longer in practice.
constexpr qsizetype chunk_line_max = 1024;
const QString crlf = QStringLiteral("\r\n");

QByteArray lower_ascii(QByteArray t)
{
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return t;
}

bool all_digits(const QByteArray& t, qsizetype max)
{
    // max bounds the digit count. Content-Length gets 9, so any accepted length stays below one
    // billion.
    if (t.isEmpty() || t.size() > max) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// "HTTP/1.x NNN reason": the status, or 0.
int status_of(const QByteArray& line)
{
    if (!line.startsWith("HTTP/")) return 0;
    const qsizetype blank = line.indexOf(' ');
    const QByteArray code = blank < 0 ? QByteArray() : line.mid(blank + 1, 3);
    // all_digits accepts one to three digits. Requiring exactly three also rejects "HTTP/1.1 20".
    if (!all_digits(code, 3) || code.size() != 3) return 0;
    // After the three digits only a space or the line's end may follow: "HTTP/1.1 200 OK" gives
    // 200, while "HTTP/1.1 2000" gives 0.
    if (line.size() > blank + 4 && line[blank + 4] != ' ') return 0;
    return code.toInt();
}

bool declares_utf8(const QByteArray& content_type)
{
    const QByteArray t = lower_ascii(content_type);
    // Matched on the lowered text: 'text/html; Charset="UTF-8"' leaves '"utf-8"', the quotes come
    // off, and the result is true.
    const qsizetype at = t.indexOf("charset=");
    if (at < 0) return false;
    QByteArray name = t.mid(at + 8);
    if (const qsizetype end = name.indexOf(';'); end >= 0) name.truncate(end);
    name = name.trimmed();
    if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    return name == "utf-8" || name == "utf8";
}

void replace_until_gone(QString& t, const QString& from, const QString& to)
{
    while (t.contains(from)) t.replace(from, to);
}

QString blanks_trimmed(const QString& t)
{
    // Only spaces are trimmed here; tabs and line breaks stay.
    qsizetype b = 0, e = t.size();
    while (b < e && t[b] == QLatin1Char(' ')) ++b;
    while (e > b && t[e - 1] == QLatin1Char(' ')) --e;
    return t.mid(b, e - b);
}

QString without_tags(const QString& page)
{
    QString out;
    out.reserve(page.size());
    bool in_tag = false;
    for (const QChar c : page) {
        if (in_tag) {
            if (c == QLatin1Char('>')) in_tag = false;
            continue;
        }
        // Text from '<' up to the next '>' is dropped, and so is a stray '>' outside a tag:
        // "a<b>c>d" gives "acd".
        if (c == QLatin1Char('<')) in_tag = true;
        else if (c != QLatin1Char('>')) out += c;
    }
    return out;
}

// A version is short printable text; anything else is no version page, whatever
// its status line said.
bool version_text(const QString& t)
{
    // At most 40 characters, each printable ASCII from 0x20 up to 0x7E.
    constexpr qsizetype version_max = 40;
    return t.size() <= version_max && std::all_of(t.begin(), t.end(), [](QChar c) {
               return c.unicode() >= 0x20 && c.unicode() < 0x7F;
           });
}

UpdateResult no_verdict(const QString& why)
{
    return {QStringLiteral("No version log was received (") + why + QStringLiteral(")."),
            Verdict::none, QString()};
}

}   // namespace

QString crlf_line_breaks(QString text)
{
    // CR LF first becomes LF, then each lone CR becomes LF, and finally every LF becomes CR LF.
    // "a\rb\nc\r\n" ends as three lines, each ended by CR LF.
    text.replace(crlf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QStringLiteral("\n"), crlf);
}

QString update_request_path(const QString& title)
{
    // Only the first word of the title, lower-cased: a title "Foo Bar" asks for
    // /versionhistoryfoo.php.
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? title : title.left(blank);
    return QStringLiteral("/versionhistory") + word.toLower() + QStringLiteral(".php");
}

QByteArray update_request(const QString& path, const QString& host)
{
    // Connection: close lets the server end after one answer, and that close is what ends a body
    // of no declared length.
    return "GET " + path.toLatin1() + " HTTP/1.1\r\n"
           "Host: " + host.toLatin1() + "\r\n"
           "Accept: */*\r\n"
           "Connection: close\r\n"
           "\r\n";
}

bool HttpReplyReader::add(const QByteArray& bytes)
{
    // m_raw keeps every piece received. The head is parsed only until the body's start is known.
    m_raw += bytes;
    if (m_body_at < 0) read_head();
    if (m_body_at >= 0 && m_state == ReplyState::incomplete) {
        if (m_chunked) read_chunks();
        else if (m_length >= 0 && m_raw.size() - m_body_at >= m_length)
            m_state = ReplyState::complete;
    }
    return m_state != ReplyState::incomplete;
}

void HttpReplyReader::read_head()
{
    qsizetype head_end = -1;
    QList<QByteArray> lines;
    for (;;) {
        // Scanning resumes where the last search stopped instead of at the head's start.
        head_end = m_raw.indexOf("\r\n\r\n", m_head_scanned);
        if (head_end < 0) {
            // The blank line may straddle this piece and the next one.
            m_head_scanned = std::max<qsizetype>(m_head_at, m_raw.size() - 3);
            return;
        }
        lines = m_raw.mid(m_head_at, head_end - m_head_at).split('\n');
        m_head.status_line = lines.front().trimmed();
        m_head.status = status_of(m_head.status_line);
        // An interim answer (100 Continue, 103 Early Hints) has no body: the final
        // one follows it. 101 ends the answer, as nothing here asks to switch.
        if (m_head.status < 100 || m_head.status > 199 || m_head.status == 101) break;
        m_head = HttpReply();
        // The next head begins right after this interim head's blank line.
        m_head_at = m_head_scanned = head_end + 4;
    }
    m_body_at = head_end + 4;
    m_chunk_at = m_line_scanned = m_body_at;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lower_ascii(line.left(colon).trimmed());
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            // Only the last listed coding decides: "gzip, chunked" is chunked, while "chunked,
            // gzip" is not.
            m_chunked = lower_ascii(value.split(',').back().trimmed()) == "chunked";
        } else if (name == "content-length") {
            // Status 0 marks the whole reply malformed once the headers are read.
            if (!all_digits(value, 9)) m_head.status = 0;   // a length that cannot be right
            else m_length = value.toLongLong();
        } else if (name == "content-type") {
            m_head.content_type = value;
            m_head.utf8 = declares_utf8(value);
        } else if (name == "location") {
            m_head.location = value;
        }
    }
    if (m_head.status == 0) m_state = ReplyState::malformed;
}

void HttpReplyReader::read_chunks()
{
    for (;;) {
        // The search starts at the later of the chunk's start and the last scanned point, so a
        // size line that is already read is not scanned again.
        const qsizetype line_end = m_raw.indexOf("\r\n", std::max(m_chunk_at, m_line_scanned));
        if (line_end < 0) {
            // A CR at the end may be the line's end, its LF in the next piece.
            qsizetype pending = m_raw.size() - m_chunk_at;
            // A CR at the very end is not counted against the limit, because it may be the line's
            // end.
            if (pending > 0 && m_raw.back() == '\r') --pending;
            if (pending > chunk_line_max) m_state = ReplyState::malformed;
            // One byte is kept back, so a CR at the end is scanned again together with its LF.
            m_line_scanned = std::max(m_chunk_at, m_raw.size() - 1);
            return;
        }
        if (line_end - m_chunk_at > chunk_line_max) {
            m_state = ReplyState::malformed;
            return;
        }
        QByteArray size_text = m_raw.mid(m_chunk_at, line_end - m_chunk_at);
        if (const qsizetype ext = size_text.indexOf(';'); ext >= 0) size_text.truncate(ext);
        size_text = size_text.trimmed();
        bool ok = false;
        // Eight digits are far beyond the cap on the whole answer.
        const qint64 size = size_text.size() <= 8 ? size_text.toLongLong(&ok, 16) : 0;
        if (!ok || size < 0) {
            m_state = ReplyState::malformed;
            return;
        }
        // The zero-size chunk ends the body; any trailer lines after it are not read.
        if (size == 0) {
            m_state = ReplyState::complete;
            return;
        }
        const qsizetype data = line_end + 2;
        // The size line stays read; only its data is awaited.
        m_line_scanned = line_end;
        // The reader waits until the data and the CR LF after it are all in.
        if (m_raw.size() < data + size + 2) return;
        if (m_raw.mid(data + size, 2) != "\r\n") {
            m_state = ReplyState::malformed;
            return;
        }
        m_joined += m_raw.mid(data, size);
        // For "5\r\nhello\r\n" read from offset 0: the line ends at 1, the data starts at 3, bytes
        // 8 and 9 are the CR LF, and the next size line starts at 10.
        m_chunk_at = m_line_scanned = data + size + 2;
    }
}

HttpReply HttpReplyReader::reply(bool closed) const
{
    HttpReply r = m_head;
    if (m_body_at < 0) {
        // Without a complete head, a close makes the answer malformed; before the close it is
        // still incomplete.
        r.state = closed ? ReplyState::malformed : ReplyState::incomplete;
        return r;
    }
    r.state = m_state;
    if (m_state == ReplyState::malformed) return r;
    if (m_chunked) {
        if (m_state == ReplyState::complete) r.body = m_joined;
        else if (closed) r.state = ReplyState::truncated;
        return r;
    }
    if (m_length >= 0) {
        // Bytes past the declared length are ignored.
        if (m_state == ReplyState::complete) r.body = m_raw.mid(m_body_at, m_length);
        else if (closed) r.state = ReplyState::truncated;
        return r;
    }
    // The body is everything after the head, and it counts as complete only once the connection is
    // closed.
    if (!closed) return r;
    r.body = m_raw.mid(m_body_at);
    r.state = ReplyState::complete;
    return r;
}

HttpReply read_http_reply(const QByteArray& raw, bool closed)
{
    HttpReplyReader reader;
    // One-shot form of the reader, for an answer that is already whole.
    reader.add(raw);
    return reader.reply(closed);
}

VersionLog parse_version_history(QString page)
{
    // A page may end its lines in LF alone; the rules below work on CR LF.
    QString t = without_tags(crlf_line_breaks(std::move(page)));
    // Everything before the first "News in version" is dropped. A page without that text is kept
    // whole.
    if (const qsizetype at = t.indexOf(news); at >= 0) t = t.mid(at);
    t.remove(QStringLiteral("&nbsp;"));
    replace_until_gone(t, QStringLiteral("  "), QStringLiteral(" "));
    replace_until_gone(t, QStringLiteral("\r\n "), crlf);
    replace_until_gone(t, QStringLiteral(" \r\n"), crlf);
    replace_until_gone(t, QStringLiteral("\r\n\r\n\r\n"), QStringLiteral("\r\n\r\n"));
    while (t.endsWith(QStringLiteral("\r\n\r\n"))) t.chop(2);

    QStringList lines = t.split(crlf);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        // Lines of five characters or fewer are cleared, which leaves them out of the log.
        if (line.size() <= 5) {
            line.clear();
        } else if (line.size() == 12 && line.startsWith(QLatin1Char('('))
                   && line.endsWith(QLatin1Char(')')) && i >= 2 && lines[i - 2].contains(news)) {
            // A release's date stands two lines below its heading, past one empty line.
            lines[i - 2] += QLatin1Char(' ') + line;
            line.clear();
        }
    }

    VersionLog v;
    for (QString& line : lines) {
        if (line.contains(news)) {
            // Each release heading gets a blank line before it, and the space before its
            // parenthesis is widened to five.
            v.log += crlf;
            line.replace(QStringLiteral(" ("), QStringLiteral("     ("));
        }
        if (!line.isEmpty()) v.log += line + crlf;
    }
    // split always yields at least one line. "News in version 2.1 (...)" is cut at '(' to "News in
    // version 2.1", and skipping the 15 characters of news plus the blank leaves "2.1".
    QString latest = lines.front();
    if (const qsizetype paren = latest.indexOf(QLatin1Char('(')); paren >= 0)
        latest = blanks_trimmed(latest.left(paren));
    // What follows "News in version" and its blank.
    if (latest.contains(news)) latest = latest.mid(news.size() + 1);
    v.latest = latest;
    return v;
}

UpdateResult update_result(const HttpReply& reply, const QString& title, const QString& version)
{
    if (reply.state != ReplyState::complete) return no_verdict(QStringLiteral("no HTTP answer"));
    // The status line itself is given as the reason.
    if (reply.status != 200) return no_verdict(QString::fromLatin1(reply.status_line));
    const QString page =
        reply.utf8 ? QString::fromUtf8(reply.body) : QString::fromLatin1(reply.body);
    const VersionLog v = parse_version_history(page);
    if (v.latest.isEmpty()) return no_verdict(QStringLiteral("empty page"));
    if (!version_text(v.latest)) return no_verdict(QStringLiteral("no version on the page"));

    UpdateResult r;
    // The log is headed by the title and "Version Log File".
    r.text = title + QStringLiteral(" Version Log File") + crlf + v.log;
    // A plain inequality: an older version on the server counts as a new release too.
    if (v.latest != version) {
        r.text = QStringLiteral("The version currently installed: ") + version + crlf
                 + QStringLiteral("The version of the latest release: ") + v.latest + crlf + crlf
                 + r.text;
        r.verdict = Verdict::new_release;
        r.found_version = v.latest;
    } else {
        r.verdict = Verdict::up_to_date;
    }
    return r;
}

}   // namespace services
