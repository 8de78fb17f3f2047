#include "platform/print_layout.h"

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

std::vector<QString> wrap_print_line(const QString& line, const PrintMetrics& m)
{
    const double room = m.page_width_mm - 2 * print_margin_mm;
    auto fits = [&](const QString& s) { return !m.text_width_mm || m.text_width_mm(s) <= room; };
    QString rest = expand_tabs(line);
    std::vector<QString> pieces;
    while (!fits(rest)) {
        if (rest.size() <= 1) break;   // a page narrower than one letter
        // The longest start that fits, found by halving (the font may not be fixed-pitch);
        // at least one character, so a page narrower than a letter still moves on.
        qsizetype lo = 1;
        qsizetype hi = rest.size() - 1;
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (fits(rest.left(mid))) lo = mid;
            else hi = mid - 1;
        }
        qsizetype end = lo;   // cut inside a word unless a blank ends a word earlier
        qsizetype next = lo;
        if (rest[lo] == QLatin1Char(' ')) {
            end = lo;
        } else {
            const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), lo - 1);
            if (blank > 0) end = next = blank;
        }
        while (end > 0 && rest[end - 1] == QLatin1Char(' ')) --end;
        while (next < rest.size() && rest[next] == QLatin1Char(' ')) ++next;
        if (end == 0) end = next = lo;   // only blanks before the break: cut there
        pieces.push_back(rest.left(end));
        rest = rest.mid(next);
    }
    if (pieces.empty() || !rest.isEmpty()) pieces.push_back(rest);
    return pieces;
}

std::vector<QString> split_print_lines(const QString& text)
{
    std::vector<QString> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) {
            lines.push_back(text.mid(start));
            break;
        }
        qsizetype end = lf;
        if (end > start && text[end - 1] == QLatin1Char('\r')) --end;
        lines.push_back(text.mid(start, end - start));
        start = lf + 1;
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
