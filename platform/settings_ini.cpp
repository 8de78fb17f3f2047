/*
 * Reads and rewrites a QSettings-style INI text while keeping the file's own bytes. parse splits
 * the data into line pieces (headers and key lines) and gap pieces (blanks, comments, line ends)
 * that join back to the data exactly, and indexes each key's decoded value. set either rewrites a
 * key's line piece in place or adds a new piece to its section's list. bytes replays the file's
 * pieces and slips each section's new lines in after its last line; main keys for a file that has
 * none go first, and sections the file lacks go last. Keys and values pass through QSettings'
 * escapes both ways.
 */
#include "platform/settings_ini.h"

#include "platform/latin1.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_special(char c)
{
    return c == '=' || c == '\n' || c == '\r' || c == '\\' || c == '"' || c == ';';
}
// Returns the value of one hex digit, or -1 for anything else. Callers compare the value with
// their base, so octal runs use the same test: 8, 9 and a–f give values of 8 or more.
int hex_value(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Offsets into the whole data: start and length place the logical line, and equals is the offset
// of its first unquoted '=', or npos when there is none.
struct Line {
    std::size_t start = 0, length = 0, equals = std::string::npos;
};

// One logical line as QSettings reads it: blank lines and ';' comment lines are
// skipped and an unquoted ';' ends it. Unlike QSettings, a raw line end always ends
// it, inside quotes or after a backslash too: no value the program writes holds one,
// and a hand-edited value with an unclosed quote or a trailing backslash must not
// take in the lines after it. False at the end of the data.
bool read_line(const std::string& data, std::size_t& pos, Line& line)
{
    const std::size_t size = data.size();
    bool in_quotes = false;
    line.equals = std::string::npos;
    line.start = pos;
    while (line.start < size && is_space(data[line.start])) ++line.start;
    std::size_t i = line.start;
    while (i < size) {
        char ch = data[i];
        // Ordinary characters are skipped in one run; reaching the end of the data inside the run
        // ends the line there.
        while (!is_special(ch)) {
            if (++i == size) goto done;
            ch = data[i];
        }
        ++i;
        if (ch == '=') {
            // Only the first unquoted '=' splits key from value; later ones belong to the value.
            if (!in_quotes && line.equals == std::string::npos) line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            // A line end as the line's very first character is a blank line: the start moves past
            // it instead of ending an empty line.
            if (i == line.start + 1) {
                ++line.start;
            } else {
                // The line stops before its line end, so pos points at it and the next call's
                // leading-blank skip puts it into the following gap.
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The escaped character is passed over, so an escaped '=', '"' or ';' has no effect;
            // an escaped line end is not passed over, and the line still ends there.
            if (i < size && data[i] != '\n' && data[i] != '\r') ++i;   // the escaped character
        } else if (ch == '"') {
            in_quotes = !in_quotes;
        } else {   // ';'
            // A ';' first on the line makes it a comment: the comment and the blanks after it are
            // skipped, so they fall into the gap before the next line.
            if (i == line.start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                while (i < size && is_space(data[i])) ++i;
                line.start = i;
            } else if (!in_quotes) {
                // An unquoted ';' later on ends the line before it, and the next call finds ';'
                // first and skips it as a comment. For example, "a=1 ;x" gives the line piece "a=1
                // " and a gap holding ";x" and the line end.
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    line.length = i - line.start;
    // This is false once only blanks or comments are left, so parse takes the rest as its final
    // gap.
    return line.length > 0;
}

void chop_trailing_spaces(QString& s, qsizetype limit)
{
    // Trailing spaces and tabs are cut only down to limit, never into escaped or quoted text. So a
    // value ending in an escaped tab and then a space keeps the tab and loses the space.
    qsizetype n = s.size();
    while (n > limit && (s[n - 1] == QLatin1Char(' ') || s[n - 1] == QLatin1Char('\t'))) --n;
    s.truncate(n);
}

// A value's text with QSettings' escapes, quotes and list commas undone. The runs
// between escapes are UTF-8, or, when `as_bytes`, one character per byte;
// `not_utf8` tells that a run was no UTF-8.
QString unescaped_value(const std::string& str, bool as_bytes, bool& not_utf8, bool& is_list,
                        QStringList& list)
{
    // Named escapes, each letter with its character. Any other letter that is not x, an octal
    // digit or a line end is dropped along with its backslash.
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                    {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                    {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString result;
    is_list = false;
    bool in_quotes = false;
    bool quoted = false;
    std::size_t i = 0;
    const std::size_t size = str.size();
    auto skip_spaces = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t')) ++i;
    };
    skip_spaces();
    // chop_trailing_spaces may not cut result below this length; it moves up after each escape and
    // each closing quote.
    qsizetype chop_limit = 0;
    while (i < size) {
        const char ch = str[i];
        if (ch == '\\') {
            if (++i >= size) break;
            const char code = str[i++];
            bool named = false;
            for (const auto& c : codes) {
                if (code == c[0]) {
                    result += QLatin1Char(c[1]);
                    named = true;
                    break;
                }
            }
            // \x takes any number of hex digits; an octal escape takes its first digit and the
            // octal digits after it. The value is kept to 16 bits as one UTF-16 unit, so \x41 and
            // \101 both give 'A', and a bare \x adds nothing.
            if (!named && (code == 'x' || (code >= '0' && code <= '7'))) {
                const int base = code == 'x' ? 16 : 8;
                std::uint32_t v = code == 'x' ? 0 : static_cast<std::uint32_t>(code - '0');
                bool digits = code != 'x';
                while (i < size) {
                    const int d = hex_value(static_cast<unsigned char>(str[i]));
                    if (d < 0 || d >= base) break;
                    v = ((v * base) + d) & 0xFFFF;
                    digits = true;
                    ++i;
                }
                if (digits) result += QChar(static_cast<char16_t>(v));
            } else if (!named && (code == '\n' || code == '\r')) {
                // An escaped line end is a continuation and adds nothing; a CR LF or LF CR pair
                // after the backslash counts as one.
                if (i < size && (str[i] == '\n' || str[i] == '\r') && str[i] != code) ++i;
            }
            chop_limit = result.size();   // escaped blanks are kept
        } else if (ch == '"') {
            ++i;
            // Quotes only group text and are not kept. Blanks after a closing quote are skipped,
            // and a value that had quotes is never chopped at its end.
            quoted = true;
            in_quotes = !in_quotes;
            if (!in_quotes) {
                skip_spaces();
                chop_limit = result.size();
            }
        } else if (ch == ',' && !in_quotes) {
            // An unquoted comma ends one list item. Its trailing blanks are chopped unless it was
            // quoted, and the next item starts after the blanks that follow.
            if (!quoted) chop_trailing_spaces(result, chop_limit);
            is_list = true;
            list.append(result);
            result.clear();
            chop_limit = 0;
            quoted = false;
            ++i;
            skip_spaces();
        } else {
            std::size_t j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && (str[j] != ',' || in_quotes)) ++j;
            const std::string run = str.substr(i, j - i);
            if (as_bytes) {
                result += QString::fromLatin1(run.data(), static_cast<qsizetype>(run.size()));
            } else {
                // The decoder is stateless, so each run is judged alone; a bad byte sets not_utf8,
                // and decoded_value then reads the whole value again as bytes.
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                result += utf8(QByteArrayView(run.data(), static_cast<qsizetype>(run.size())));
                if (utf8.hasError()) not_utf8 = true;
            }
            i = j;
        }
    }
    if (!quoted) chop_trailing_spaces(result, chop_limit);
    // The last item goes into the list too; when is_list is set the caller reads list, not the
    // returned text.
    if (is_list) list.append(result);
    return result;
}

// A QSettings value text: "@@" stands for a leading "@"; "@Invalid()" is no value.
std::optional<QString> plain_value(QString s)
{
    // Text not starting with '@' is taken as it is, and any '@' form not matched below is kept as
    // text.
    if (!s.startsWith(QLatin1Char('@'))) return s;
    if (s.startsWith(QStringLiteral("@@"))) return s.mid(1);
    if (s == QStringLiteral("@Invalid()")) return std::nullopt;
    // The offsets are the prefix lengths: "@ByteArray(" is 11 characters and ')' one more, so
    // "@ByteArray(ab)" gives "ab".
    if (s.startsWith(QStringLiteral("@ByteArray(")) && s.endsWith(QLatin1Char(')')))
        return s.mid(11, s.size() - 12);
    if (s.startsWith(QStringLiteral("@String(")) && s.endsWith(QLatin1Char(')')))
        return s.mid(8, s.size() - 9);   // a text holding NUL
    return s;
}

std::optional<std::string> decoded_value(const std::string& raw)
{
    bool not_utf8 = false;
    bool is_list = false;
    QStringList list;
    QString text = unescaped_value(raw, false, not_utf8, is_list, list);
    if (not_utf8) {
        // A value written by hand in another encoding: its bytes, not U+FFFD.
        list.clear();
        text = unescaped_value(raw, true, not_utf8, is_list, list);
    }
    if (is_list) {
        QStringList parts;
        // Each item goes through plain_value on its own, and an "@Invalid()" item becomes empty
        // text; for example, "a,b" becomes "a, b".
        for (const QString& part : list) parts += plain_value(part).value_or(QString());
        text = parts.join(QStringLiteral(", "));   // a hand-written list reads as one text
    } else {
        const std::optional<QString> v = plain_value(text);
        // Only a whole value of "@Invalid()" leaves the entry without a value, and value() and
        // main_keys then treat the key as absent.
        if (!v) return std::nullopt;
        text = *v;
    }
    return platform::latin1_bytes(text);
}

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

bool starts_with(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin());
}

}   // namespace

// Applies QSettings' key escaping. '/' becomes a backslash; letters, digits, '_', '-' and '.' stay
// as they are. Other characters up to 0xFF become %XX and higher ones %UXXXX, in uppercase hex, so
// a space gives "%20".
std::string ini_escaped_key(const QString& key)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
                   || ch == '_' || ch == '-' || ch == '.') {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += digits[ch / 16];
            out += digits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += digits[(ch >> shift) & 0xF];
        }
    }
    return out;
}

