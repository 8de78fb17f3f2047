/*
 * Turns a file-dialog choice into the path a source is saved to. The chosen folder goes to
 * `remember`, the name is given the kind's extension through save_as_name, and the overwrite
 * question decides the result.
 */
#include "editor/source_save.h"

#include "editor/source_file_kind.h"
#include "editor/source_text_rules.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/file_questions.h"

namespace editor {

QString ask_source_save_path(shell::AppContext& ctx, const SourceFileKind& kind,
                             const QString& start,
                             const std::function<void(const QString&)>& remember)
{
    const platform::FileChoice c = ctx.dialogs.save_file(
        QString::fromLatin1(kind.save_title), start, QString::fromLatin1(kind.file_filter), 1);
    // An empty path means the dialog was cancelled: nothing is remembered and empty is returned.
    if (c.path.isEmpty()) return {};
    const QString folder = platform::folder_of(c.path);
    // The folder is remembered before the overwrite question, so it is kept even when the user
    // then declines.
    remember(folder);
    const QString path =
        folder
        + shell::qt_path(save_as_name(shell::byte_path(platform::name_of(c.path)), kind.extension));
    return shell::may_overwrite(ctx, path) ? path : QString();
}

}   // namespace editor
