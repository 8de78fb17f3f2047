#pragma once

#include <QString>
#include <functional>

namespace shell {
struct AppContext;
}   // namespace shell

namespace editor {

struct SourceFileKind;

// Save As for a source: the file chooser starting in `start`, the chosen folder
// handed to `remember`, the name made to end in the kind's extension, then the
// overwrite question for a file that exists. The path to write, or empty when the
// user chose none or kept the file.
QString ask_source_save_path(shell::AppContext& ctx, const SourceFileKind& kind,
                             const QString& start,
                             const std::function<void(const QString&)>& remember);

}   // namespace editor