// Reverses ini_escaped_key on the key's bytes read as UTF-8, so a hand-typed non-ASCII key keeps
// its characters. A '%' without enough hex digits after it stays literal, so "50%" and "%zz" are
// kept as they are.
QString ini_unescaped_key(const std::string& bytes)
{
    const QString decoded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString out;
    qsizetype i = 0;
    const qsizetype size = decoded.size();
    while (i < size) {
        const char16_t ch = decoded[i].unicode();
        if (ch == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == size - 1) {
            out += decoded[i++];
            continue;
        }
        qsizetype first = i + 1;
        int count = 2;
        if (decoded[first] == QLatin1Char('U')) {
            ++first;
            count = 4;
        }
        // A %U escape needs four hex digits and a % escape two, all within the key.
        bool ok = first + count <= size;
        std::uint32_t v = 0;
        for (int k = 0; ok && k < count; ++k) {
            const int d = hex_value(decoded[first + k].unicode());
            ok = d >= 0;
            v = v * 16 + static_cast<std::uint32_t>(std::max(d, 0));
        }
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(static_cast<char16_t>(v));
        i = first + count;
    }
    return out;
}

// Writes a byte string, one character per byte, so that unescaped_value reads the same bytes back.
// Control characters are escaped, other characters are written as UTF-8, and the value is quoted
// where ';', ',', '=' or an edge space would otherwise change it.
std::string ini_escaped_value(const std::string& text)
{
    QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // A value holding NUL is wrapped in "@String(...)", and one starting with '@' gets a second
    // '@'; these are the forms plain_value undoes.
    if (s.contains(QChar::Null)) s = QStringLiteral("@String(") + s + QLatin1Char(')');
    else if (s.startsWith(QLatin1Char('@'))) s.prepend(QLatin1Char('@'));
    std::string out;
    bool needs_quotes = false;
    // The reader of a \0 or \x escape goes on taking digits. So a hex digit right after such an
    // escape is itself written as \x: bytes 0x01 '5' give \x1\x35, not \x15.
    bool escape_next_if_digit = false;
    auto hex = [](unsigned v) {
        static const char digits[] = "0123456789abcdef";
        std::string h;
        do {
            h.insert(h.begin(), digits[v % 16]);
            v /= 16;
        } while (v);
        return h;
    };
    for (const QChar qc : s) {
        const char16_t ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=') needs_quotes = true;
        if (escape_next_if_digit && hex_value(ch) >= 0) {
            out += "\\x" + hex(ch);
            continue;
        }
        escape_next_if_digit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escape_next_if_digit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (ch <= 0x1F) {
                out += "\\x" + hex(ch);
                escape_next_if_digit = true;
            } else {
                // Other characters, including Latin-1 bytes above 0x7F, go out as UTF-8, which the
                // first pass of unescaped_value decodes back to the same character.
                out += QString(qc).toUtf8().toStdString();
            }
        }
    }
    // unescaped_value would skip or chop unquoted edge spaces, so such a value is quoted.
    if (needs_quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

std::optional<IniDocument> IniDocument::parse(std::string data)
{
    // UTF-16 and UTF-32 texts, with or without a byte order mark, hold NUL bytes
    // (or start with FF FE / FE FF); the program's own texts never do.
    if (data.find('\0') != std::string::npos || starts_with(data, "\xFF\xFE")
        || starts_with(data, "\xFE\xFF"))
        return std::nullopt;
    IniDocument d;
    // A UTF-8 byte order mark (an editor's) is no part of the first line; it is
    // written back where it was.
    if (starts_with(data, utf8_bom)) {
        d.m_bom = true;
        data.erase(0, utf8_bom.size());
    }
    // Added lines take the file's line ending, read from its first line end: CR LF there gives
    // every added line CR LF.
    const std::size_t lf = data.find('\n');
    if (lf != std::string::npos && lf > 0 && data[lf - 1] == '\r') d.m_newline = "\r\n";
    // The main section exists from the start, so section_of never lists it among the new sections
    // headed at the end.
    d.m_sections[QString()];
    QString section;
    std::size_t pos = 0;
    // gap marks where the last line piece ended; the data from there to the next line's start
    // becomes a gap piece.
    std::size_t gap = 0;
    Line line;
    auto add_piece = [&](std::size_t from, std::size_t to, bool is_line) {
        d.m_pieces.push_back(data.substr(from, to - from));
        d.m_is_line.push_back(is_line);
        return d.m_pieces.size() - 1;
    };
    while (read_line(data, pos, line)) {
        if (line.start > gap) add_piece(gap, line.start, false);
        const std::size_t piece = add_piece(line.start, line.start + line.length, true);
        gap = line.start + line.length;
        const std::string& text = d.m_pieces[piece];
        // A line starting with '[' is a header whatever follows. Its name runs to the first ']'
        // (or the line's end) and is trimmed.
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            std::string name =
                text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            const auto first = name.find_first_not_of(" \t\r\n\f\v");
            const auto last = name.find_last_not_of(" \t\r\n\f\v");
            name =
                first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
            const QString lower = QString::fromUtf8(name.c_str()).toLower();
            // "general" in any case names the main section; a leading '%' names a real section of
            // that name, with the '%' dropped.
            if (lower == QStringLiteral("general")) section.clear();
            else if (lower == QStringLiteral("%general"))
                section = QString::fromUtf8(name.c_str() + 1);
            else section = ini_unescaped_key(name);
            // after is the piece of the section's last line in the file, header or key, and bytes
            // puts new lines there; a section met twice keeps its later place.
            d.m_sections[section].after = piece;
            continue;
        }
        // A line with no unquoted '=' is neither header nor key; it is kept as a line piece and
        // never read.
        if (line.equals == std::string::npos) continue;
        std::size_t key_end = line.equals;
        while (key_end > line.start && (data[key_end - 1] == ' ' || data[key_end - 1] == '\t'))
            --key_end;
        std::size_t value_start = line.equals + 1;
        const std::size_t line_end = line.start + line.length;
        while (value_start < line_end && (data[value_start] == ' ' || data[value_start] == '\t'))
            ++value_start;
        QString key = ini_unescaped_key(data.substr(line.start, key_end - line.start));
        if (!section.isEmpty()) key = section + QLatin1Char('/') + key;
        // A key met twice is read from its last line, and set rewrites that line; the earlier line
        // is written out unchanged.
        d.m_index[key] = d.m_entries.size();
        d.m_entries.push_back(
            {key, piece, decoded_value(data.substr(value_start, line_end - value_start))});
        d.m_sections[section].after = piece;
    }
    // Blanks and comments after the last line form the final gap, so the output keeps them.
    if (data.size() > gap) add_piece(gap, data.size(), false);
    // Pieces past this count are lines made by set; bytes places them by section, not in order.
    d.m_file_pieces = d.m_pieces.size();
    return d;
}

