#include "editor/file_stamp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace editor {

std::optional<FileStamp> file_stamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return std::nullopt;
    // The time alone misses a write within the file system's clock step; the
    // digest alone a rewrite of the same bytes, which loses nothing.
    return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch(), hash.result()};
}

FileStamp stamp_of(const QByteArray& bytes, qint64 modified_ms)
{
    return FileStamp{bytes.size(), modified_ms,
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

}   // namespace editor
