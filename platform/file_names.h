#pragma once

#include <QString>

namespace platform {

// The folder of a full path, with its final '/', or "" for a bare name.
inline QString folder_of(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The file name of a full path, without its folder.
inline QString name_of(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The file name without a final `extension` (".bas") in any letter case.
inline QString base_of(const QString& path, const QString& extension)
{
    QString name = name_of(path);
    if (name.endsWith(extension, Qt::CaseInsensitive)) name.chop(extension.size());
    return name;
}

}   // namespace platform
