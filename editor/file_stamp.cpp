#include "editor/file_stamp.h"

#include "platform/file_read.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"

#include <QCryptographicHash>

namespace editor {
namespace {

// Nothing the save would replace: no entry at the name (platform::nothing_at, the one
// test of a file gone), or a link on its way the writer refuses to follow, which it says
// itself. A read that found a file finds no more.
bool nothing_to_replace(const std::string& name, platform::FileReadEnd end)
{
    if (end == platform::FileReadEnd::refused) return true;
    return end != platform::FileReadEnd::read && platform::nothing_at(name);
}

}   // namespace

std::optional<FileStamp> file_stamp(const QString& path, const FileStamp& kept, bool* gone)
{
    const std::string name = shell::byte_path(path);
    const auto differing = [](const platform::FileRead& r) {
        return FileStamp{r.size, r.modified_ms(), {}};
    };
    // Its size and time, from the open file, before a byte is read.
    const platform::FileRead look = platform::read_file_head(name, 0);
    if (gone) *gone = nothing_to_replace(name, look.end);
    if (!look) return std::nullopt;
    if (look.size != kept.size || look.modified_ms() != kept.modified_ms) return differing(look);
    // The time alone misses a write within the file system's clock step; the
    // digest alone a rewrite of the same bytes, which loses nothing.
    const platform::FileRead r = platform::read_regular_file(name, kept.size);
    if (r.end == platform::FileReadEnd::too_large) return differing(r);
    if (gone) *gone = nothing_to_replace(name, r.end);
    if (!r) return std::nullopt;
    const QByteArray bytes = QByteArray::fromRawData(r.bytes.data(), qsizetype(r.bytes.size()));
    return stamp_of(bytes, r.modified_ms());
}

FileStamp stamp_of(const QByteArray& bytes, qint64 modified_ms)
{
    return FileStamp{bytes.size(), modified_ms,
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

}   // namespace editor
