#include "editor/source_save.h"

#include "editor/source_file_kind.h"
#include "editor/source_text_rules.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/options.h"

#include <QDir>
#include <QFileInfo>

namespace editor {

QString ask_source_save_path(shell::AppContext& ctx, const SourceFileKind& kind,
                             const QString& start,
                             const std::function<void(const QString&)>& remember)
{
    const platform::FileChoice c = ctx.dialogs.save_file(
        QString::fromLatin1(kind.save_title), start, QString::fromLatin1(kind.file_filter), 1);
    if (c.path.isEmpty()) return {};
    const QString folder = platform::folder_of(c.path);
    remember(folder);
    const QString path =
        folder
        + shell::qt_path(save_as_name(shell::byte_path(platform::name_of(c.path)), kind.extension));
    if (QFileInfo::exists(path)
        && ctx.dialogs.message_box(QStringLiteral("Do you want to overwrite existing file ")
                                       + QDir::toNativeSeparators(path) + QLatin1Char('?'),
                                   platform::MsgStyle::question)
               != platform::Answer::yes)
        return {};
    return path;
}

void remember_last_path(shell::AppContext& ctx, const QString& folder)
{
    ctx.options.last_path = folder;
    ctx.settings.save_setting("Last Path", shell::byte_path(folder));
}

}   // namespace editor
