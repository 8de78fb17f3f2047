#include "shell/files/file_access.h"

#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QFileInfo>

namespace shell {

QString qt_path(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string byte_path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string lower_case(std::string name)
{
    return text::to_lower(name);
}

Result<std::string> read_file_bytes(const std::string& path)
{
    // Only a regular file: a pipe or a device (a link to /dev/zero, say) may
    // block or never end.
    const QFileInfo info(qt_path(path));
    if (!info.isFile())
        return Result<std::string>::fail("The file do not exist any more.",
                                         platform::MsgStyle::information, MsgKind::notice);
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Result<std::string>::fail("Can not read the file " + path + ".",
                                         platform::MsgStyle::error, MsgKind::box);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<std::string>::fail("Can not read the file " + path + ".",
                                         platform::MsgStyle::error, MsgKind::box);
    return Result<std::string>::ok(data.toStdString());
}

Result<bool> write_file_bytes(const std::string& path, std::string_view bytes)
{
    if (!platform::write_file_safely(path, bytes)) {
        return Result<bool>::fail("Can not write the file " + path + ".", platform::MsgStyle::error,
                                  MsgKind::box);
    }
    return Result<bool>::ok(true);
}

}   // namespace shell
