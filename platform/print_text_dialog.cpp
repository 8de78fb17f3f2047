#include "platform/print_text_dialog.h"

#include "platform/print_layout.h"
#include "platform/settings_store.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace platform {

int print_text(QPrinter& printer, const QFont& font, const QString& title, const QString& text)
{
    // The copies are laid out here, each numbered from page 1, so the print
    // system must not repeat the document as well.
    const int copies = std::max(printer.copyCount(), 1);
    printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    painter.setFont(font);
    const QFontMetricsF fm(painter.font(), &printer);
    const double px_per_mm = printer.resolution() / 25.4;
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    PrintMetrics m;
    m.page_width_mm = static_cast<int>(std::floor(area.width()));
    m.page_height_mm = static_cast<int>(std::floor(area.height()));
    m.line_height_mm = fm.lineSpacing() / px_per_mm;
    m.text_width_mm = [&](const QString& s) { return fm.horizontalAdvance(s) / px_per_mm; };

    const std::vector<PrintPage> pages = lay_out_print(title, text, copies, m);
    const double x = print_margin_mm * px_per_mm;
    bool first = true;
    for (const PrintPage& page : pages) {
        if (!first && !printer.newPage()) break;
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
