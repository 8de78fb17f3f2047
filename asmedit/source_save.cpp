/*
 * Asks for an assembler source's save path through the shared editor chooser, using the assembler
 * source kind and the last path, with a callback that stores the chosen folder as the new last
 * path.
 */
#include "asmedit/source_save.h"

#include "asmedit/source_commands.h"
#include "editor/source_save.h"
#include "shell/app_context.h"
#include "shell/files/file_questions.h"
#include "shell/options.h"

namespace asmedit {

QString ask_source_save_path(shell::AppContext& ctx)
{
    return editor::ask_source_save_path(
        ctx, assembler_source_kind, ctx.options.last_path,
        [&ctx](const QString& folder) { shell::remember_last_path(ctx, folder); });
}

}   // namespace asmedit
