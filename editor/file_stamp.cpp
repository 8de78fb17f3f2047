#include "editor/file_stamp.h"

#include "platform/file_read.h"
#include "shell/files/file_access.h"

#include <QCryptographicHash>

namespace editor {

std::optional<FileStamp> file_stamp(const QString& path)
{
    const platform::FileRead r =
        platform::read_regular_file(shell::byte_path(path), shell::source_bound.limit);
    // One grown past what a window can hold was changed by someone else: a stamp
    // without a digest differs from every stamp a window keeps.
    if (r.end == platform::FileReadEnd::too_large) return FileStamp{r.size, r.modified_ms(), {}};
    if (!r) return std::nullopt;
    // The time alone misses a write within the file system's clock step; the
    // digest alone a rewrite of the same bytes, which loses nothing.
    const QByteArray bytes = QByteArray::fromRawData(r.bytes.data(), qsizetype(r.bytes.size()));
    return stamp_of(bytes, r.modified_ms());
}

FileStamp stamp_of(const QByteArray& bytes, qint64 modified_ms)
{
    return FileStamp{bytes.size(), modified_ms,
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

}   // namespace editor
