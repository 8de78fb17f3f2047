#pragma once

#include "platform/file_read.h"
#include "shell/files/file_bounds.h"
#include "platform/path_walk.h"
#include "platform/safe_file.h"
#include "shell/result.h"

#include <QString>
#include <cstdint>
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

std::string too_large_message(const std::string& path, std::int64_t size, const FileBound& bound);
// The same for one of more lines than the bound's: "The file <path> has <n> lines, more
// than the <line limit> lines <holder> may have, and is not <refused>."
std::string too_many_lines_message(const std::string& path, std::int64_t lines,
                                   const FileBound& bound);

// A file read through platform::read_regular_file within `bound`, or the message for
// the user: a missing file ("The file do not exist any more."), anything but a
// regular file (never opened), a file that cannot be read or whose way passes another
// user's link in a shared folder (with the reason), one over the bound (not a byte of
// it read).
Result<platform::FileRead> read_file(const std::string& path, const FileBound& bound);
// The value or the message of a read the caller made itself.
Result<platform::FileRead> read_outcome(platform::FileRead r, const std::string& path,
                                        const FileBound& bound);
Result<std::string> read_file_bytes(const std::string& path, const FileBound& bound);
// The same for `name`, a file a command wrote, read where it wrote it and only while it is
// that file (platform::read_written); `path` names it in messages.
Result<std::string> read_written_bytes(const platform::WrittenAt& written, const std::string& name,
                                       const std::string& path, const FileBound& bound);

// Writes to a temporary file in the same folder and renames it over `path`
// (platform::write_file_safely), so a failed write leaves the old file whole. The
// value is true on success; a failure's message names the file and the reason.
Result<bool> write_file_bytes(const std::string& path, std::string_view bytes);
// The same at the end of a walk made already for `path` (LastPart::follow), which is
// not resolved again. `written`, when given, receives the file written.
Result<bool> write_file_bytes(const platform::WalkEnd& at, const std::string& path,
                              std::string_view bytes, platform::WrittenFile* written = nullptr);
// The message of a write of `path` refused before it began, for the reason `why`.
Result<bool> write_refused(const std::string& path, const std::string& why);
// The same for a file the program names itself (platform::write_output_file): a link
// at the name is replaced, never written through. `written`, when given, receives the
// file written and the folder the write reached.
Result<bool> write_output_bytes(const std::string& path, std::string_view bytes,
                                platform::WrittenFile* written = nullptr);

}   // namespace shell
