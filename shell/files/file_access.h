#pragma once

#include "platform/file_read.h"
#include "platform/path_walk.h"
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

// How much a file of one kind may hold, and what its refusals say: "The file <path>
// has <n> bytes, more than the <limit> MB <holder> may have, and is not <refused>.",
// "The file <path> is not a regular file, and is not <refused>."
struct FileBound {
    std::int64_t limit;
    const char* holder;
    const char* refused;
};
// The program's own listings read back (the statement map, the watch list, the
// Breakpoints Manager): one of a program filling the whole memory is a few MB.
inline constexpr FileBound listing_bound{64 * 1024 * 1024, "a listing", "read"};
inline constexpr FileBound source_bound{platform::source_file_limit, "a source", "opened"};
// A 64 KB image is about 180 KB of Intel HEX text in records of 16 bytes, and about
// 1.1 MB in records of one byte with a blank line after each.
inline constexpr FileBound program_file_bound{4 * 1024 * 1024, "a program file", "loaded"};

std::string too_large_message(const std::string& path, std::int64_t size, const FileBound& bound);

// A file read through platform::read_regular_file within `bound`, or the message for
// the user: a missing file ("The file do not exist any more."), anything but a
// regular file (never opened), a file that cannot be read, one over the bound (not a
// byte of it read).
Result<platform::FileRead> read_file(const std::string& path, const FileBound& bound);
// The value or the message of a read the caller made itself.
Result<platform::FileRead> read_outcome(platform::FileRead r, const std::string& path,
                                        const FileBound& bound);
Result<std::string> read_file_bytes(const std::string& path, const FileBound& bound);
// The same for `name` beside a command's source, read within the open folder `folder`
// the command reached (platform::read_regular_file_at); `path` names it in messages.
Result<std::string> read_file_bytes_in(const platform::FileHandle& folder, const std::string& name,
                                       const std::string& path, const FileBound& bound);

// Writes to a temporary file in the same folder and renames it over `path`
// (platform::write_file_safely), so a failed write leaves the old file whole. The
// value is true on success; a failure's message names the file and the reason.
Result<bool> write_file_bytes(const std::string& path, std::string_view bytes);
// The same at the end of a walk made already for `path` (LastPart::follow), which is
// not resolved again.
Result<bool> write_file_bytes(const platform::WalkEnd& at, const std::string& path,
                              std::string_view bytes);
// The same for a file the program names itself (platform::write_output_file): a link
// at the name is replaced, never written through.
Result<bool> write_output_bytes(const std::string& path, std::string_view bytes);

}   // namespace shell
