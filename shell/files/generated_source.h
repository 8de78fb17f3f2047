#pragma once

#include "asm/assembler.h"
#include "shell/files/held_files.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

// The assembler's output options from their settings ("Generate HEX File Also",
// "Generate OBJ File Copy" with its extension, "OBJ File Fill Value",
// "Starting Address For OBJ Files Creation").
assembler::AssembleOptions assemble_options(const platform::SettingsStore& store, bool unofficial,
                                            bool tracking);

// What an assembly is made from, read once when its command makes its plan: the folder
// and base name of folder/<base>.asm and the output options. Its outputs are named from
// it, and the stale-output deletion, the assembly and its report take it, never the
// settings again: a setting changed while the command yields changes nothing it writes.
struct AssemblyBasis {
    QString folder;   // with its final '/'
    QString base;
    assembler::AssembleOptions options;
    // The folder the command reached (OutputPlan::reached), set by run_output_plan once
    // the source is saved: the stale outputs are removed, the source read, every output
    // written and the image loaded within it, never by `folder` again. None: nothing is
    // reached, read or written.
    platform::ReachedFolder reached;
    // The source as the command wrote it there (a compiled source): only that file is
    // assembled. None for a source the command did not write.
    platform::HeldFile source_written;
};

// The basis of an assembly of folder/<base>.asm with the options the settings hold now.
AssemblyBasis assembly_basis(const platform::SettingsStore& store, const QString& folder,
                             const QString& base, bool unofficial, bool tracking);

// Every file the assembly writes, as assembler::assembly_outputs names them: the
// listing, the image, the HEX file (while HEX files are generated) and the OBJ copy
// (while copies are made). The outside assembler's are the first two (options without
// HEX file and copy).
QStringList assembler_output_paths(const AssemblyBasis& basis);

// Those a command asks the editor windows about before it writes
// (FileHolders::may_replace_files): all but the OBJ copy, which never replaces a file
// a window holds.
QStringList asked_output_paths(AssemblyBasis basis);

// Deletes what an earlier run left at the names of assembler_output_paths, within the
// folder the command reached (basis.reached): the user's own file or link there (a link
// goes, not the file it leads to), except where that would change one of `kept`.
// Anything else there (a folder, a FIFO, another user's file) is left; the messages
// saying so are returned.
std::vector<std::string> delete_assembler_outputs(const AssemblyBasis& basis,
                                                  const QStringList& kept);
// Adds to `told` the messages of `more` it does not hold yet: a deletion made again
// after a failed run tells nothing twice.
void add_untold(std::vector<std::string>& told, const std::vector<std::string>& more);

// `kept` as the assembler takes it.
assembler::KeptFiles kept_files(const QStringList& kept);

// The outputs an assembly wrote (Assembly::written), for the windows that take them.
WrittenFiles written_outputs(const assembler::AssemblyTables& assembly);

// What the quiet assembly of a compiled source did.
struct GeneratedAssembly {
    int errors = 0;
    bool refused = false;                     // the source was not read: file_messages says why
    std::string error_list;                   // the assembler's list of its first errors
    std::vector<std::string> file_messages;   // outputs not written or not removed, the
                                              // copy refused
    QString image;                            // the image this run wrote, else empty
    platform::HeldFile image_file;            // the file it wrote there
    platform::HeldFile listing_file;          // the listing it wrote, if any
    WrittenFiles written;                     // the outputs written, without errors
    std::vector<assembler::AssemblyOutput> outputs;   // the same, each with its kind
};

// Assembles the basis's source quietly, as the BASIC editor's compile does: stale
// outputs go first; on errors the new outputs go too. `kept` are the files the
// deletion and the copy keep off, and that an assembly with errors does not write:
// the BASIC source, the files open in editor windows.
// A basis that reached no folder (AssemblyBasis::reached) reads and writes nothing.
GeneratedAssembly assemble_generated_source(AssemblyBasis basis, const QStringList& kept = {});

}   // namespace shell
