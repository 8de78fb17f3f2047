#include "shell/files/generated_source.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/files/file_access.h"

#include <QFile>

namespace shell {

assembler::AssembleOptions assemble_options(const platform::SettingsStore& store, bool unofficial,
                                            bool tracking)
{
    assembler::AssembleOptions o;
    o.unofficial = unofficial;
    o.tracking = tracking;
    o.gen_hex = store.get_setting("Generate HEX File Also", "ON") == "ON";
    o.obj_copy_ext = store.get_setting("Generate OBJ File Copy Extension", "bin");
    // No copy under a name the prompt refuses: its stale-output deletion would take
    // the source or another output with it.
    o.obj_copy = store.get_setting_long("Generate OBJ File Copy", 0) == 1
                 && assembler::valid_copy_extension(o.obj_copy_ext);
    o.obj_fill = store.get_setting_long("OBJ File Fill Value", 0) & 0xFF;
    o.obj_start = store.get_setting_long("Starting Address For OBJ Files Creation", 0) & 0xFFFF;
    return o;
}

AssemblyBasis assembly_basis(const platform::SettingsStore& store, const QString& folder,
                             const QString& base, bool unofficial, bool tracking)
{
    return {folder, base, assemble_options(store, unofficial, tracking)};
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
    basis.options.obj_copy = false;
    return assembler_output_paths(basis);
}

assembler::KeptFiles kept_files(const QStringList& kept)
{
    assembler::KeptFiles files;
    for (const QString& k : kept) files.emplace_back(byte_path(k));
    return files;
}

void delete_assembler_outputs(const AssemblyBasis& basis, const QStringList& kept)
{
    const assembler::KeptFiles files = kept_files(kept);
    // A link at an output's name goes, not the file it leads to.
    for (const QString& p : assembler_output_paths(basis))
        if (!assembler::kept_file(files, byte_path(p))) QFile::remove(p);
}

GeneratedAssembly assemble_generated_source(const AssemblyBasis& basis, const QStringList& kept)
{
    delete_assembler_outputs(basis, kept);
    int mode = assembler::quiet_mode;
    assembler::Assembly result;
    assembler::assemble_file(byte_path(basis.folder), byte_path(basis.base) + ".asm", mode,
                             basis.options, {}, result, kept_files(kept));
    if (mode != 0) delete_assembler_outputs(basis, kept);
    GeneratedAssembly g;
    g.errors = mode;
    g.refused = result.source_refused;
    g.error_list = assembler::assembler_error_list(result);
    g.file_messages = result.file_messages;
    if (mode != 0) return g;
    for (const assembler::AssemblyOutput& w : result.written) g.written << qt_path(w.path.string());
    if (const auto image = assembler::written_output(result, assembler::OutputKind::image))
        g.image = qt_path(image->string());
    g.copy_written = assembler::written_output(result, assembler::OutputKind::obj_copy).has_value();
    return g;
}

}   // namespace shell