std::optional<std::string> IniDocument::value(const QString& key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend()) return std::nullopt;
    return m_entries[it.value()].text;
}

IniDocument::Section& IniDocument::section_of(const QString& key)
{
    // A key's section is the text before its first '/', or the main section when there is none. A
    // section first seen here is recorded in order, so bytes gives it a header at the end.
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? QString() : key.left(slash);
    const auto [it, made] = m_sections.try_emplace(name);
    if (made) m_new_sections.push_back(name);
    return it->second;
}

void IniDocument::set(const QString& key, const std::string& text)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    // Only the first '/' splits off the section. A later '/' stays in the key and is escaped as a
    // backslash, so "a/b/c" writes the line b\c= under section a.
    const std::string line =
        ini_escaped_key(slash < 0 ? key : key.mid(slash + 1)) + '=' + ini_escaped_value(text);
    if (const auto it = m_index.constFind(key); it != m_index.cend()) {
        Entry& e = m_entries[it.value()];
        // A known key's line is replaced in place and keeps its spot among the file's comments.
        m_pieces[e.piece] = line;
        e.text = text;
        return;
    }
    Section& s = section_of(key);
    m_pieces.push_back(line);
    m_is_line.push_back(true);
    s.added.push_back(m_pieces.size() - 1);
    m_index[key] = m_entries.size();
    m_entries.push_back({key, m_pieces.size() - 1, text});
}

