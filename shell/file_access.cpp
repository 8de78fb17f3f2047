/*
 * Converts paths between byte strings and QString through Qt's file-name encoding, lowers letter
 * case for comparisons, and reads or writes whole files. Each read or write returns a Result whose
 * failure carries a message, a style and the kind of display it needs.
 */
#include "shell/file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cctype>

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
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which would be undefined behaviour.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

Result<std::string> read_file_bytes(const std::string& path)
{
    // Only a regular file: a pipe or a device (a link to /dev/zero, say) may
    // block or never end.
    const QFileInfo info(qt_path(path));
    if (!info.isFile())
        return Result<std::string>::fail("The file do not exist any more.",
                                         style::information, MsgKind::notice);
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Result<std::string>::fail("Can not read the file " + path + ".", style::error,
                                         MsgKind::box);
    const QByteArray data = file.readAll();
    // readAll gives no failure of its own and may return partial data, so the device's error state
    // decides whether the read counts.
    if (file.error() != QFileDevice::NoError)
        return Result<std::string>::fail("Can not read the file " + path + ".", style::error,
                                         MsgKind::box);
    return Result<std::string>::ok(data.toStdString());
}

Result<bool> write_file_bytes(const std::string& path, std::string_view bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. The && chain
    // stops at the first failing step, and cancelWriting then discards the temporary so the
    // existing file is left as it was.
    QSaveFile file(qt_path(path));
    const bool written = file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), static_cast<qint64>(bytes.size()))
            == static_cast<qint64>(bytes.size())
        && file.commit();
    if (!written) {
        file.cancelWriting();
        return Result<bool>::fail("Can not write the file " + path + ".", style::error,
                                  MsgKind::box);
    }
    return Result<bool>::ok(true);
}

}  // namespace shell
