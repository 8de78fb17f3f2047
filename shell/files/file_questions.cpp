#include "shell/files/file_questions.h"

#include "platform/append_file.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/path_walk.h"
#include "platform/safe_file.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <optional>
#include <system_error>

namespace shell {

void remember_last_path(AppContext& ctx, const QString& path)
{
    ctx.options.last_path = platform::folder_of(path);
    // Kept in the file-name encoding, the one `load_main_settings` reads it back in.
    ctx.settings.save_setting("Last Path", byte_path(ctx.options.last_path));
}

bool may_overwrite(AppContext& ctx, const QString& path)
{
    // An empty name, or one ending in "/", names no file: there is nothing to ask about,
    // and no file to name in the refusal.
    if (platform::name_of(path).isEmpty()) {
        ctx.dialogs.message_box(QStringLiteral("No file name was given."),
                                platform::MsgStyle::error);
        return false;
    }
    // Looked at first: a name the write refuses (a FIFO, a folder, a read-only file) is
    // not asked about, the write tells why.
    if (write_does(path, Writer::save) != WriteDoes::replaces) return true;
    return ctx.dialogs.message_box(QStringLiteral("Do you want to overwrite existing file ")
                                       + overwritten_file(path) + QLatin1Char('?'),
                                   platform::MsgStyle::question)
           == platform::Answer::yes;
}

WriteDoes write_does(const QString& path, Writer writer)
{
    const std::string name = byte_path(path);
    if (writer == Writer::save) {
        const std::optional<platform::WalkEnd> at =
            platform::walk_path(name, platform::LastPart::follow);
        if (!at || !platform::write_refusal(*at).empty()) return WriteDoes::refused;
        return at->exists ? WriteDoes::replaces : WriteDoes::makes;
    }
    if (writer == Writer::append && platform::appends_to(name)) return WriteDoes::adds;
    const platform::OutputLook look = platform::look_at_output(name);
    if (!look.refusal.empty()) return WriteDoes::refused;
    return look.nothing ? WriteDoes::makes : WriteDoes::replaces;
}

QString overwritten_file(const QString& path)
{
    const QString named = QDir::toNativeSeparators(path);
    const std::string name = byte_path(path);
    // The user's own link at the name is written through: the question names the file
    // that changes, which the name alone does not show.
    std::error_code error;
    if (!std::filesystem::is_symlink(name, error)) return named;
    const std::optional<std::filesystem::path> target = platform::link_target(name);
    if (!target) return named;
    return named + QStringLiteral(" (a link to ")
           + QDir::toNativeSeparators(qt_path(target->string())) + QLatin1Char(')');
}

}   // namespace shell
