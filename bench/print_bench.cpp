// Prints one long line, as a file with bare CR line ends is, to a PDF printer
// offscreen, and prints the times: the layout alone and the whole print. The
// window waits on them (target for a 1 MB line: well under a second).
#include "bench/time_reporter.h"
#include "platform/print_layout.h"
#include "platform/print_text_dialog.h"
#include "platform/free_memory.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> g_dir;

// Source lines joined by lone CRs: one line of `size` characters for the printer.
QString long_line(qsizetype size)
{
    static const char* const lines[] = {"s1 = s2 + s3 - 1", "If s1 > s2 Then s3 = s1 Else s3 = s2",
                                        "For s0 = 1 To 10", "\ts4 = s4 + 1",
                                        "Next s0",          "' a comment line of a few words"};
    QString t;
    t.reserve(size);
    for (std::size_t i = 0; t.size() < size; ++i) {
        t += QLatin1String(lines[i % std::size(lines)]);
        t += QLatin1Char('\r');
    }
    t.truncate(size);
    return t;
}

// The printer font's defaults, as printer_font gives them without settings.
QFont default_printer_font()
{
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(9);
    return font;
}

void pdf_printer(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(g_dir->filePath(QStringLiteral("out.pdf")));
}

void BM_LayOutLongLine(benchmark::State& state)
{
    const QString text = long_line(state.range(0));
    QPrinter printer(QPrinter::HighResolution);
    pdf_printer(printer);
    const QFontMetricsF fm(default_printer_font(), &printer);
    const double px_per_mm = printer.resolution() / 25.4;
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    platform::PrintMetrics m;
    m.page_width_mm = static_cast<int>(std::floor(area.width()));
    m.page_height_mm = static_cast<int>(std::floor(area.height()));
    m.line_height_mm = fm.lineSpacing() / px_per_mm;
    double measured = 0;   // characters measured, over all iterations
    m.text_width_mm = [&](const QString& s) {
        measured += static_cast<double>(s.size());
        return fm.horizontalAdvance(s) / px_per_mm;
    };
    std::size_t pages = 0;
    for (auto _ : state) pages = platform::lay_out_print(QStringLiteral("long"), text, 1, m).size();
    state.counters["pages"] = double(pages);
    // Characters measured for each character of the line: stays flat as the line grows.
    state.counters["measured"] =
        measured / static_cast<double>(state.iterations()) / static_cast<double>(text.size());
}

void BM_PrintLongLine(benchmark::State& state)
{
    const QString text = long_line(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        pdf_printer(printer);
        pages =
            platform::pdf_document(printer, default_printer_font(), QStringLiteral("long"), text)
                .pages;
    }
    state.counters["pages"] = double(pages);
}

BENCHMARK(BM_LayOutLongLine)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(80000)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrintLongLine)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
}

}   // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();   // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TimeReporter reporter;
    reporter.run(argc, argv, prepare);
    std::printf(
        "\nOne line of 1 MB (source lines joined by bare CRs) laid out for the printer "
        "in %.1f ms, printed to PDF in %.1f ms (target: well under a second)\n",
        reporter.seconds_of("BM_LayOutLongLine/1048576/real_time") * 1e3,
        reporter.seconds_of("BM_PrintLongLine/1048576/real_time") * 1e3);
    return 0;
}
