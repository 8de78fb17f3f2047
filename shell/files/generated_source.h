#pragma once

#include "asm/assembler.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

// The assembler's output options from their settings ("Generate HEX File Also",
// "Generate OBJ File Copy" with its extension, "OBJ File Fill Value",
// "Starting Address For OBJ Files Creation"). `kept` are the files its outputs keep
// off (options.kept_files).
assembler::AssembleOptions assemble_options(const platform::SettingsStore& store, bool unofficial,
                                            bool tracking, const QStringList& kept = {});

// Every file the assembly of folder/<base> may write: the listing, the image, the
// HEX file (while HEX files are generated) and the OBJ copy (while copies are made).
QStringList assembler_output_paths(const QString& folder, const QString& base,
                                   const assembler::AssembleOptions& options);

// Deletes the outputs of assembler_output_paths, each only where it exists and is
// none of options.kept_files.
void delete_assembler_outputs(const QString& folder, const QString& base,
                              const assembler::AssembleOptions& options);

// What the quiet assembly of a compiled source did.
struct GeneratedAssembly {
    int errors = 0;
    std::string error_list;                   // the assembler's list of its first errors
    std::vector<std::string> file_messages;   // outputs not written, the copy refused
    bool copy_written = false;                // the OBJ copy is on disk
};

// Assembles folder/<base>.asm quietly, as the BASIC editor's compile does: stale
// outputs go first; on errors the new outputs go too. `kept` are the files the
// deletion and the copy keep off: the BASIC source, the files open in editor windows.
GeneratedAssembly assemble_generated_source(const platform::SettingsStore& store,
                                            const QString& folder, const QString& base,
                                            bool unofficial, const QStringList& kept = {});

}   // namespace shell