// Returns keys outside any section that hold a value, sorted.
std::vector<QString> IniDocument::main_keys() const
{
    std::vector<QString> keys;
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        if (!it.key().contains(QLatin1Char('/')) && m_entries[it.value()].text)
            keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string IniDocument::bytes() const
{
    // after[i] is the section whose new lines follow file piece i.
    std::vector<const Section*> after(m_file_pieces, nullptr);
    const Section* at_start = nullptr;
    for (const auto& [name, s] : m_sections) {
        if (s.added.empty()) continue;
        if (s.after != npos) after[s.after] = &s;
        else if (name.isEmpty()) at_start = &s;
    }
    std::string out;
    auto lines = [&](const Section& s) {
        for (const std::size_t p : s.added) out += m_pieces[p] + m_newline;
    };
    if (at_start) {
        // New main-key values of a file that has none yet go first, where
        // QSettings keeps them and where no section header can claim them.
        out += "[General]" + m_newline;
        lines(*at_start);
        if (m_file_pieces > 0) out += m_newline;
    }
    // New values of a section go after the line end of its last line.
    const Section* pending = nullptr;
    for (std::size_t i = 0; i < m_file_pieces; ++i) {
        const std::string& piece = m_pieces[i];
        // New lines go after the first line end of the gap following the section's last line. A
        // comment on that line stays with it, and later comments and blanks follow the new lines.
        if (pending && !m_is_line[i]) {
            const std::size_t lf = piece.find('\n');
            if (lf != std::string::npos) {
                out.append(piece, 0, lf + 1);
                lines(*pending);
                out.append(piece, lf + 1);
                pending = nullptr;
                continue;
            }
        } else if (pending) {
            // Two line pieces with no gap between them: a line end is added before the new lines.
            out += m_newline;
            lines(*pending);
            pending = nullptr;
        }
        out += piece;
        if (after[i]) pending = after[i];
    }
    // The file ended with the section's last line, or its gaps held no line end, so a line end is
    // added first where the text lacks one.
    if (pending) {
        if (!out.empty() && out.back() != '\n') out += m_newline;
        lines(*pending);
    }
    for (const QString& name : m_new_sections) {
        const Section& s = m_sections.at(name);
        if (s.added.empty() || name.isEmpty()) continue;
        if (!out.empty() && out.back() != '\n') out += m_newline;
        if (!out.empty()) out += m_newline;
        std::string header = ini_escaped_key(name);
        // A section named "general" would read back as the main section, so its header is written
        // "%General", which parse takes as a named section.
        if (QString::fromLatin1(header.c_str()).toLower() == QStringLiteral("general"))
            header = "%General";
        out += '[' + header + ']' + m_newline;
        lines(s);
    }
    // The byte order mark that parse removed is put back in front.
    return m_bom ? std::string(utf8_bom) + out : out;
}

}   // namespace platform
