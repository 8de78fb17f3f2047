#include "platform/print_layout.h"

#include <QStringList>
#include <functional>
#include <gmock/gmock.h>

using platform::PrintMetrics;
using platform::PrintPage;

namespace {

// A fixed-pitch font of 2 mm a character on a 100 x 55 mm printable area, 5 mm a
// line: 80 mm (40 characters) between the margins; the header block ends at 25 mm,
// so a page holds five text lines (the fifth ends at 50 mm, past the 45 mm mark).
PrintMetrics fixed_metrics()
{
    PrintMetrics m;
    m.page_width_mm = 100;
    m.page_height_mm = 55;
    m.line_height_mm = 5;
    m.text_width_mm = [](const QString& s) { return 2.0 * s.size(); };
    return m;
}

QString numbered_lines(int count, bool last_line_ended = true)
{
    QString t;
    for (int i = 1; i <= count; ++i) {
        t += QStringLiteral("line %1").arg(i);
        if (i < count || last_line_ended) t += QStringLiteral("\r\n");
    }
    return t;
}

std::vector<QString> body(const PrintPage& p)
{
    return {p.lines.begin() + 3, p.lines.end()};
}

}   // namespace

TEST(PrintLayout, TabsStopEveryEightColumns)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a\tb", "a       b"},            // b in column 9
        {"1234567\tx", "1234567 x"},      // a tab in column 8 is one blank
        {"\t\tx", "                x"},   // two tabs at the start: sixteen blanks
        {"12345678\tx", "12345678        x"},
        {"no tabs", "no tabs"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(platform::expand_tabs(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

TEST(PrintLayout, WideLinesAreCutToTheRoomBetweenTheMargins)
{
    const PrintMetrics m = fixed_metrics();
    struct Case {
        QString in;
        qsizetype kept;
    };
    const Case cases[] = {
        {QString(40, QLatin1Char('x')), 40},   // just fits
        {QString(41, QLatin1Char('x')), 40},   // floor(41 * 80 / 82)
        {QString(100, QLatin1Char('x')), 40},
        {QStringLiteral("\t") + QString(35, QLatin1Char('y')), 40},   // cut after the tab grew
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.size());
        const QString out = platform::print_line_text(c.in, m);
        EXPECT_EQ(out.size(), c.kept);
        EXPECT_LE(m.text_width_mm(out), m.page_width_mm - 20);
    }
}

// The manuals keep a paragraph on one line, and printing cut every paragraph at
// the right margin. A line wider than the room (40 characters here) is wrapped.
TEST(PrintLayout, WideLinesWrapAtBlanks)
{
    const PrintMetrics m = fixed_metrics();
    const QString x40(40, QLatin1Char('x'));
    const QString w40(40, QLatin1Char('w'));
    struct Case {
        QString in;
        std::vector<QString> out;
    };
    const Case cases[] = {
        {x40, {x40}},   // just fits
        {QString(), {QString()}},
        {QString(20, QLatin1Char('a')) + QStringLiteral(" ") + QString(25, QLatin1Char('b')),
         {QString(20, QLatin1Char('a')), QString(25, QLatin1Char('b'))}},
        // the break falls on the blank itself; the blanks there are dropped
        {x40 + QStringLiteral("   y"), {x40, QStringLiteral("y")}},
        // a word wider than the room is cut inside
        {QString(90, QLatin1Char('w')), {w40, w40, QString(10, QLatin1Char('w'))}},
        {QStringLiteral("ab ") + QString(45, QLatin1Char('w')),
         {QStringLiteral("ab"), w40, QString(5, QLatin1Char('w'))}},
        // tabs expand first: the tab takes eight columns
        {QStringLiteral("\t") + QString(30, QLatin1Char('t')) + QStringLiteral(" end"),
         {QStringLiteral("        ") + QString(30, QLatin1Char('t')), QStringLiteral("end")}},
        // leading blanks of the first piece (indentation) stay
        {QStringLiteral("  ") + QString(38, QLatin1Char('i')) + QStringLiteral(" j"),
         {QStringLiteral("  ") + QString(38, QLatin1Char('i')), QStringLiteral("j")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(platform::wrap_print_line(c.in, m), c.out);
    }
    // Every word of a long paragraph comes out once, in order, and every piece fits.
    QString paragraph;
    for (int i = 0; paragraph.size() < 500; ++i) paragraph += QStringLiteral("word%1 ").arg(i);
    const auto pieces = platform::wrap_print_line(paragraph, m);
    QStringList words;
    for (const QString& p : pieces) {
        EXPECT_LE(m.text_width_mm(p), m.page_width_mm - 20);
        words += p.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    EXPECT_EQ(words, paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // A page narrower than one letter still ends.
    PrintMetrics narrow = m;
    narrow.page_width_mm = 20;
    EXPECT_EQ(platform::wrap_print_line(QStringLiteral("abc"), narrow).size(), 3u);
}

// A file with bare CR line ends prints as one long line. Each break point was
// found by measuring from the start of the rest of the line, which made the
// work grow with the square of its length and froze the window. Counting the
// characters measured shows the work directly, without a clock.
TEST(PrintLayout, ALongLineIsMeasuredInProportionToItsLength)
{
    QString line;
    for (int i = 0; line.size() < 20000; ++i)
        line += QStringLiteral("w%1 iii\r").arg(i) + QString(i % 7, QLatin1Char('m'))
                + QStringLiteral(" ");
    line += QString(3000, QLatin1Char('x'));   // a word wider than many pages' room
    struct Case {
        const char* font;
        std::function<double(QChar)> advance;
    };
    const Case cases[] = {
        {"fixed pitch", [](QChar) { return 2.0; }},
        {"proportional", [](QChar c) { return c == 'i'               ? 0.5
                                              : c == 'm' || c == 'w' ? 3.0
                                                                     : 2.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        PrintMetrics m = fixed_metrics();
        double measured = 0;
        auto width = [&c](const QString& s) {
            double w = 0;
            for (const QChar ch : s) w += c.advance(ch);
            return w;
        };
        m.text_width_mm = [&](const QString& s) {
            measured += static_cast<double>(s.size());
            return width(s);
        };
        const auto pieces = platform::wrap_print_line(line, m);
        EXPECT_LT(measured, 8.0 * static_cast<double>(line.size()));
        // Every piece fits, and the words come back whole and in order.
        QStringList words;
        for (const QString& p : pieces) {
            EXPECT_LE(width(p), m.page_width_mm - 20);
            words += p.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        const QStringList expected = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(words.mid(0, expected.size() - 1), expected.mid(0, expected.size() - 1));
        EXPECT_EQ(words.mid(expected.size() - 1).join(QString()), expected.back());
    }
    // An ordinary line that fits is measured once, whole.
    PrintMetrics m = fixed_metrics();
    int calls = 0;
    m.text_width_mm = [&calls](const QString& s) {
        ++calls;
        return 2.0 * static_cast<double>(s.size());
    };
    EXPECT_EQ(platform::wrap_print_line(QString(40, QLatin1Char('x')), m).size(), 1u);
    EXPECT_EQ(calls, 1);
}

// Wrapped pieces count as lines when the page fills: 5 lines a page.
TEST(PrintLayout, WrappedPiecesFillPagesLikeLines)
{
    const QString wide = QString(30, QLatin1Char('a')) + QStringLiteral(" ")
                         + QString(30, QLatin1Char('b')) + QStringLiteral(" ")
                         + QString(30, QLatin1Char('c'));
    const auto pages = platform::lay_out_print(
        QStringLiteral("T"), wide + QStringLiteral("\r\n") + wide, 1, fixed_metrics());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(body(pages[0]).size(), 5u);
    EXPECT_EQ(body(pages[1]), std::vector<QString>{QString(30, QLatin1Char('c'))});
}

TEST(PrintLayout, LinesSplitAtLineEndsAndKeepALastLineWithoutOne)
{
    struct Case {
        const char* text;
        std::vector<QString> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\r\n", {QString()}},
        {"a\r\nb\r\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\r\nb", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\nb\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\r\n\r\nb", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::split_print_lines(QString::fromLatin1(c.text)), c.lines);
    }
}

TEST(PrintLayout, PagesBreakOnlyBeforeALineAndCarryTheHeader)
{
    struct Case {
        int lines;
        bool last_line_ended;
        std::vector<int> per_page;
    };
    const Case cases[] = {
        {0, true, {0}},   // an empty text: the header alone
        {5, true, {5}},   // exactly one page: no header-only page after it
        {6, true, {5, 1}},      {10, true, {5, 5}},
        {11, false, {5, 5, 1}},   // the last line has no line end and is printed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const auto pages = platform::lay_out_print(
            QStringLiteral("T"), numbered_lines(c.lines, c.last_line_ended), 1, fixed_metrics());
        ASSERT_EQ(pages.size(), c.per_page.size());
        int next = 1;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].number, static_cast<int>(i) + 1);
            EXPECT_EQ(pages[i].lines[0], QStringLiteral("Page %1          T").arg(i + 1));
            EXPECT_EQ(pages[i].lines[1], QString());
            EXPECT_EQ(pages[i].lines[2], QString());
            const auto b = body(pages[i]);
            ASSERT_EQ(static_cast<int>(b.size()), c.per_page[i]);
            for (const QString& l : b) EXPECT_EQ(l, QStringLiteral("line %1").arg(next++));
        }
    }
}

TEST(PrintLayout, EachCopyStartsAtPageOne)
{
    struct Case {
        int copies;
        int expected_copies;
    };
    const Case cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        const auto pages = platform::lay_out_print(QStringLiteral("T"), numbered_lines(7), c.copies,
                                                   fixed_metrics());
        ASSERT_EQ(pages.size(), 2u * c.expected_copies);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].copy, static_cast<int>(i / 2) + 1);
            EXPECT_EQ(pages[i].number, static_cast<int>(i % 2) + 1);
            EXPECT_EQ(pages[i].lines.back(),
                      i % 2 == 0 ? QStringLiteral("line 5") : QStringLiteral("line 7"));
        }
    }
}

TEST(PrintLayout, TheHeaderIsExpandedAndCutLikeAnyLine)
{
    const auto tabbed = platform::lay_out_print(QStringLiteral("a\tb"), {}, 1, fixed_metrics());
    EXPECT_EQ(tabbed[0].lines[0], QStringLiteral("Page 1          a       b"));
    const auto wide =
        platform::lay_out_print(QString(60, QLatin1Char('t')), {}, 1, fixed_metrics());
    EXPECT_EQ(wide[0].lines[0].size(), 40);
}
