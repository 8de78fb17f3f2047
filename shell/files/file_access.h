#pragma once

#include "shell/result.h"

#include <QString>
#include <string>
#include <string_view>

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

// Writes to a temporary file in the same folder and renames it over `path`,
// so a failed write leaves the old file whole. The value is true on success.
Result<bool> write_file_bytes(const std::string& path, std::string_view bytes);

}   // namespace shell
