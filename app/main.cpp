#include "asmedit/assembler_editor_join.h"
#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_editor_join.h"
#include "asmedit/interactive_editor_join.h"
#include "core/execute.h"
#include "core/machine.h"
#include "debug/debug_tools_join.h"
#include "disasm/disassembler_join.h"
#include "platform/app_paths.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "services/help/help_join.h"
#include "services/autostart/auto_start_join.h"
#include "services/developer/developer_panel_join.h"
#include "services/shortcuts/shortcut_panel_join.h"
#include "services/themes/theme_join.h"
#include "services/network/network_join.h"
#include "shell/app_context.h"
#include "shell/box_text.h"
#include "shell/boxes/box_service.h"
#include "shell/main_window.h"
#include "shell/main_window_end.h"
#include "shell/options.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/splash_window.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_registry.h"
#include "views/modules_join.h"
#include "views/views_join.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("z80corvantis"));
    QApplication::setQuitOnLastWindowClosed(false);   // the main window ends the program

    platform::SingleInstance instance;
    if (!instance.acquire()) return 0;   // another instance runs: end without a word

    auto machine = std::make_unique<core::Machine>();
    shell::Options options;
    platform::SettingsStore settings;
    shell::WidgetDialogService dialogs(
        {[&settings](const QString& n, int d) {
             return settings.get_setting_long(n.toStdString(), d);
         },
         [&settings](const QString& n, int v) { settings.save_setting_long(n.toStdString(), v); }});
    shell::QtPacer pacer;
    shell::AppContext ctx{*machine, options, settings,
                          dialogs,  pacer,   platform::data_folder_path()};
    if (ctx.data_folder.isEmpty()) ctx.data_folder = QDir::homePath() + QLatin1Char('/');

    shell::show_splash(QDate::currentDate().day());

    shell::WindowRegistry windows(ctx.window_open);
    shell::RunControl run(ctx);
    shell::WheelHook wheel(settings);
    shell::MainWindow window(ctx, run, windows, wheel);
    views::install_modules(ctx, run, windows, window);
    asmedit::install(ctx, run, window, windows);
    basicedit::install_compile(ctx, run, window, windows,
                               *basicedit::install(ctx, windows, window));
    debug::install(ctx, run, windows, &window);
    disasm::install(ctx, windows, window);
    asmedit::install_interactive_editor(ctx, windows, wheel, window);
    views::install(ctx, run, &window, windows, &wheel);
    services::install_help(ctx, windows, &window, &wheel);
    services::install_shortcuts_panel(ctx, window);
    services::install_auto_start(ctx, window);
    services::install_developer_panel(ctx, window);
    services::install_theme_items(ctx, windows, window);
    services::install_network(ctx, windows, &window);
    dialogs.set_main_window(&window);
    dialogs.set_look(&ctx);
    shell::join_program_end(
        window, instance, [] { QApplication::quit(); }, [] { std::_Exit(0); });
    pacer.before_events = [&window] { window.paint_if_dirty(); };
    window.load();
    window.show();
    return app.exec();
}
