#include "asm/assembler.h"

#include "asm/assembly_run.h"
#include "asm/assembly_listing.h"
#include "asm/source_text.h"
#include "core/hex_text.h"
#include "platform/file_identity.h"
#include "platform/file_read.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <system_error>

namespace assembler {
namespace {

void write_output(Assembly& a, const platform::ReachedFolder& at, const KeptFiles& kept,
                  const AssemblyOutput& output, const platform::OutputPieces& content)
{
    const std::string name = output.path.filename().string();
    // The outputs of a run with errors go (the callers delete them), but never a kept
    // file: one of those is not written over with them.
    if (a.error_count != 0 && kept_file(kept, at.folder(), name)) return;
    std::string why;
    platform::WrittenFile file;
    if (platform::write_output_in(at.folder(), at.folder_path(), name, content, &why, nullptr,
                                  &file))
        a.written.push_back({output.path, output.kind, file.file});
    else
        a.file_messages.push_back("The file " + output.path.string() + " could not be written.\r\n"
                                  + why);
}

// The source, or the message that refuses it: only a regular file is read, whole,
// within what a file of a source within its bounds may hold, or not a byte of it is;
// its text (the marks line taken off) is then counted as its user sees it. It is read
// where the command's save went, or within the folder: never by the folder's path. A
// source the command wrote is read only while it is the file written.
std::optional<std::string> read_source(const platform::ReachedFolder& at, const std::string& name,
                                       const platform::HeldFile& written, std::string& bytes)
{
    const std::string path = (at.folder_path() / name).string();
    platform::FileRead r =
        written ? platform::read_written(at, name, written, platform::source_read_limit)
                : platform::read_reached(at, name, platform::source_read_limit);
    if (r.end == platform::FileReadEnd::too_large)
        return platform::too_large_text(path, r.size, platform::source_bound.limit, "a source",
                                        "assembled");
    if (r.end == platform::FileReadEnd::replaced)
        return "The file " + path
               + " is no longer the file this command wrote: another file or a link has taken "
                 "its name, and is not assembled.";
    if (!r) return "The file " + path + " could not be read.";
    bytes = std::move(r.bytes);
    return platform::over_source_bound(path, assembled_text(bytes),
                                       static_cast<std::int64_t>(bytes.size()), "assembled");
}

// Whether the OBJ copy `name` would take the place of the source or of another output
// `others` of the same run: the same entry in the folder (a name in other letters), or
// the source's file or a link on its way.
bool copy_replaces(const platform::ReachedFolder& at, const std::string& source_name,
                   const std::string& name, const std::vector<AssemblyOutput>& others)
{
    // A folder that cannot be held again refuses the write itself, with the reason.
    const std::optional<platform::WalkEnd> copy =
        platform::entry_in(at.folder(), at.folder_path(), name);
    if (!copy) return false;
    for (const AssemblyOutput& o : others) {
        if (o.kind == OutputKind::obj_copy) continue;
        const std::optional<platform::WalkEnd> other =
            platform::entry_in(at.folder(), at.folder_path(), o.path.filename().string());
        if (other && platform::one_entry(*copy, *other)) return true;
    }
    if (at.is_walked_file(source_name)) return platform::output_replaces(*copy, at.end());
    const std::optional<platform::WalkEnd> source = platform::walk_path(
        source_name, platform::LastPart::follow, nullptr, nullptr, &at.folder());
    return source && platform::output_replaces(*copy, *source);
}

// The message that refuses a source of more lines than a source may have. Beyond its
// bytes a line costs the assembly its record and its places in the listing's row tables
// (16 bytes), and the listing file a row (about 26 bytes) while it is written in pieces,
// so a source of bare line ends at the bound costs about 16 MB beside its bytes.
std::optional<std::string> refused_lines(const std::filesystem::path& path, std::string_view source)
{
    const std::int64_t limit = *platform::source_bound.line_limit;
    // Only a text with more bytes than the bound has lines can pass it.
    const std::string_view text = assembled_text(source);
    if (static_cast<std::int64_t>(text.size()) <= limit) return std::nullopt;
    const auto lines = static_cast<std::int64_t>(text::line_count(text));
    if (lines <= limit) return std::nullopt;
    return platform::too_many_lines_text(path.string(), lines, limit, "a source", "assembled");
}

}   // namespace

std::string output_base_name(const std::string& name)
{
    if (name.size() >= 4
        && equals_ignore_case(std::string_view(name).substr(name.size() - 4), ".asm"))
        return name.substr(0, name.size() - 4);
    return name;
}

Assembly assemble_text(std::string_view source, const AssembleOptions& options,
                       const Progress& progress, bool interactive)
{
    Assembly a;
    a.source.assign(source);   // the listing's rows show it
    AssemblyRun run(a, options, progress, interactive);
    run.run(a.source);
    return a;
}

std::int32_t code_extent(std::string_view source, const AssembleOptions& options)
{
    Assembly a;
    const Progress none;   // the run keeps a reference to it
    AssemblyRun run(a, options, none, false);
    run.run_pass1(source);
    return a.code_end;
}

int assemble_file(const platform::ReachedFolder& at, const std::string& name, int& mode,
                  const AssembleOptions& options, const Progress& progress, Assembly& result,
                  const KeptFiles& kept, const platform::HeldFile& written)
{
    result = Assembly{};
    std::string source;
    std::optional<std::string> refused =
        at ? read_source(at, name, written, source)
           : std::optional<std::string>("The file " + name + " could not be read.");
    if (!refused) refused = refused_lines(at.folder_path() / name, source);
    if (refused) {
        std::string().swap(source);
        result.source_refused = true;
        result.error_count = 1;
        result.file_messages.push_back(std::move(*refused));
        mode = result.error_count;
        return result.error_count;
    }
    // The listing's rows show the source: it stays with the assembly.
    result.source = std::move(source);
    AssemblyRun run(result, options, progress, mode != quiet_mode);
    run.run(result.source);

    const std::vector<AssemblyOutput> outputs = assembly_outputs(at.folder_path(), name, options);
    const std::string_view obj(reinterpret_cast<const char*>(result.obj.data()), result.obj.size());
    for (const AssemblyOutput& o : outputs) {
        switch (o.kind) {
        case OutputKind::listing:
            // Made row by row as it is written, never held whole.
            write_output(result, at, kept, o,
                         [&result](const std::function<bool(std::string_view)>& put) {
                             return write_listing_pieces(result, put);
                         });
            run.yield();
            break;
        case OutputKind::image: write_output(result, at, kept, o, platform::one_piece(obj)); break;
        case OutputKind::hex:
            write_output(result, at, kept, o, platform::one_piece(result.hex));
            break;
        case OutputKind::obj_copy: {
            // The copy never takes the place of the source or of another output.
            const std::string copy = o.path.filename().string();
            if (!valid_copy_extension(options.obj_copy_ext)
                || copy_replaces(at, name, copy, outputs))
                result.file_messages.push_back(
                    "The OBJ file copy was not written: the extension '" + options.obj_copy_ext
                    + "' would replace the source or another output file.");
            else if (kept_file(kept, at.folder(), copy))
                result.file_messages.push_back("The OBJ file copy was not written: "
                                               + o.path.string()
                                               + " is a source or is open in an editor window.");
            else write_output(result, at, kept, o, platform::one_piece(obj));
            break;
        }
        }
    }
    mode = result.error_count;
    return result.error_count;
}

std::vector<AssemblyOutput> assembly_outputs(const std::filesystem::path& folder,
                                             const std::string& name,
                                             const AssembleOptions& options)
{
    const std::string base = output_base_name(name);
    std::vector<AssemblyOutput> out{{folder / (base + ".lst"), OutputKind::listing},
                                    {folder / (base + ".obj"), OutputKind::image}};
    if (options.gen_hex) out.push_back({folder / (base + ".hex"), OutputKind::hex});
    if (options.obj_copy)
        out.push_back({folder / (base + "." + options.obj_copy_ext), OutputKind::obj_copy});
    return out;
}

std::optional<AssemblyOutput> written_output(const std::vector<AssemblyOutput>& written,
                                             OutputKind kind)
{
    for (const AssemblyOutput& o : written)
        if (o.kind == kind) return o;
    return std::nullopt;
}

bool valid_copy_extension(std::string_view ext)
{
    if (ext.size() < 3 || ext.size() > 4) return false;
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    for (std::string_view source : source_extensions)
        if (ext == source) return false;
    return ext != "obj" && ext != "lst" && ext != "hex";
}

bool kept_file(const KeptFiles& kept, const platform::FileHandle& folder, const std::string& name)
{
    return std::any_of(kept.begin(), kept.end(), [&](const std::filesystem::path& k) {
        return platform::output_replaces(folder, name, k);
    });
}

std::string assembler_error_list(const Assembly& assembly)
{
    std::string out;
    const std::size_t n = assembly.error_list.size();
    if (n > 10) out += "Here is the list of the first 10 assembler errors:\r\n";
    for (std::size_t i = 0; i < n && i < 10; ++i) out += error_list_text(assembly, i) + "\r\n";
    return out;
}

std::span<const std::uint8_t> line_code(const AssemblyListing& assembly, int line)
{
    const std::size_t i = static_cast<std::size_t>(line - 1);
    if (line < 1 || i >= assembly.lines.size()) return {};
    const std::size_t begin = assembly.lines[i].code_begin;
    const std::size_t end =
        i + 1 < assembly.lines.size() ? assembly.lines[i + 1].code_begin : assembly.code.size();
    if (begin >= end || end > assembly.code.size()) return {};
    return {assembly.code.data() + begin, end - begin};
}

std::string_view line_error(const AssemblyListing& assembly, int line)
{
    const auto e = std::lower_bound(assembly.errors.begin(), assembly.errors.end(), line,
                                    [](const LineError& x, int l) { return x.line < l; });
    if (e == assembly.errors.end() || e->line != line) return {};
    return std::string_view(assembly.error_texts).substr(e->begin, e->size);
}

std::string opcode_text(const AssemblyListing& assembly, int line)
{
    std::string text;
    for (std::uint8_t b : line_code(assembly, line)) {
        if (!text.empty()) text += ' ';
        text += core::hex2(b);
    }
    return text;
}

std::string error_list_text(const Assembly& assembly, std::size_t i)
{
    // Entry i is that of the i-th line with an error, whose message is errors[i].
    if (i >= assembly.error_list.size() || i >= assembly.errors.size()) return {};
    const ErrorListEntry& e = assembly.error_list[i];
    const LineError& message = assembly.errors[i];
    const std::string_view lines = assembly.error_list_lines;
    const std::string_view texts = assembly.error_texts;
    if (e.begin > lines.size() || message.begin > texts.size()) return {};
    return "Line " + std::to_string(e.line) + ":     " + std::string(lines.substr(e.begin, e.size))
           + "          Error: " + std::string(texts.substr(message.begin, message.size));
}

}   // namespace assembler
