/*
 * Entry point: it locks out a second instance and builds the settings store. It then builds a
 * widget dialog service whose two callbacks read and save settings through that store. Finally it
 * builds the app::Program, points the dialogs at its main window and context, starts it and runs
 * the Qt event loop.
 */
#include "app/program_join.h"
#include "platform/app_paths.h"
#include "platform/free_memory.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "shell/boxes/box_service.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <cstdlib>

int main(int argc, char* argv[])
{
    platform::keep_freed_memory();   // first: the whole run keeps to it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("z80corvantis"));
    QApplication::setQuitOnLastWindowClosed(false);   // the main window ends the program

    platform::SingleInstance instance;
    if (!instance.acquire()) return 0;   // another instance runs: end without a word

    platform::SettingsStore settings;
    shell::WidgetDialogService dialogs(
        {[&settings](const QString& n, int d) {
             return settings.get_setting_long(n.toStdString(), d);
         },
         [&settings](const QString& n, int v) { settings.save_setting_long(n.toStdString(), v); }});
    QString folder = platform::data_folder_path();
    if (folder.isEmpty()) folder = QDir::homePath() + QLatin1Char('/');
    // Declared after settings and dialogs, so it is destroyed before both while its parts still
    // refer to them. end_now's std::_Exit leaves at once and runs no destructors.
    app::Program program(settings, dialogs, instance,
                         {[] { QApplication::quit(); }, [] { std::_Exit(0); }}, folder);
    dialogs.set_main_window(&program.main_window());
    dialogs.set_look(&program.context());
    program.start();
    return app.exec();
}
