#include "shell/files/file_access.h"

#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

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

std::optional<QByteArray> read_within(QFile& file, qint64 limit, qint64& size)
{
    size = file.size();
    if (size > limit) return std::nullopt;
    QByteArray data = file.read(size + 1);
    if (data.size() > size) data += file.read(limit + 1 - data.size());   // it grew meanwhile
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    size = std::max(size, static_cast<qint64>(data.size()));
    if (size > limit) return std::nullopt;
    return data;
}

Result<bool> write_file_bytes(const std::string& path, std::string_view bytes)
{
    std::string why;
    if (!platform::write_file_safely(path, bytes, &why)) {
        return Result<bool>::fail("Can not write the file " + path + ".\r\n" + why,
                                  platform::MsgStyle::error, MsgKind::box);
    }
    return Result<bool>::ok(true);
}

}   // namespace shell
