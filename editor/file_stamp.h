#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace editor {

// What a window last read from or wrote to its file: enough to tell whether
// another window or program has written it since.
struct FileStamp {
    qint64 size = 0;
    qint64 modified_ms = 0;
    QByteArray digest;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp now, to compare with `kept`, the window's own; none when it is
// missing or cannot be read, and then `gone` (when given) tells which: nothing stands at
// its name that a write there would replace (no entry at the name, platform::nothing_at,
// or a link on its way the writer refuses to follow, which it then tells); a file that
// exists and cannot be read, no regular file, or a link to a missing file, is not gone.
// A file of another size or time than `kept` is another write whatever its bytes: its
// stamp carries no digest and nothing of it is read. Only a file that may be the
// window's own is read, at any size, and then no more than the window read or wrote
// itself.
std::optional<FileStamp> file_stamp(const QString& path, const FileStamp& kept,
                                    bool* gone = nullptr);
// The stamp of `bytes` read from or written to a file whose time was then
// `modified_ms`: the record a window keeps of its own read or write.
FileStamp stamp_of(const QByteArray& bytes, qint64 modified_ms);

}   // namespace editor
