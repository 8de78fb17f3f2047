/*
 * Prints text after a printer dialog. Output goes straight to the printer, or, when printing to a
 * file, a PDF is built in memory. The PDF is written through the program's file-saving path after
 * asking before an overwrite.
 */
#include "shell/windows/print_command.h"

#include "platform/dialog_service.h"
#include "platform/print_text_dialog.h"
#include "shell/app_context.h"
#include "shell/files/file_questions.h"
#include "shell/files/output_plan.h"

#include <QFont>
#include <QPrinter>

namespace shell {

bool print_text_with_dialog(AppContext& ctx, QWidget* owner, const QString& title,
                            const QString& text)
{
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled dialog returns false and prints nothing.
    if (!ctx.dialogs.choose_printer(printer)) return false;
    print_chosen(ctx, printer, owner, title, text);
    return true;
}

void print_chosen(AppContext& ctx, QPrinter& printer, QWidget* owner, const QString& title,
                  const QString& text)
{
    const QFont font = platform::printer_font(ctx.settings);
    if (!platform::prints_to_file(printer)) {
        platform::print_text(printer, font, title, text);
        return;
    }
    const QString path = printer.outputFileName();
    // If overwriting is declined, nothing is written.
    if (!may_overwrite(ctx, path)) return;
    const platform::PrintedDocument document = platform::pdf_document(printer, font, title, text);
    // A document of zero pages writes no file.
    if (document.pages == 0) return;
    const std::optional<Result<bool>> written = save_to_chosen_name(
        *ctx.file_holders, ctx.dialogs, QStringLiteral("Print"), path,
        std::string_view(document.pdf.constData(), std::size_t(document.pdf.size())));
    // Only a result that tests false is reported to the user; an empty optional shows nothing.
    if (written && !*written) ctx.show(*written, owner);
}

}   // namespace shell
