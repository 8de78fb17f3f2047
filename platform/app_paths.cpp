#include "platform/app_paths.h"

#include "platform/child_processes.h"
#include "platform/path_walk.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace platform {
namespace {
const QString folder_name = QStringLiteral("z80corvantis");
}   // namespace

QString settings_file_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/'
           + folder_name + QStringLiteral("/settings.ini");
}

QString data_folder_path()
{
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + '/' + folder_name;
    // Each missing folder is made within the one above as the walk reached it.
    if (!make_folders(QFile::encodeName(path).toStdString(), 0777)) return {};
    return path + '/';
}

QString reaper_program_path()
{
    return QCoreApplication::applicationDirPath() + '/' + QLatin1String(reaper_file_name);
}

}   // namespace platform
