#pragma once

#include "shell/result.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QFile;

// Files are bytes: paths are kept in the system's own file-name encoding and
// contents are read and written whole, every byte value kept.
namespace shell {

QString qt_path(std::string_view path);
std::string byte_path(const QString& path);

// A file name with its ASCII letters in lower case, for comparing names and
// extensions without regard to letter case.
std::string lower_case(std::string name);

// The whole file. A missing file, anything but a regular file and a file that
// cannot be read are refused with a message for the user.
Result<std::string> read_file_bytes(const std::string& path);

// The whole of an open file when it holds at most `limit` bytes; none with nothing
// read when it holds more, its size then in `size`. The size is taken before a byte
// is read, so a larger file (a sparse one of 100 GB, say) costs nothing, and at most
// `limit` + 1 bytes are read, so one that grows meanwhile is refused too. A read
// error gives none with the file's error set.
std::optional<QByteArray> read_within(QFile& file, qint64 limit, qint64& size);

// Writes to a temporary file in the same folder and renames it over `path`
// (platform::write_file_safely), so a failed write leaves the old file whole. The
// value is true on success; a failure's message names the file and the reason.
Result<bool> write_file_bytes(const std::string& path, std::string_view bytes);

}   // namespace shell
