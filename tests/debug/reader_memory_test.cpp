#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "asm/assembler.h"
#include "basic/compiler_internal.h"
#include "core/app_identity.h"
#include "debug/breakpoints_listing.h"
#include "debug/watch_list.h"
#include "platform/file_read.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "tests/debug/readers_folder.h"
#include "tests/support/assemble_in_folder.h"
#include "tests/support/child_memory.h"

// Every reader that makes a table of a file's lines, given a file just inside its
// bound: it ends, and its peak memory stays within four times the file's size. A
// table of a string (or five) a line made a file of bare line ends cost a hundred
// times its size and more: gigabytes from a 16 MB include or a 64 MB listing.
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t multiple = 4;

using readers_test::Folder;

// A file of `size` bytes: bare LF line ends, or lines of 32 bytes ending in CR LF
// made of `line` (30 bytes) after `head`.
std::string file_text(std::int64_t size, bool bare, const std::string& head,
                      const std::string& line)
{
    if (bare) return std::string(static_cast<std::size_t>(size), '\n');
    std::string text = head;
    text.reserve(static_cast<std::size_t>(size));
    while (static_cast<std::int64_t>(text.size() + 32) <= size) text += line + "\r\n";
    return text;
}

// Instructions of two bytes up to the last address, in 32-byte lines.
std::string code_filling_the_memory()
{
    std::string code;
    for (int i = 0; i < 0x10000 / 2; ++i) code += "\tLD A,1\t\t; an ordinary line...\r\n";
    return code;
}

// The main text as the editor has it: read through the one reader.
std::string read_whole(const std::string& path)
{
    return platform::read_regular_file(path, platform::source_file_limit).bytes;
}

// The compile's reading: the main text's lines, then its includes' (the literals
// tokenised). True when the text was read, false when it was refused.
bool compile_reads(const Folder& f, const std::string& main_text)
{
    basic::CompilerState st;
    st.options.last_path = f.dir.string() + "/";
    return basic::load_main_source(st, f.path("main.bas"), main_text) && basic::expand_includes(st);
}

// F7's assembly as the assembler editor runs it: interactive, with its progress texts
// and the tracking tables, the outputs written beside the source. True when the source
// was read (whatever its lines hold), false when it was refused.
bool assembles(const Folder& f, const std::string& name)
{
    assembler::AssembleOptions options;
    options.tracking = true;
    std::string shown;
    assembler::Progress progress;
    progress.show = [&shown](const std::string& a, const std::string& b) { shown = a + b; };
    int mode = 0;
    assembler::Assembly a;
    corvantis_test::assemble_in_folder(f.dir, name, mode, options, progress, a);
    return !a.source_refused;
}

struct Row {
    const char* name;
    const char* file;     // the file it reads
    std::int64_t bound;   // in bytes
    // Whether it reads a file of bare line ends within its bound in bytes (else it
    // refuses it by its line count, its lines unmade); ordinary lines are read.
    bool reads_bare;
    std::function<bool(const Folder&)> read;   // true when the file was read
};

const std::vector<Row>& line_readers()
{
    static const std::vector<Row> rows = {
        {"the compile's source", "main.bas", platform::source_file_limit, false,
         [](const Folder& f) { return compile_reads(f, read_whole(f.path("main.bas"))); }},
        {"an include", "big.bas", platform::source_file_limit, false,
         [](const Folder& f) { return compile_reads(f, "Include \"big.bas\"\r\n"); }},
        {"IncludeASM", "big.asm", platform::source_file_limit, false,
         [](const Folder& f) { return compile_reads(f, "IncludeASM \"big.asm\"\r\n"); }},
        {"the statement map", "prog.lst", shell::listing_bound.limit, true,
         [](const Folder& f) {
             return shell::build_basic_map(f.path("prog.hex"), f.path("prog.bas")).refusal.empty();
         }},
        {"the Breakpoints Manager's listing", "prog.lst", shell::listing_bound.limit, false,
         [](const Folder& f) {
             platform::FileRead r =
                 platform::read_regular_file(f.path("prog.lst"), shell::listing_bound.limit);
             return r && debug::read_listing_lines(std::move(r.bytes)).refused_lines == 0;
         }},
        {"the assembler (F7)", "f7.asm", platform::source_file_limit, false,
         [](const Folder& f) { return assembles(f, "f7.asm"); }},
        {"the watch list's listing", "prog.lst", shell::listing_bound.limit, true,
         [](const Folder& f) {
             debug::WatchList w;
             w.program_file = f.path("prog.hex");
             w.data_folder = f.dir.string() + "/";
             w.watch_build(debug::WatchSort::name, false);
             return true;
         }},
    };
    return rows;
}

