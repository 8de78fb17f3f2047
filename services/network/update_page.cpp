#include "services/network/update_page.h"

#include <QList>

namespace services {

namespace {

const QString news = QStringLiteral("News in version");
const QString crlf = QStringLiteral("\r\n");

QByteArray lower_ascii(QByteArray t)
{
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return t;
}

bool all_digits(const QByteArray& t, qsizetype max)
{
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
    if (!all_digits(code, 3) || code.size() != 3) return 0;
    if (line.size() > blank + 4 && line[blank + 4] != ' ') return 0;
    return code.toInt();
}

bool declares_utf8(const QByteArray& content_type)
{
    const QByteArray t = lower_ascii(content_type);
    const qsizetype at = t.indexOf("charset=");
    if (at < 0) return false;
    QByteArray name = t.mid(at + 8);
    if (const qsizetype end = name.indexOf(';'); end >= 0) name.truncate(end);
    name = name.trimmed();
    if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    return name == "utf-8" || name == "utf8";
}

enum class Decoded { done, more, bad };

// Joins the chunks of a chunked body; done at the last (zero) chunk.
Decoded join_chunks(const QByteArray& raw, qsizetype at, QByteArray& body)
{
    for (;;) {
        const qsizetype line_end = raw.indexOf("\r\n", at);
        if (line_end < 0) return Decoded::more;
        QByteArray size_text = raw.mid(at, line_end - at);
        if (const qsizetype ext = size_text.indexOf(';'); ext >= 0) size_text.truncate(ext);
        size_text = size_text.trimmed();
        bool ok = false;
        // Eight digits are far beyond the cap on the whole answer.
        const qint64 size = size_text.size() <= 8 ? size_text.toLongLong(&ok, 16) : 0;
        if (!ok || size < 0) return Decoded::bad;
        if (size == 0) return Decoded::done;
        const qsizetype data = line_end + 2;
        if (raw.size() < data + size + 2) return Decoded::more;
        if (raw.mid(data + size, 2) != "\r\n") return Decoded::bad;
        body += raw.mid(data, size);
        at = data + size + 2;
    }
}

void replace_until_gone(QString& t, const QString& from, const QString& to)
{
    while (t.contains(from)) t.replace(from, to);
}

QString blanks_trimmed(const QString& t)
{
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
        if (c == QLatin1Char('<')) in_tag = true;
        else if (c != QLatin1Char('>')) out += c;
    }
    return out;
}

UpdateResult no_verdict(const QString& why)
{
    return {QStringLiteral("No version log was received (") + why + QStringLiteral(")."),
            Verdict::none, QString()};
}

}   // namespace

QString crlf_line_breaks(QString text)
{
    text.replace(crlf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QStringLiteral("\n"), crlf);
}

QString update_request_path(const QString& title)
{
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? title : title.left(blank);
    return QStringLiteral("/versionhistory") + word.toLower() + QStringLiteral(".php");
}

QByteArray update_request(const QString& path, const QString& host)
{
    return "GET " + path.toLatin1() + " HTTP/1.1\r\n"
           "Host: " + host.toLatin1() + "\r\n"
           "Accept: */*\r\n"
           "Connection: close\r\n"
           "\r\n";
}

HttpReply read_http_reply(const QByteArray& raw, bool closed)
{
    HttpReply r;
    const auto need_more = [&] {
        r.state = closed ? ReplyState::truncated : ReplyState::incomplete;
        return r;
    };
    const qsizetype head_end = raw.indexOf("\r\n\r\n");
    if (head_end < 0) {
        r.state = closed ? ReplyState::malformed : ReplyState::incomplete;
        return r;
    }
    const QList<QByteArray> lines = raw.left(head_end).split('\n');
    r.status_line = lines.front().trimmed();
    r.status = status_of(r.status_line);
    bool chunked = false;
    qint64 length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lower_ascii(line.left(colon).trimmed());
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            chunked = lower_ascii(value.split(',').back().trimmed()) == "chunked";
        } else if (name == "content-length") {
            if (!all_digits(value, 9)) r.status = 0;   // a length that cannot be right
            else length = value.toLongLong();
        } else if (name == "content-type") {
            r.utf8 = declares_utf8(value);
        }
    }
    if (r.status == 0) {
        r.state = ReplyState::malformed;
        return r;
    }
    const qsizetype body_at = head_end + 4;
    if (chunked) {
        switch (join_chunks(raw, body_at, r.body)) {
        case Decoded::done: r.state = ReplyState::complete; return r;
        case Decoded::more: r.body.clear(); return need_more();
        case Decoded::bad:
            r.body.clear();
            r.state = ReplyState::malformed;
            return r;
        }
    }
    if (length >= 0) {
        if (raw.size() - body_at < length) return need_more();
        r.body = raw.mid(body_at, length);
        r.state = ReplyState::complete;
        return r;
    }
    if (!closed) return need_more();
    r.body = raw.mid(body_at);
    r.state = ReplyState::complete;
    return r;
}

VersionLog parse_version_history(QString page)
{
    // A page may end its lines in LF alone; the rules below work on CR LF.
    QString t = without_tags(crlf_line_breaks(std::move(page)));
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
            v.log += crlf;
            line.replace(QStringLiteral(" ("), QStringLiteral("     ("));
        }
        if (!line.isEmpty()) v.log += line + crlf;
    }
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
    if (reply.status != 200) return no_verdict(QString::fromLatin1(reply.status_line));
    const QString page =
        reply.utf8 ? QString::fromUtf8(reply.body) : QString::fromLatin1(reply.body);
    const VersionLog v = parse_version_history(page);
    if (v.latest.isEmpty()) return no_verdict(QStringLiteral("empty page"));

    UpdateResult r;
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
