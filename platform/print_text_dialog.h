#pragma once

#include <QByteArray>
#include <QString>

class QFont;
class QPrinter;
class QWidget;

namespace platform {

class SettingsStore;

// A text (lines end in CR LF or LF) laid out in the given font: a header "Page n" and
// the title on every page, 10 mm margins, tab stops every eight columns, lines wrapped
// at the printable width, as many copies as the printer's copy count asks for (each
// copy numbered from page 1).
//
// Printed on a printer set up by the caller: the number of pages printed, 0 when the
// printer could not be opened. A printer set to print to a PDF file is not painted on
// (it would open the file by its name): 0; pdf_document makes that file's bytes, for
// the program's own save of a name the user chose.
int print_text(QPrinter& printer, const QFont& font, const QString& title, const QString& text);

// The same layout as a PDF document made in memory, on the printer's page layout and
// resolution; `pdf` is empty when no page could be painted.
struct PrintedDocument {
    QByteArray pdf;
    int pages = 0;
};
PrintedDocument pdf_document(const QPrinter& printer, const QFont& font, const QString& title,
                             const QString& text);

// Whether the printer is set to print to a file (a PDF file named by the user).
bool prints_to_file(const QPrinter& printer);

// The printer font of the settings "Printer Font Name" and "Printer Font Size";
// a fixed-pitch face stands in when the named one is missing.
QFont printer_font(const SettingsStore& settings);

// The print dialog: the printer, or a PDF file's name, chosen into `printer`. The
// dialog never opens the file it names (its own check of the name is left out); the
// caller's save looks at it. False when the dialog was cancelled.
bool choose_printer(QPrinter& printer, QWidget* parent);

}   // namespace platform
