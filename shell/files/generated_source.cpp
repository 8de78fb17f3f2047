#include "shell/files/generated_source.h"

#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/files/file_access.h"

#include <QFile>

namespace shell {

assembler::AssembleOptions assemble_options(const platform::SettingsStore& store, bool unofficial,
                                            bool tracking, const QStringList& kept)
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
    for (const QString& k : kept) o.kept_files.emplace_back(byte_path(k));
    return o;
}

QStringList assembler_output_paths(const QString& folder, const QString& base,
                                   const assembler::AssembleOptions& options)
{
    QStringList paths;
    for (const assembler::AssemblyOutput& o :
         assembler::assembly_outputs(byte_path(folder), byte_path(base) + ".asm", options))
        paths << qt_path(o.path.string());
    return paths;
}

QStringList asked_output_paths(const QString& folder, const QString& base,
                               assembler::AssembleOptions options)
{
    options.obj_copy = false;
    return assembler_output_paths(folder, base, options);
}

void delete_assembler_outputs(const QString& folder, const QString& base,
                              const assembler::AssembleOptions& options)
{
    // A link at an output's name goes, not the file it leads to.
    for (const QString& p : assembler_output_paths(folder, base, options))
        if (!assembler::kept_file(options, byte_path(p))) QFile::remove(p);
}

GeneratedAssembly assemble_generated_source(const platform::SettingsStore& store,
                                            const QString& folder, const QString& base,
                                            bool unofficial, const QStringList& kept)
{
    const assembler::AssembleOptions options = assemble_options(store, unofficial, false, kept);
    delete_assembler_outputs(folder, base, options);
    int mode = assembler::quiet_mode;
    assembler::Assembly result;
    assembler::assemble_file(byte_path(folder), byte_path(base) + ".asm", mode, options, {},
                             result);
    if (mode != 0) delete_assembler_outputs(folder, base, options);
    GeneratedAssembly g;
    g.errors = mode;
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
