#pragma once

#include <QString>

class QFont;
class QPrinter;
class QWidget;

namespace platform {

class SettingsStore;

// Prints a text (lines end in CR LF or LF) to a printer or PDF file set up by the
// caller, in the given font: a header "Page n" and the title on every page,
// 10 mm margins, tab stops every eight columns, lines wrapped at the printable width,
// as many copies as the printer's copy count asks for (each copy numbered from
// page 1). A PDF file is made in memory and written through the safe writer
// (write_file_safely), as every file the user names. Returns the number of pages
// printed, or 0 when the printer could not be opened or the file not written.
int print_text(QPrinter& printer, const QFont& font, const QString& title, const QString& text);

// The printer font of the settings "Printer Font Name" and "Printer Font Size";
// a fixed-pitch face stands in when the named one is missing.
QFont printer_font(const SettingsStore& settings);

// The print command of a window: asks for the printer in the print dialog, then
// prints in the printer font. False when the dialog was cancelled; printer
// failures are not reported.
bool print_text_with_dialog(QWidget* parent, const SettingsStore& settings, const QString& title,
                            const QString& text);

}   // namespace platform
