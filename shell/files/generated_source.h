#pragma once

#include "asm/assembler.h"

#include <QString>
#include <string>

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

// The assembler's output options from their settings ("Generate HEX File Also",
// "Generate OBJ File Copy" with its extension, "OBJ File Fill Value",
// "Starting Address For OBJ Files Creation").
assembler::AssembleOptions assemble_options(const platform::SettingsStore& store, bool unofficial,
                                            bool tracking);

// Deletes folder/<base>.lst, .obj, .hex (while HEX files are generated) and the OBJ
// copy (while copies are made), each only where it exists.
void delete_assembler_outputs(const QString& folder, const QString& base,
                              const assembler::AssembleOptions& options);

// Assembles folder/<base>.asm quietly, as the BASIC editor's compile does: stale
// outputs go first; on errors the new outputs go too. The error count; with
// `error_list`, the assembler's list of its first errors there.
int assemble_generated_source(const platform::SettingsStore& store, const QString& folder,
                              const QString& base, bool unofficial,
                              std::string* error_list = nullptr);

}   // namespace shell
