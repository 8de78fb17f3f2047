#include "shell/files/file_questions.h"

#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/safe_file.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

void remember_last_path(AppContext& ctx, const QString& path)
{
    ctx.options.last_path = platform::folder_of(path);
    // Kept in the file-name encoding, the one `load_main_settings` reads it back in.
    ctx.settings.save_setting("Last Path", byte_path(ctx.options.last_path));
}

bool may_overwrite(AppContext& ctx, const QString& path)
{
    // An empty name, or one ending in "/", names no file: there is nothing to ask about.
    if (platform::name_of(path).isEmpty()) {
        ctx.dialogs.message_box(QStringLiteral("Can not write the file ")
                                    + QDir::toNativeSeparators(path)
                                    + QStringLiteral(".\r\nNo file name was given."),
                                platform::MsgStyle::error);
        return false;
    }
    // Looked at first: a name the write refuses (a FIFO, a folder, a read-only file) is
    // not asked about, the write tells why.
    return !platform::write_replaces_file(byte_path(path))
           || ctx.dialogs.message_box(QStringLiteral("Do you want to overwrite existing file ")
                                          + QDir::toNativeSeparators(path) + QLatin1Char('?'),
                                      platform::MsgStyle::question)
                  == platform::Answer::yes;
}

}   // namespace shell
