#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_walk.h"

// The two-pass Z80 assembler.
//
//   assembler::AssembleOptions opt;            // settings mirrors, filled by the caller
//   assembler::Assembly a = assembler::assemble_text(source_bytes, opt);
//   // a.error_count, a.image, a.obj, a.hex, a.error_list, listing_text(a), ...
//
//   int mode = assembler::quiet_mode;          // or 0 for the editor (progress texts)
//   assembler::Assembly b;
//   const platform::ReachedFolder at = platform::reach(folder, platform::LastPart::folder);
//   assembler::assemble_file(at, "prog.asm", mode, opt, progress, b);
//   // reads prog.asm and writes prog.lst, prog.obj, prog.hex (when gen_hex) and the
//   // OBJ copy (when obj_copy) within the folder `at` holds open, each through a
//   // temporary file renamed over the old one and never through a link at its name;
//   // mode holds the error count on return, as does the return value.
//
// All texts are 8-bit (Latin-1) bytes: source lines, messages, listing and HEX.
// Source lines may end in CR LF, LF or CR. No Qt, no global state: every
// assembly builds a fresh Assembly.
namespace assembler {

inline constexpr std::int32_t invalid_number = 1000000000;
inline constexpr int quiet_mode = 1000;

struct AssembleOptions {
    // "Enable Unofficial Instructions". Read at every instruction, so a caller
    // that changes it during a progress yield is followed, as the option demands.
    bool unofficial = false;
    bool gen_hex = true;                // "Generate HEX File Also" is "ON"
    bool obj_copy = false;              // "Generate OBJ File Copy" is 1
    std::string obj_copy_ext = "bin";   // "Generate OBJ File Copy Extension"
    int obj_fill = 0;                   // "OBJ File Fill Value", 0..255
    int obj_start = 0;                  // "Starting Address For OBJ Files Creation"
    bool tracking = false;              // "Assembler Code Tracking" is 1
    // The keyword module's predefined labels (empty in this program); merged
    // into the symbol table before pass 1.
    std::vector<std::pair<std::string, std::int32_t>> predefined_labels;
};

// Files the OBJ copy never replaces and the callers' stale-output deletion never
// removes, besides the source itself: the BASIC source a compile made it from, the
// files open in editor windows. An assembly with errors writes no output over one of
// them either: its outputs go, and these are not deleted. The caller's, never the
// options': they are what its plan keeps off, not settings.
using KeptFiles = std::vector<std::filesystem::path>;

// The extensions of the sources the program's editors open: the assembler editor's
// and the BASIC windows'. No output of an assembly takes one.
inline constexpr std::string_view source_extensions[] = {"asm", "bas"};

// An extension the OBJ copy may take: 3 or 4 characters a-z or 0-9, none of the
// assembler's own outputs (obj, lst, hex) and no source's, whose files the copy
// would replace.
bool valid_copy_extension(std::string_view ext);

// What an assembly of folder/name writes, in the order it writes them: the listing
// <base>.lst, the image <base>.obj, the HEX file <base>.hex (gen_hex) and the OBJ copy
// <base>.<obj_copy_ext> (obj_copy), base being output_base_name(name). The outside
// assembler's outputs are the first two: options without HEX file and copy.
enum class OutputKind { listing, image, hex, obj_copy };
struct AssemblyOutput {
    std::filesystem::path path;
    OutputKind kind;
    platform::HeldFile file{};   // in Assembly::written: the file written there, held
};
std::vector<AssemblyOutput> assembly_outputs(const std::filesystem::path& folder,
                                             const std::string& name,
                                             const AssembleOptions& options);

// An output written or deleted as `name` in the open folder `folder` (the folder a
// command reached, not resolved by name again; never through a link) would change one
// of `kept`: it stands at a kept file's name or at a link on its way.
bool kept_file(const KeptFiles& kept, const platform::FileHandle& folder, const std::string& name);

// Progress of an interactive assembly. `show` gets the two progress texts
// ("Performing pass 1.", "Line  12"); `yield` lets the event loop run. Both may
// be empty. The quiet mode calls `show` never and `yield` only between stages.
struct Progress {
    std::function<void(const std::string& label1, const std::string& label2)> show;
    std::function<void()> yield;
};

// One source line (line n is lines[n - 1]), eight bytes whatever the line holds: its
// text stays in the source, its bytes are in Assembly::code (line_code) and its
// message, when it has one, in Assembly::errors (line_error).
struct LineRecord {
    std::int32_t address = 0;            // location counter at the start of the line
    std::uint32_t code_begin : 30 = 0;   // its bytes start at Assembly::code[code_begin]
    bool has_error : 1 = false;
    bool to_pass2 : 1 = false;   // pass 1 left it an instruction or directive
};
static_assert(sizeof(LineRecord) == 8);

// The last message of a line that has one; the texts of all are in one pool.
struct LineError {
    int line = 0;
    std::uint32_t begin = 0, size = 0;   // in Assembly::error_texts
};

struct Symbol {
    std::string name;   // upper case for labels of the source
    int line = 0;       // defining line, 0 for a predefined label
    std::int32_t value = invalid_number;
};

// An entry's text, "Line 12:     <line>          Error: <message>", is made by
// error_list_text from the line as it stands there and the line's message.
struct ErrorListEntry {
    int line = 0;                        // source line
    int row = 0;                         // listing row of the error row
    std::uint32_t begin = 0, size = 0;   // the line as it stands, in error_list_lines
};

// What the listing of an assembly is made from (assembly_listing.h): the source as read,
// where each line's text starts and the listing row its rows start at (line n is
// [n - 1]), the line records, bytes and messages, and the count of errors its last row
// gives. Once the assembly has written its outputs this is the listing pane's alone.
struct AssemblyListing {
    std::string source;
    std::vector<std::uint32_t> line_starts;
    std::vector<std::uint32_t> line_rows;
    std::uint32_t listing_rows = 0;   // 0 until the listing is made
    std::vector<LineRecord> lines;
    std::vector<std::uint8_t> code;   // every line's bytes, in source order
    std::vector<LineError> errors;    // in source order
    std::string error_texts;
    std::int32_t error_count = 0;
};

// What a window keeps of its last assembly, open or closed: the source line
// and listing row of each address, 0 for none (65536 entries after an error-free
// interactive assembly with tracking on, else one entry), and the outputs written, in
// the order of assembly_outputs.
struct AssemblyTables {
    std::vector<std::int32_t> asm_line_of_address{0};
    std::vector<std::int32_t> asm_row_of_address{0};
    bool asm_tracking_valid = false;
    std::int32_t asm_mark_address = 0;
    std::vector<AssemblyOutput> written;
};

// A whole assembly: its listing's records and its tables, which go to their owners
// (listing_of, tables_of), and what only its own run uses.
struct Assembly : AssemblyListing, AssemblyTables {
    std::vector<Symbol> symbols;
    std::array<std::uint8_t, 65536> image{};   // filled with obj_fill, then the code
    std::int32_t last_address = -1;            // last byte written, in source order
    std::vector<std::uint8_t> obj;             // content of <base>.obj
    std::string hex;                           // content of <base>.hex ("" unless gen_hex)
    // One past the highest address the code reaches by the sizes of pass 1,
    // also past FFFFh, where pass 2 refuses the lines.
    std::int32_t code_end = 0;
    std::vector<ErrorListEntry> error_list;
    std::string error_list_lines;
    // The source was not read (missing, no regular file, past a bound): a file message
    // says why, and error_count is 1 though no line has an error.
    bool source_refused = false;
    // Problems with files (source unreadable, output not written, OBJ copy
    // refused), for the caller to show. Line errors are never here.
    std::vector<std::string> file_messages;
};

// The parts of an assembly, each moved out to its one owner.
inline AssemblyListing& listing_of(Assembly& a)
{
    return a;
}
inline AssemblyTables& tables_of(Assembly& a)
{
    return a;
}

// Line n's bytes (n from 1), its message ("" when none), its bytes as the listing
// shows them ("DD 36 05 20"), and the text of error-list entry i.
std::span<const std::uint8_t> line_code(const AssemblyListing& assembly, int line);
std::string_view line_error(const AssemblyListing& assembly, int line);
std::string opcode_text(const AssemblyListing& assembly, int line);
std::string error_list_text(const Assembly& assembly, std::size_t i);

// The output of `kind` among what an assembly wrote (where, and the file); none when it
// did not write it.
std::optional<AssemblyOutput> written_output(const std::vector<AssemblyOutput>& written,
                                             OutputKind kind);

// Assembles a source text in memory; `interactive` selects the progress texts.
Assembly assemble_text(std::string_view source, const AssembleOptions& options,
                       const Progress& progress = {}, bool interactive = false);

// Only the sizes of pass 1: Assembly::code_end of the source, whatever errors
// pass 2 would find. Cheaper than a whole assembly, for a check of the extent.
std::int32_t code_extent(std::string_view source, const AssembleOptions& options);

// Assembles the source `name` in the folder its command reached once (`at`: its save's
// walk, the folder held open to the command's end) and writes the outputs beside it,
// within that folder: no step resolves the folder by name again. The source is read
// where the command's save went when it is the file saved (through a link at its name
// too), else within the folder; outputs are named in the folder's path as the command
// names it (ReachedFolder::folder_path). mode 1000 is quiet, any other value
// interactive; on return mode holds the error count, which is also returned. A source
// that cannot be read counts as one error, writes no output and leaves a file message.
// No output touches one of `kept` (KeptFiles). A source the command wrote itself (a
// compiled source, `written`) is read only while it is that file (platform::read_written):
// anything else at its name is refused.
int assemble_file(const platform::ReachedFolder& at, const std::string& name, int& mode,
                  const AssembleOptions& options, const Progress& progress, Assembly& result,
                  const KeptFiles& kept = {}, const platform::HeldFile& written = {});

// Base name of the outputs: name less a final ".asm" (any case).
std::string output_base_name(const std::string& name);

// The first ten error-list texts, each ending in CR LF, with a heading when
// there are more than ten; "" without errors.
std::string assembler_error_list(const Assembly& assembly);

}   // namespace assembler
