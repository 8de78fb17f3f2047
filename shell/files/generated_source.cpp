/*
 * Builds the settings-derived basis of an assembly, names its outputs, deletes stale ones and runs
 * the quiet assembly of a generated source. assembly_basis reads the options once, through
 * assemble_options. The output list, the deletion and the assembly all take that basis, so they
 * agree on the same names. assemble_generated_source deletes stale outputs and assembles within
 * the reached folder. On errors it deletes the new outputs too, and it reports both deletions'
 * messages, without repeats, ahead of the assembler's own.
 */
#include "shell/files/generated_source.h"

#include "platform/file_names.h"
#include "platform/number_text.h"
#include "platform/safe_file.h"
#include "platform/settings_store.h"
#include "shell/files/file_access.h"

#include <algorithm>

namespace shell {

assembler::AssembleOptions assemble_options(const platform::SettingsStore& store, bool unofficial,
                                            bool tracking)
{
    assembler::AssembleOptions o;
    o.unofficial = unofficial;
    o.tracking = tracking;
    // Only the exact text "ON" turns HEX output on; a missing setting counts as "ON".
    o.gen_hex = store.get_setting("Generate HEX File Also", "ON") == "ON";
    o.obj_copy_ext = store.get_setting("Generate OBJ File Copy Extension", "bin");
    // No copy under a name the prompt refuses: its stale-output deletion would take
    // the source or another output with it.
    o.obj_copy = store.get_setting_long("Generate OBJ File Copy", 0) == 1
                 && assembler::valid_copy_extension(o.obj_copy_ext);
    // Masked, not range-checked: a stored 300 gives a fill of 300 & 0xFF = 44, and a start of
    // 0x12345 gives 0x2345.
    o.obj_fill = store.get_setting_long("OBJ File Fill Value", 0) & 0xFF;
    o.obj_start = store.get_setting_long("Starting Address For OBJ Files Creation", 0) & 0xFFFF;
    return o;
}

AssemblyBasis assembly_basis(const platform::SettingsStore& store, const QString& folder,
                             const QString& base, bool unofficial, bool tracking)
{
    AssemblyBasis basis;
    basis.folder = folder;
    basis.base = base;
    basis.options = assemble_options(store, unofficial, tracking);
    return basis;
}

QStringList assembler_output_paths(const AssemblyBasis& basis)
{
    QStringList paths;
    for (const assembler::AssemblyOutput& o : assembler::assembly_outputs(
             byte_path(basis.folder), byte_path(basis.base) + ".asm", basis.options))
        paths << qt_path(o.path.string());
    return paths;
}

QStringList asked_output_paths(AssemblyBasis basis)
{
    // The basis is a copy, so clearing obj_copy drops only the copy's name from this list and
    // leaves the caller's options as they were.
    basis.options.obj_copy = false;
    return assembler_output_paths(basis);
}

WrittenFiles written_outputs(const assembler::AssemblyTables& assembly)
{
    WrittenFiles written;
    for (const assembler::AssemblyOutput& w : assembly.written)
        written.push_back({qt_path(w.path.string()), w.file});
    return written;
}

assembler::KeptFiles kept_files(const QStringList& kept)
{
    assembler::KeptFiles files;
    for (const QString& k : kept) files.emplace_back(byte_path(k));
    return files;
}

std::vector<std::string> delete_assembler_outputs(const AssemblyBasis& basis,
                                                  const QStringList& kept)
{
    std::vector<std::string> told;
    // With no reached folder nothing is removed and no message is given.
    if (!basis.reached) return told;
    const platform::FileHandle& folder = basis.reached.folder();
    const assembler::KeptFiles files = kept_files(kept);
    for (const QString& p : assembler_output_paths(basis)) {
        const std::string name = byte_path(platform::name_of(p));
        // An output that would change a kept file is skipped; only a removal that leaves something
        // behind adds its reason.
        if (assembler::kept_file(files, folder, name)) continue;
        std::string why;
        if (platform::remove_output_in(folder, byte_path(basis.folder), name, &why)
            == platform::RemoveEnd::left)
            told.push_back(std::move(why));
    }
    return told;
}

void add_untold(std::vector<std::string>& told, const std::vector<std::string>& more)
{
    for (const std::string& m : more)
        if (std::find(told.begin(), told.end(), m) == told.end()) told.push_back(m);
}

GeneratedAssembly assemble_generated_source(AssemblyBasis basis, const QStringList& kept)
{
    GeneratedAssembly g;
    std::vector<std::string> removal = delete_assembler_outputs(basis, kept);
    // mode goes in as quiet_mode and is read back after the call: nonzero is taken as a failed
    // assembly.
    int mode = assembler::quiet_mode;
    assembler::Assembly result;
    if (basis.reached) {
        assembler::assemble_file(basis.reached, byte_path(basis.base) + ".asm", mode, basis.options,
                                 {}, result, kept_files(kept), basis.source_written);
    } else {
        // An unreached folder counts as one error, so the report below returns early with only
        // this message after any removal messages.
        mode = result.error_count = 1;
        result.file_messages.push_back("The file " + byte_path(basis.folder + basis.base)
                                       + ".asm could not be read.");
    }
    // On errors the deletion runs again to remove what this run wrote; add_untold keeps messages
    // already given from repeating.
    if (mode != 0) add_untold(removal, delete_assembler_outputs(basis, kept));
    g.errors = mode;
    g.refused = result.source_refused;
    g.error_list = assembler::assembler_error_list(result);
    g.file_messages = std::move(removal);
    g.file_messages.insert(g.file_messages.end(), result.file_messages.begin(),
                           result.file_messages.end());
    if (mode != 0) return g;
    // written_outputs and the image and listing lookups read result.written before it is moved
    // into g.outputs below.
    g.written = written_outputs(result);
    if (const auto image =
            assembler::written_output(result.written, assembler::OutputKind::image)) {
        g.image = qt_path(image->path.string());
        g.image_file = image->file;
    }
    if (const auto listing =
            assembler::written_output(result.written, assembler::OutputKind::listing))
        g.listing_file = listing->file;
    g.outputs = std::move(result.written);
    return g;
}

}   // namespace shell