// The statement map and the watch list read the listing of a compiled program: its
// .bas and .asm lie beside it. The listing starts with the compiler's header.
struct ReadersFolder : Folder {
    ReadersFolder()
    {
        write("prog.hex", ":00000001FF\r\n");
        write("prog.bas", "End\r\n");
        write("prog.asm", "\tHALT\r\n");
    }
    const std::string header = "; Compiled with: " + std::string(core::app_title) + " v"
                               + std::string(core::app_version) + "\r\n";

    // Runs the reader in a child: it ends with the outcome `reads`, its peak within
    // `budget` bytes.
    static void check(const Folder& f, const Row& r, bool reads, std::int64_t budget)
    {
        const corvantis_test::ChildOutcome out = corvantis_test::run_in_child(
            [&] { return r.read(f) == reads; }, 2 * budget + (512 << 20));
        EXPECT_TRUE(out.ended) << out.why << (reads ? " (to be read)" : " (to be refused)");
        EXPECT_GE(out.peak_growth, 0);
        EXPECT_LE(out.peak_growth, budget) << "peak " << out.peak_growth / (1 << 20) << " MB";
    }
};

TEST(ReadersOfLines, AFileJustInsideItsBoundCostsAtMostFourTimesItsSizeAndTheReadEnds)
{
    ReadersFolder f;
    struct File {
        const char* name;
        std::int64_t size;
        std::string head;
        const char* line;   // an ordinary line of 30 bytes
    };
    const File files[] = {
        {"main.bas", platform::source_file_limit - 1024, "", "Poke 1, 2 ' an ordinary line.."},
        {"big.bas", platform::source_file_limit - 1024, "", "Poke 1, 2 ' an ordinary line.."},
        {"big.asm", platform::source_file_limit - 1024, "", "\tLD A,1\t\t; an ordinary line..."},
        // As a program can be that assembles: its code fills the 64 KB, comments follow.
        {"f7.asm", platform::source_file_limit - 1024, code_filling_the_memory(),
         "; a comment, as most lines are"},
        {"prog.lst", shell::listing_bound.limit - 1024, f.header, "0001   0000 3E 01       LD A,1"},
    };
    for (const bool bare : {true, false}) {
        SCOPED_TRACE(bare ? "bare line ends" : "lines of 32 bytes");
        for (const File& file : files)
            f.write(file.name, file_text(file.size, bare, file.head, file.line));
        for (const Row& r : line_readers()) {
            SCOPED_TRACE(r.name);
            const std::int64_t size = static_cast<std::int64_t>(fs::file_size(f.dir / r.file));
            ReadersFolder::check(f, r, !bare || r.reads_bare, multiple * size);
        }
    }
}

// The bound on lines is what keeps a file of bare line ends small: one just inside it
// is read, and costs at most four times the most its reader takes in bytes.
TEST(ReadersOfLines, BareLineEndsJustInsideTheBoundOnLinesCostAtMostFourTimesTheBoundInBytes)
{
    ReadersFolder f;
    // The main text's Include line, each include's three banner lines and an
    // IncludeASM's line after its last line end count too.
    const auto source_lines = static_cast<std::size_t>(*platform::source_bound.line_limit);
    f.write("main.bas", std::string(source_lines, '\n'));
    f.write("big.bas", std::string(source_lines - 4, '\n'));
    f.write("big.asm", std::string(source_lines - 5, '\n'));
    f.write(
        "prog.lst",
        f.header
            + std::string(static_cast<std::size_t>(*shell::listing_bound.line_limit - 1), '\n'));
    f.write("f7.asm", std::string(source_lines, '\n'));
    for (const Row& r : line_readers()) {
        SCOPED_TRACE(r.name);
        ReadersFolder::check(f, r, true, multiple * r.bound);
    }
}

}   // namespace
