#include "platform/print_text_dialog.h"

#include "platform/print_layout.h"
#include "platform/safe_file.h"
#include "platform/settings_store.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The pages of every copy painted on `device`, whose dots per inch are `resolution`.
int paint_pages(QPagedPaintDevice& device, int resolution, int copies, const QFont& font,
                const QString& title, const QString& text)
{
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    painter.setFont(font);
    const QFontMetricsF fm(painter.font(), &device);
    const double px_per_mm = resolution / 25.4;
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Millimeter);
    PrintMetrics m;
    m.page_width_mm = static_cast<int>(std::floor(area.width()));
    m.page_height_mm = static_cast<int>(std::floor(area.height()));
    m.line_height_mm = fm.lineSpacing() / px_per_mm;
    m.text_width_mm = [&](const QString& s) { return fm.horizontalAdvance(s) / px_per_mm; };

    const std::vector<PrintPage> pages = lay_out_print(title, text, copies, m);
    const double x = print_margin_mm * px_per_mm;
    bool first = true;
    for (const PrintPage& page : pages) {
        if (!first && !device.newPage()) break;
        first = false;
        double top = print_margin_mm * px_per_mm;
        for (const QString& line : page.lines) {
            if (!line.isEmpty()) painter.drawText(QPointF(x, top + fm.ascent()), line);
            top += fm.lineSpacing();
        }
    }
    painter.end();
    return static_cast<int>(pages.size());
}

}   // namespace

int print_text(QPrinter& printer, const QFont& font, const QString& title, const QString& text)
{
    // The copies are laid out here, each numbered from page 1, so the print
    // system must not repeat the document as well.
    const int copies = std::max(printer.copyCount(), 1);
    printer.setCopyCount(1);
    const QString file =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (file.isEmpty())
        return paint_pages(printer, printer.resolution(), copies, font, title, text);
    // A PDF file the user names is written as every such file is: made in memory, then
    // through the safe writer's one walk, never opened by the printer at its name.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter pdf(&document);
        pdf.setPageLayout(printer.pageLayout());
        pdf.setResolution(printer.resolution());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        pages = paint_pages(pdf, pdf.resolution(), copies, font, title, text);
    }
    const QByteArray bytes = document.data();
    const bool written =
        pages > 0
        && write_file_safely(QFile::encodeName(file).toStdString(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return written ? pages : 0;
}

QFont printer_font(const SettingsStore& settings)
{
    QFont font(QString::fromLatin1(settings.get_setting("Printer Font Name", "Lucida Console")));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    const int size = settings.get_setting_long("Printer Font Size", 9);
    font.setPointSize(std::clamp(size, 1, 400));
    return font;
}

bool print_text_with_dialog(QWidget* parent, const SettingsStore& settings, const QString& title,
                            const QString& text)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    print_text(printer, printer_font(settings), title, text);
    return true;
}

}   // namespace platform
