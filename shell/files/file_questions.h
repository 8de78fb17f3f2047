#pragma once

#include <QString>

namespace shell {

struct AppContext;

// The folder of `path` (a file's full path, or a folder ending in '/') becomes
// where the next file dialog starts, in this run and the next ("Last Path").
void remember_last_path(AppContext& ctx, const QString& path);

// What a write at a name will do, looked at first as the writer walks it: refuse (the
// writer then says why), make a file where nothing stands, replace what stands there, or
// add to it.
enum class WriteDoes { refused, makes, replaces, adds };
// The writer that will write: a save at a chosen name (write_file_safely, the user's own
// link at the name followed), a command's output (write_output_file, a link at the name
// replaced), or an output added to where a file of its own stands there (io.txt), else
// written as an output.
enum class Writer { save, output, append };
WriteDoes write_does(const QString& path, Writer writer);

// True when `path` may be written: no file has that name, or the user answers
// Yes to the overwrite question. Any other answer keeps the old file. What stands at
// the name is looked at first: a name that names no file is refused in a box ("No file
// name was given."), and one the write refuses (no regular file, read-only, another
// user's link in a shared folder) is not asked about: true, and the write says why.
bool may_overwrite(AppContext& ctx, const QString& path);

// `path` as the overwrite question names it: a link at the name with the file the
// write goes to, "<path> (a link to <file>)", the links on its way followed.
QString overwritten_file(const QString& path);

}   // namespace shell
