#pragma once

#include "platform/path_walk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one way a file from outside is read: only a regular file, opened so that
// nothing can make the open wait (a FIFO, a device), and never more than a bound.
namespace platform {

// The most a source file may hold (an editor's Open, an included file): a program that
// fills the whole 64 KB memory is a few MB of text even with its comments, and a file
// far larger is a mistake (an image, a disk dump) that would take the other windows'
// unsaved work with it.
inline constexpr std::int64_t source_file_limit = 16 * 1024 * 1024;

// How much a file of one kind may hold, and what its refusals say: "The file <path>
// has <n> bytes, more than the <limit> MB <holder> may have, and is not <refused>.",
// "The file <path> is not a regular file, and is not <refused>.". Where its reader makes
// a table of its lines, a line costs more than its bytes (a bare line end most), and
// the lines have a bound of their own, named with the bytes'.
struct FileBound {
    std::int64_t limit;
    const char* holder;
    const char* refused;
    std::optional<std::int64_t> line_limit = std::nullopt;
};

// A source: what an editor opens, and a compile's source with all its includes
// together, whose lines the compile holds a few words each. Its bytes are those of its
// text as the user sees it (text::seen_size: a line end one byte, a CR LF too; the
// marks line an editor puts after it none), so the editor's own save of a text within
// the bound stays within it.
inline constexpr FileBound source_bound{source_file_limit, "a source", "opened", 1000000};

// The most a file holding a source within its bounds can hold: one more byte a line for
// its CR LF, and the marks line an editor puts after the text, which lists at most every
// line twice (as a bookmark and as a breakpoint, seven digits and a comma each). A file
// up to it is read to count its text; a larger one is refused unread.
inline constexpr std::int64_t source_read_limit =
    source_file_limit + *source_bound.line_limit + 2 * 8 * (*source_bound.line_limit + 1) + 64;

// The refusal of a source's `text` (the marks line taken off) over the byte bound of a
// source, naming the file's size, `file_size` bytes, and beside it, where they differ,
// its bytes as a source counts them; none when it is within it.
std::optional<std::string> over_source_bound(const std::string& path, std::string_view text,
                                             std::int64_t file_size, const std::string& refused);

// "<size> bytes", and where a source's count of them differs, "<size> bytes, <counted> as a
// source counts them": a figure the bound of a source is over, named as what it counts.
std::string source_bytes_text(std::int64_t size, std::int64_t counted);

enum class FileReadEnd {
    read,          // `bytes` holds the file (or its head)
    missing,       // no such file
    not_regular,   // a folder, a FIFO, a device, a socket: not opened for reading
    too_large,     // more than the limit: nothing read, `size` says how much it holds
    failed,        // it could not be opened or read: `error` holds the reason's errno
    refused,       // the way to it passes a link that may not be followed: `why` says which
    replaced,      // not the file that was written there (read_written): nothing read
};

struct FileRead {
    FileReadEnd end = FileReadEnd::failed;
    std::string bytes;
    std::int64_t size = 0;          // the file's size (more when it grew while read)
    std::int64_t modified_ns = 0;   // its time since the epoch, from the open file
    // The file read, by identity, taken from the open file (nothing of it is kept open).
    FileId file;
    int error = 0;
    std::string why;   // FileReadEnd::refused: the walk's reason, for the user
    explicit operator bool() const { return end == FileReadEnd::read; }
    std::int64_t modified_ms() const { return modified_ns / 1000000; }
};

// The whole of a regular file of at most `limit` bytes. Anything else is refused
// unopened, and the file is opened without waiting (a FIFO put in its place since
// cannot stop the program) and its type and size are taken again from the open file
// before a byte is read, so a larger one (a sparse file of 100 GB, say) costs nothing;
// at most `limit` + 1 bytes are read, so one that grows meanwhile is refused too.
// The path is walked once as every write walks it (walk_path): links are followed as
// the user's own are, another user's link in a shared folder (at the name or in a
// folder on the way) is refused with the reason, and the file is opened within the
// folder the walk reached, never looked up by the path again.
FileRead read_regular_file(const std::string& path, std::int64_t limit);
struct WalkEnd;
// The same, and where the walk reached the file (`at`; none when it reached nothing): the
// entry a window records, by identity, as the file it read.
FileRead read_regular_file(const std::string& path, std::int64_t limit, std::optional<WalkEnd>* at);

// The same for the entry `name` of the open folder `folder` (a walk's end), a link at
// the name refused as no regular file.
FileRead read_regular_file_in(int folder, const std::string& name, std::int64_t limit);

// The same for a file named beside a command's source: `name` walked from the open
// folder `folder` (the folder the command reached, walk_path), the user's own links
// followed as a write follows them, never resolved from the folder's path again.
// `shown` is the folder's path, for the reason of a refusal.
FileRead read_regular_file_at(const FileHandle& folder, const std::string& name, std::int64_t limit,
                              const std::string& shown = {});

// The same for the file `name` as the command that reached `at` reached it: the file its
// walk was made for, at the entry the walk reached, where `name` is that file's last
// name (only while it is the file the command's save wrote, when it wrote one:
// FileReadEnd::replaced else); else `name` walked from the folder reached
// (read_regular_file_at).
FileRead read_reached(const ReachedFolder& at, const std::string& name, std::int64_t limit);

// The file a command wrote as `name` (`written`, held by the command), where it wrote it
// within the folder it reached (ReachedFolder::entry): opened there without following a
// link at the name, and read only while it is that file. Anything else standing there (a
// link, another file, a FIFO) is no longer the command's output: FileReadEnd::replaced,
// not a byte of it read. What a window takes of a command's output, and what a later step
// of the command reads.
FileRead read_written(const ReachedFolder& at, const std::string& name, const HeldFile& written,
                      std::int64_t limit);

// The first `limit` bytes of a regular file of any size (`size` is the whole
// file's), under the same rules, walked the same way.
FileRead read_file_head(const std::string& path, std::int64_t limit);

// The message for a file over its bound: "The file <path> has <size> bytes, more than
// the <limit in MB> MB <holder> may have, and is not <refused>." With `counted`, the
// bytes as a source counts them follow the size where they differ (source_bytes_text).
std::string too_large_text(const std::string& path, std::int64_t size, std::int64_t limit,
                           const std::string& holder, const std::string& refused,
                           std::optional<std::int64_t> counted = std::nullopt);
// The same for a file whose lines, each costing more than its bytes, are too many:
// "The file <path> has <lines> lines, more than the <limit> lines <holder> may have,
// and is not <refused>."
std::string too_many_lines_text(const std::string& path, std::int64_t lines, std::int64_t limit,
                                const std::string& holder, const std::string& refused);

}   // namespace platform
