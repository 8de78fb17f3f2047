#pragma once

#include <QString>

namespace shell {
struct AppContext;
}   // namespace shell

namespace asmedit {

// Save As for an assembler source: the file chooser, the name made to end in ".asm",
// then the overwrite question for a file that exists. The chosen folder becomes the
// last path. The path to write, or empty when the user chose none or kept the file.
QString ask_source_save_path(shell::AppContext& ctx);

}   // namespace asmedit
