#pragma once

#include <QString>

class QPrinter;
class QWidget;

// Every window's Print: the printer chosen in the print dialog, then the text printed in
// the printer font. A PDF file is a name the user chose, saved as every such name is.
namespace shell {

struct AppContext;

// Asks for the printer (DialogService::choose_printer), then prints (print_chosen).
// False when the dialog was cancelled.
bool print_text_with_dialog(AppContext& ctx, QWidget* owner, const QString& title,
                            const QString& text);

// Prints `text` on the printer chosen. A PDF file is made in memory and saved through
// save_to_chosen_name, as Save Memory saves: the overwrite question, a window holding
// the file asked over its edits, the way walked under the link rule, anything but a
// regular file refused unopened; a failure is told. Printer failures are not.
void print_chosen(AppContext& ctx, QPrinter& printer, QWidget* owner, const QString& title,
                  const QString& text);

}   // namespace shell
