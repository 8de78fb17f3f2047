#pragma once

#include <QString>
#include <string>
#include <string_view>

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

// The same two for a path kept as bytes (the file-name encoding).
inline std::string folder_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view()
                                                       : path.substr(0, slash + 1));
}

inline std::string name_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The file name without a final `extension` (".bas") in any letter case.
inline QString base_of(const QString& path, const QString& extension)
{
    QString name = name_of(path);
    if (name.endsWith(extension, Qt::CaseInsensitive)) name.chop(extension.size());
    return name;
}

}   // namespace platform
