#include "asmedit/source_save.h"

#include "asmedit/source_commands.h"
#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/options.h"

#include <QDir>
#include <QFileInfo>

namespace asmedit {

QString source_file_filter()
{
    return QStringLiteral("Assembler ASM files (*.asm);;All files (*.*)");
}

QString ask_source_save_path(shell::AppContext& ctx)
{
    const platform::FileChoice c = ctx.dialogs.save_file(
        QStringLiteral("Save Assembler Source As"), ctx.options.last_path, source_file_filter(), 1);
    if (c.path.isEmpty()) return {};
    const qsizetype name_start = c.path.lastIndexOf(QLatin1Char('/')) + 1;
    ctx.options.last_path = c.path.left(name_start);
    ctx.settings.save_setting("Last Path", shell::byte_path(ctx.options.last_path));
    const QString path = ctx.options.last_path
                         + shell::qt_path(save_as_name(shell::byte_path(c.path.mid(name_start))));
    if (QFileInfo::exists(path)
        && ctx.dialogs.message_box(QStringLiteral("Do you want to overwrite existing file ")
                                       + QDir::toNativeSeparators(path) + QLatin1Char('?'),
                                   platform::MsgStyle::question)
               != platform::Answer::yes)
        return {};
    return path;
}

}   // namespace asmedit
