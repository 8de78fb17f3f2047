#include "services/themes/theme_join.h"

#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "services/themes/resize_windows_dialog.h"
#include "services/themes/theme_dialog.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/windows/window_registry.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>

namespace services {

ThemeJoin::ThemeJoin(shell::AppContext& ctx, shell::WindowRegistry& windows,
                     shell::MainWindow& main)
    : QObject(&main), m_ctx(ctx), m_windows(windows), m_main(main)
{
    choose_font = [this](const QFont& preset) -> std::optional<QString> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, preset, &m_main);
        if (!ok) return std::nullopt;
        return chosen.family();
    };
}

QFont main_font_in_use(const QString& stored)
{
    QFont f = QApplication::font();
    f.setFamily(stored);
    // A name that is not installed ("Tahoma" on most Linux desktops) stands for
    // another family. The style is named too: the dialog opens a font named by its
    // family alone on the family's first style in its list, an oblique one in some.
    const QFontInfo info(f);
    f.setFamily(info.family());
    f.setStyleName(info.styleName());
    return f;
}

namespace {

// A family the font dialog names with its foundry ("URW Gothic [UKWN]") is stored
// by its name alone: the setting is a family, and the help copy names it too.
QString without_foundry(const QString& family)
{
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    return open > 0 && family.endsWith(QLatin1Char(']')) ? family.left(open) : family;
}

}   // namespace

void ThemeJoin::settheme_all()
{
    m_windows.settheme_all(&m_main);
}

void ThemeJoin::change_color_theme()
{
    ThemeDialog d(
        m_ctx, [this] { settheme_all(); }, &m_main);
    d.exec();
}

void ThemeJoin::change_main_font()
{
    m_ctx.dialogs.message_box(QStringLiteral("Please be careful with this command.\r\n"
                                             "The default font is Tahoma.\r\n"
                                             "Previously, the default font was Microsoft Sans "
                                             "Serif..."),
                              platform::MsgStyle::plain);
    const QString stored =
        QString::fromStdString(m_ctx.settings.get_setting("Main Font", "Tahoma"));
    const QFont preset = main_font_in_use(stored);
    const QString in_use = preset.family();
    // A cancelled dialog, or OK on the family it showed, keeps the stored name,
    // which is stored and applied again.
    const std::optional<QString> chosen = choose_font(preset);
    const QString picked = chosen ? without_foundry(*chosen).trimmed() : QString();
    const QString name = !chosen || picked == in_use ? stored : picked;
    if (name.isEmpty()) return;
    m_ctx.settings.save_setting("Main Font", name.toStdString());
    m_windows.setfont_all(&m_main);
    // The shortcut buttons take their widths from the font.
    if (m_ctx.services.shortcuts_layout_main) m_ctx.services.shortcuts_layout_main();
}

void ThemeJoin::resize_windows()
{
    ResizeWindowsDialog d(m_ctx,
                          {[this] {
                               m_main.look().apply_scale();
                               if (m_ctx.services.shortcuts_layout_main)
                                   m_ctx.services.shortcuts_layout_main();
                           },
                           [this] { m_windows.rescale_windows(); }},
                          &m_main);
    d.exec();
}

ThemeJoin* install_theme_items(shell::AppContext& ctx, shell::WindowRegistry& windows,
                               shell::MainWindow& main)
{
    auto* join = new ThemeJoin(ctx, windows, main);
    ctx.services.dialogs_by_item[shell::cmd::menucolors] = [join] { join->change_color_theme(); };
    ctx.services.dialogs_by_item[shell::cmd::menumainfont] = [join] { join->change_main_font(); };
    ctx.services.dialogs_by_item[shell::cmd::menuresize] = [join] { join->resize_windows(); };
    return join;
}

}   // namespace services
