#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "basic/compiler_internal.h"
#include "core/app_identity.h"
#include "debug/listing_rows.h"
#include "debug/watch_list.h"
#include "platform/file_read.h"
#include "shell/files/basic_map.h"
#include "shell/files/file_access.h"
#include "tests/support/child_memory.h"

// Every reader that makes a table of a file's lines, given a file just inside its
// bound: it ends, and its peak memory stays within four times the file's size. A
// table of a string (or five) a line made a file of bare line ends cost a hundred
// times its size and more: gigabytes from a 16 MB include or a 64 MB listing.
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t multiple = 4;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("corvantis_readers_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(dir); }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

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

struct Row {
    const char* name;
    const char* file;   // the file it reads
    // Whether it reads a file of bare line ends (else it refuses it by its line
    // count, unread); a file of ordinary lines is always read.
    bool reads_bare;
    std::function<bool(const Folder&)> read;   // true when the file was read
};

TEST(ReadersOfLines, AFileJustInsideItsBoundCostsAtMostFourTimesItsSizeAndTheReadEnds)
{
    Folder f;
    // The statement map and the watch list read the listing of a compiled program:
    // its .bas and .asm lie beside it.
    f.write("prog.hex", ":00000001FF\r\n");
    f.write("prog.bas", "End\r\n");
    f.write("prog.asm", "\tHALT\r\n");
    const std::string header = "; Compiled with: " + std::string(core::app_title) + " v"
                               + std::string(core::app_version) + "\r\n";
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
        {"prog.lst", shell::listing_bound.limit - 1024, header, "0001   0000 3E 01       LD A,1"},
    };
    const Row rows[] = {
        {"the compile's source", "main.bas", false,
         [](const Folder& f) { return compile_reads(f, read_whole(f.path("main.bas"))); }},
        {"an include", "big.bas", false,
         [](const Folder& f) { return compile_reads(f, "Include \"big.bas\"\r\n"); }},
        {"IncludeASM", "big.asm", false,
         [](const Folder& f) { return compile_reads(f, "IncludeASM \"big.asm\"\r\n"); }},
        {"the statement map", "prog.lst", true,
         [](const Folder& f) {
             return shell::build_basic_map(f.path("prog.hex"), f.path("prog.bas")).refusal.empty();
         }},
        {"the Breakpoints Manager's listing", "prog.lst", false,
         [](const Folder& f) {
             platform::FileRead r =
                 platform::read_regular_file(f.path("prog.lst"), shell::listing_bound.limit);
             return r && debug::read_listing_lines(std::move(r.bytes)).refused_lines == 0;
         }},
        {"the watch list's listing", "prog.lst", true,
         [](const Folder& f) {
             debug::WatchList w;
             w.program_file = f.path("prog.hex");
             w.data_folder = f.dir.string() + "/";
             w.watch_build(debug::WatchSort::name, false);
             return true;
         }},
    };
    for (const bool bare : {true, false}) {
        SCOPED_TRACE(bare ? "bare line ends" : "lines of 32 bytes");
        for (const File& file : files)
            f.write(file.name, file_text(file.size, bare, file.head, file.line));
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            const std::int64_t size = static_cast<std::int64_t>(fs::file_size(f.dir / r.file));
            const bool reads = !bare || r.reads_bare;
            const corvantis_test::ChildOutcome out = corvantis_test::run_in_child(
                [&] { return r.read(f) == reads; }, 8 * size + (512 << 20));
            EXPECT_TRUE(out.ended) << out.why << (reads ? " (to be read)" : " (to be refused)");
            EXPECT_GE(out.peak_growth, 0);
            EXPECT_LE(out.peak_growth, multiple * size)
                << "peak " << out.peak_growth / (1 << 20) << " MB for a file of "
                << size / (1 << 20) << " MB";
        }
    }
}

}   // namespace
