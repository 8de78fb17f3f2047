/*
 * Turns the platform layer's reads and writes into Result values that carry the message the user
 * sees. read_file and read_written_bytes both pass their platform::FileRead through read_outcome,
 * which maps each way a read can end to a value or a message. The bytes readers unwrap that into
 * the contents. All the writers report through the written helper, so every write failure names
 * the file and the platform's reason the same way.
 */
#include "shell/files/file_access.h"

#include "platform/file_names.h"
#include "platform/plain_text.h"
#include "platform/safe_file.h"

#include <QFile>
#include <cstdint>
#include <cstring>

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
    return text::to_lower(name);
}

std::string too_large_message(const std::string& path, std::int64_t size, const FileBound& bound)
{
    return platform::too_large_text(path, size, bound.limit, bound.holder, bound.refused);
}

std::string too_many_lines_message(const std::string& path, std::int64_t lines,
                                   const FileBound& bound)
{
    // With no line limit in the bound, 0 is passed in its place.
    return platform::too_many_lines_text(path, lines, bound.line_limit.value_or(0), bound.holder,
                                         bound.refused);
}

Result<platform::FileRead> read_file(const std::string& path, const FileBound& bound)
{
    // The bound's byte limit goes into the read itself, so a file over it is refused before its
    // contents are read.
    return read_outcome(platform::read_regular_file(path, bound.limit), path, bound);
}

Result<platform::FileRead> read_outcome(platform::FileRead r, const std::string& path,
                                        const FileBound& bound)
{
    using End = platform::FileReadEnd;
    switch (r.end) {
    case End::read: return Result<platform::FileRead>::ok(std::move(r));
    case End::missing:
        return Result<platform::FileRead>::fail("The file do not exist any more.",
                                                platform::MsgStyle::information, MsgKind::notice);
    // A pipe or a device (a link to /dev/zero, say) may block or never end.
    case End::not_regular:
        return Result<platform::FileRead>::fail(
            "The file " + path + " is not a regular file, and is not " + bound.refused + ".",
            platform::MsgStyle::error, MsgKind::box);
    case End::too_large:
        return Result<platform::FileRead>::fail(too_large_message(path, r.size, bound),
                                                platform::MsgStyle::error, MsgKind::box);
    // Another user's link in a shared folder on the way: the walk's reason says which.
    case End::refused:
        return Result<platform::FileRead>::fail("Can not read the file " + path + ".\r\n" + r.why,
                                                platform::MsgStyle::error, MsgKind::box);
    // What a command wrote there has given way to another file or a link since.
    case End::replaced:
        return Result<platform::FileRead>::fail(
            "The file " + path
                + " is no longer the command's output: another file or a link has taken its "
                  "name, and is not "
                + bound.refused + ".",
            platform::MsgStyle::error, MsgKind::box);
    // Only a plain failure leaves the switch; every other end returns its own message above.
    case End::failed: break;
    }
    // The system's reason (a mode that keeps the user out, say) is what the user can act on.
    std::string message = "Can not read the file " + path + ".";
    // An errno of 0 adds no reason line; otherwise strerror's text follows on a new CRLF line.
    if (r.error != 0) message += "\r\n" + std::string(std::strerror(r.error));
    return Result<platform::FileRead>::fail(std::move(message), platform::MsgStyle::error,
                                            MsgKind::box);
}

Result<std::string> read_file_bytes(const std::string& path, const FileBound& bound)
{
    Result<platform::FileRead> r = read_file(path, bound);
    // A failure keeps read_outcome's message, style and kind; success moves the bytes out of the
    // FileRead.
    if (!r) return Result<std::string>::fail(std::move(r.message), r.style, r.kind);
    return Result<std::string>::ok(std::move(r.value->bytes));
}

Result<std::string> read_written_bytes(const platform::WrittenAt& written, const std::string& name,
                                       const std::string& path, const FileBound& bound)
{
    Result<platform::FileRead> r = read_outcome(
        platform::read_written(written.at, name, written.file, bound.limit), path, bound);
    if (!r) return Result<std::string>::fail(std::move(r.message), r.style, r.kind);
    return Result<std::string>::ok(std::move(r.value->bytes));
}

namespace {

// Turns a platform write's success flag into a Result. On failure the path and the platform's
// reason are joined by CRLF.
Result<bool> written(bool done, const std::string& path, const std::string& why)
{
    if (!done)
        return Result<bool>::fail("Can not write the file " + path + ".\r\n" + why,
                                  platform::MsgStyle::error, MsgKind::box);
    return Result<bool>::ok(true);
}

}   // namespace

Result<bool> write_file_bytes(const std::string& path, std::string_view bytes)
{
    std::string why;
    // write_file_safely fills why only for the message; on success it goes unused.
    const bool done = platform::write_file_safely(path, bytes, &why);
    return written(done, path, why);
}

Result<bool> write_file_bytes(const platform::WalkEnd& at, const std::string& path,
                              std::string_view bytes, platform::WrittenFile* file)
{
    std::string why;
    // Writes at the already walked location instead of resolving path again, and passes file
    // through so the caller learns what was written.
    const bool done = platform::write_file_safely(at, bytes, &why, file);
    return written(done, path, why);
}

Result<bool> write_refused(const std::string& path, const std::string& why)
{
    // Formats a refusal exactly as a failed write, so callers show one kind of message for both.
    return written(false, path, why);
}

Result<bool> write_output_bytes(const std::string& path, std::string_view bytes,
                                platform::WrittenFile* file)
{
    std::string why;
    // write_output_file takes the same why and file outputs as the other writers.
    const bool done = platform::write_output_file(path, bytes, &why, file);
    return written(done, path, why);
}

}   // namespace shell
