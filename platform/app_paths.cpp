#include "platform/app_paths.h"

#include <QDir>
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
    if (!QDir().mkpath(path)) return {};
    return path + '/';
}

}   // namespace platform
