#include "platform/print_layout.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <cmath>

namespace platform {

QString expand_tabs(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        if (c != QLatin1Char('\t')) {
            out += c;
            continue;
        }
        const qsizetype m = (out.size() + 1) % 8;   // 1-based column of the tab
        out += QString(m == 0 ? 1 : 9 - m, QLatin1Char(' '));
    }
    return out;
}

QString print_line_text(const QString& line, const PrintMetrics& m)
{
    QString t = expand_tabs(line);
    const double room = m.page_width_mm - 2 * print_margin_mm;
    const double width = m.text_width_mm ? m.text_width_mm(t) : 0.0;
    if (width > room) {
        const double keep = std::floor(static_cast<double>(t.size()) * room / width);
        t.truncate(static_cast<qsizetype>(std::clamp(keep, 0.0, static_cast<double>(t.size()))));
    }
    return t;
}

namespace {

// The longest start of t from `from` that fits, at least one character; `guess`
// is where the search begins (the previous piece's length, as the pieces of one
// line tend to be alike). The probes grow from the guess and then halve, so a
// piece costs measurements of a few times its own length, never of the rest of
// the line. Returns the length; all the rest when it fits.
qsizetype fitting_length(const QString& t, qsizetype from, qsizetype guess,
                         const std::function<bool(const QString&)>& fits)
{
    const qsizetype rest = t.size() - from;
    auto fits_length = [&](qsizetype n) { return fits(t.mid(from, n)); };
    qsizetype lo = 0;          // fits (0: none known yet)
    qsizetype hi = rest + 1;   // does not fit (rest + 1: none known yet)
    const qsizetype start = std::clamp<qsizetype>(guess, 1, rest);
    if (fits_length(start)) {
        lo = start;
        for (qsizetype step = 1; lo < rest; step *= 2) {
            const qsizetype probe = std::min(lo + step, rest);
            if (!fits_length(probe)) {
                hi = probe;
                break;
            }
            lo = probe;
        }
    } else {
        hi = start;
        for (qsizetype step = 1; hi > 1; step *= 2) {
            const qsizetype probe = std::max<qsizetype>(hi - step, 1);
            if (fits_length(probe)) {
                lo = probe;
                break;
            }
            hi = probe;
        }
    }
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits_length(mid)) lo = mid;
        else hi = mid;
    }
    return std::max<qsizetype>(lo, 1);   // a page narrower than one letter still moves on
}

}   // namespace

std::vector<QString> wrap_print_line(const QString& line, const PrintMetrics& m)
{
    const double room = m.page_width_mm - 2 * print_margin_mm;
    const std::function<bool(const QString&)> fits = [&](const QString& s) {
        return !m.text_width_mm || m.text_width_mm(s) <= room;
    };
    const QString t = expand_tabs(line);
    std::vector<QString> pieces;
    qsizetype from = 0;   // where the rest of the line starts
    // The first probe takes the whole of an ordinary line at once; a longer
    // one is first measured on its first 512 characters only.
    qsizetype guess = 512;
    while (true) {
        const qsizetype rest = t.size() - from;
        if (rest <= 1) break;   // what is left is printed as it stands
        // The longest start that fits (the font may not be fixed-pitch).
        const qsizetype lo = fitting_length(t, from, guess, fits);
        if (lo >= rest) break;   // the rest fits
        guess = lo;
        qsizetype end = lo;   // cut inside a word unless a blank ends a word earlier
        qsizetype next = lo;
        if (t[from + lo] != QLatin1Char(' ')) {
            // Only this piece is searched: a line without blanks stays linear.
            const qsizetype blank = QStringView(t).mid(from, lo).lastIndexOf(QLatin1Char(' '));
            if (blank > 0) end = next = blank;
        }
        while (end > 0 && t[from + end - 1] == QLatin1Char(' ')) --end;
        while (next < rest && t[from + next] == QLatin1Char(' ')) ++next;
        if (end == 0) end = next = lo;   // only blanks before the break: cut there
        pieces.push_back(t.mid(from, end));
        from += next;
    }
    if (pieces.empty() || from < t.size()) pieces.push_back(t.mid(from));
    return pieces;
}

std::vector<QString> split_print_lines(const QString& text)
{
    std::vector<QString> lines;
    const std::u16string_view all(reinterpret_cast<const char16_t*>(text.utf16()),
                                  static_cast<std::size_t>(text.size()));
    for (std::size_t start = 0; start < all.size();) {
        const std::u16string_view line = text::next_line(all, start);
        lines.push_back(QString(reinterpret_cast<const QChar*>(line.data()),
                                static_cast<qsizetype>(line.size())));
    }
    return lines;
}

std::vector<PrintPage> lay_out_print(const QString& title, const QString& text, int copies,
                                     const PrintMetrics& m)
{
    const std::vector<QString> lines = split_print_lines(text);
    const QString header_title = QStringLiteral("          ") + title;
    // A page ends once a line ends lower than the bottom margin.
    const double bottom = m.page_height_mm - print_margin_mm;
    const double line_height = std::max(m.line_height_mm, 0.01);
    std::vector<PrintPage> pages;
    for (int copy = 1; copy <= std::max(copies, 1); ++copy) {
        double y = 0;
        auto new_page = [&](int number) {
            PrintPage p;
            p.copy = copy;
            p.number = number;
            p.lines.push_back(
                print_line_text(QStringLiteral("Page %1").arg(number) + header_title, m));
            p.lines.emplace_back();
            p.lines.emplace_back();
            pages.push_back(std::move(p));
            y = print_margin_mm + 3 * line_height;
        };
        new_page(1);
        for (const QString& line : lines) {
            for (QString& piece : wrap_print_line(line, m)) {
                if (y > bottom) new_page(pages.back().number + 1);
                pages.back().lines.push_back(std::move(piece));
                y += line_height;
            }
        }
    }
    return pages;
}

}   // namespace platform
