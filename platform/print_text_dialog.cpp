#include "platform/print_text_dialog.h"

#include "platform/print_layout.h"
#include "platform/settings_store.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QLineEdit>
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

PrintedDocument pdf_document(const QPrinter& printer, const QFont& font, const QString& title,
                             const QString& text)
{
    // The copies are laid out here, each numbered from page 1.
    const int copies = std::max(printer.copyCount(), 1);
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    PrintedDocument out;
    {
        QPdfWriter pdf(&document);
        pdf.setPageLayout(printer.pageLayout());
        pdf.setResolution(printer.resolution());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        out.pages = paint_pages(pdf, pdf.resolution(), copies, font, title, text);
    }
    if (out.pages > 0) out.pdf = document.data();
    return out;
}

bool prints_to_file(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

int print_text(QPrinter& printer, const QFont& font, const QString& title, const QString& text)
{
    // A printer painted on with a file name opens that file by name itself.
    if (prints_to_file(printer)) return 0;
    // The copies are laid out here, each numbered from page 1, so the print
    // system must not repeat the document as well.
    const int copies = std::max(printer.copyCount(), 1);
    printer.setCopyCount(1);
    return paint_pages(printer, printer.resolution(), copies, font, title, text);
}

bool choose_printer(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // The dialog's Print button checks a PDF file's name by opening it for appending
    // (waiting for ever on a FIFO, making the file a dangling link leads to, then
    // removing the link), before the program has looked at the name. Its Print button
    // accepts here without that check; the program's own save of a chosen name looks at
    // the file. Where the button cannot be rewired, no file is offered.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    const bool rewired =
        buttons
        && QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields()));
    if (rewired) {
        const auto* file_name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&, file_name] {
            // A printer keeps the dialog's own checks of its options, which open nothing
            // while no file name is taken.
            const bool to_file = prints_to_file(printer) || !file_name || file_name->isEnabled();
            if (to_file
                || !QMetaObject::invokeMethod(&dialog, "_q_checkFields", Qt::DirectConnection))
                dialog.accept();
        });
    } else {
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    }
    return dialog.exec() == QDialog::Accepted;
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

}   // namespace platform
