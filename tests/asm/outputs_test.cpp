#include "asm_test_support.h"
#include "shell/files/intel_hex.h"
#include "tests/support/comma_locale.h"
#include "tests/support/temp_folder.h"
#include "tests/support/assemble_in_folder.h"
#include "platform/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

using corvantis_test::TempFolder;

int assemble_in(const TempFolder& dir, const std::string& name,
                const assembler::AssembleOptions& opt, assembler::Assembly& a,
                int mode = assembler::quiet_mode, const assembler::KeptFiles& kept = {})
{
    return corvantis_test::assemble_in_folder(dir.path(), name, mode, opt, {}, a, kept);
}

// Reviewed by hand: the five-byte DB splits into two rows, the long string into
// four, line numbers and addresses stand in their columns, the ORG row shows the
// address before the ORG, and each error row follows its line.
TEST(Outputs, ListingMatchesGoldenFile)
{
    TempFolder dir;
    fs::copy_file(fs::path(CORVANTIS_FIXTURES) / "listing.asm", dir.path() / "listing.asm");
    assembler::Assembly a;
    EXPECT_EQ(assemble_in(dir, "listing.asm", {}, a), 2);
    EXPECT_EQ(read_file(dir.path() / "listing.lst"),
              read_file(fs::path(CORVANTIS_FIXTURES) / "listing.lst"));
    ASSERT_EQ(a.error_list.size(), 2u);
    EXPECT_EQ(a.error_list[0].line, 10);
    EXPECT_EQ(a.error_list[0].row, 19);
    EXPECT_EQ(assembler::error_list_text(a, 0),
              "Line 10:     LD A,300          Error: Invalid argument of the instruction. "
              "'12Ch (300)' (-80-FFh (-128-255) value expected)");
    EXPECT_EQ(assembler::assembler_error_list(a),
              std::string(assembler::error_list_text(a, 0)) + "\r\n"
                  + std::string(assembler::error_list_text(a, 1)) + "\r\n");
}

// The desktop may run the program under a locale with a decimal comma; the
// listing's numbers and messages must not change with it.
TEST(Outputs, ListingIsTheSameUnderADecimalCommaLocale)
{
    const corvantis_test::CommaLocale comma;
    ASSERT_TRUE(comma.active()) << comma.missing_text();
    TempFolder dir;
    const fs::path source = fs::path(CORVANTIS_FIXTURES) / "listing.asm";
    ASSERT_TRUE(fs::exists(source)) << "missing fixture " << source;
    fs::copy_file(source, dir.path() / "listing.asm");
    assembler::Assembly a;
    EXPECT_EQ(assemble_in(dir, "listing.asm", {}, a), 2);
    EXPECT_EQ(read_file(dir.path() / "listing.lst"),
              read_file(fs::path(CORVANTIS_FIXTURES) / "listing.lst"));
}

TEST(Outputs, ObjAndHexLoadBackToTheImage)
{
    TempFolder dir;
    std::vector<std::string> lines = {"\tORG 10h", "\tDB 1,2,3", "\tORG 40h"};
    for (int i = 0; i < 20; ++i)
        lines.push_back("\tDB 0FFh");   // 40h..4Fh is one whole fill record
    lines.push_back("\tLD HL,1234h");
    write_file(dir.path() / "Prog.ASM", asm_test::source(lines));
    assembler::AssembleOptions opt;
    opt.obj_fill = 0xFF;
    opt.obj_start = 0x10;
    assembler::Assembly a;
    ASSERT_EQ(assemble_in(dir, "Prog.ASM", opt, a), 0);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"Prog.ASM", "Prog.hex", "Prog.lst", "Prog.obj"}));
    const std::string obj = read_file(dir.path() / "Prog.obj");
    ASSERT_EQ(obj.size(), 0x56u - 0x10u + 1);
    for (std::size_t i = 0; i < obj.size(); ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(obj[i]), a.image[0x10 + i]) << i;
    EXPECT_EQ(a.image[0x13], 0xFF);   // the gap keeps the fill value
    const std::string hex = read_file(dir.path() / "Prog.hex");
    EXPECT_EQ(hex.find(":10004000"), std::string::npos);   // all-fill records are left out
    EXPECT_EQ(hex.find(":10003000"), std::string::npos);
    EXPECT_NE(hex.find(":07005000"), std::string::npos);   // a short last record always stays
    const auto loaded = shell::read_intel_hex(hex);
    ASSERT_TRUE(loaded.value) << loaded.message;
    for (int addr = 0x10; addr <= 0x56; ++addr) {
        if (addr >= 0x20 && addr < 0x50)   // the fill records the file leaves out
            continue;
        EXPECT_EQ(loaded.value->hex_image[static_cast<std::size_t>(addr)], a.image[addr]) << addr;
    }
    EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n");
}

TEST(Outputs, LastByteInSourceOrderEndsTheObj)
{
    const assembler::Assembly a =
        asm_test::assemble({"\tORG 100h", "\tDS 0FFh", "\tNOP", "\tORG 0",
                            "\tDB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"});
    EXPECT_EQ(a.last_address, 0x0F);
    EXPECT_EQ(a.obj.size(), 16u);
    EXPECT_EQ(a.hex.substr(0, 9), ":10000000");
    assembler::AssembleOptions opt;
    opt.obj_start = 0x200;
    const assembler::Assembly beyond = assembler::assemble_text("\tNOP\r\n", opt);
    EXPECT_TRUE(beyond.obj.empty());
    EXPECT_EQ(beyond.hex, ":00000001FF\r\n");
}

// The copy may never take the name of the source or of another output.
TEST(Outputs, ObjCopyRefusesOwnExtensions)
{
    TempFolder dir;
    const std::string src = asm_test::source({"\tNOP"});
    write_file(dir.path() / "p.asm", src);
    for (const char* ext : {"asm", "ASM", "bas", "lst", "Obj", "hex", "", "../x", "a/b"}) {
        SCOPED_TRACE(ext);
        assembler::AssembleOptions opt;
        opt.obj_copy = true;
        opt.obj_copy_ext = ext;
        assembler::Assembly a;
        EXPECT_EQ(assemble_in(dir, "p.asm", opt, a), 0);
        ASSERT_EQ(a.file_messages.size(), 1u);
        EXPECT_NE(a.file_messages[0].find("was not written"), std::string::npos);
        EXPECT_EQ(read_file(dir.path() / "p.asm"), src);
        EXPECT_EQ(read_file(dir.path() / "p.obj"), std::string(1, '\0'));
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.asm", "p.hex", "p.lst", "p.obj"}));
    assembler::AssembleOptions opt;
    opt.obj_copy = true;
    opt.gen_hex = false;
    write_file(dir.path() / "p.bin", "old contents");
    assembler::Assembly a;
    assemble_in(dir, "p.asm", opt, a);
    EXPECT_TRUE(a.file_messages.empty());
    EXPECT_EQ(read_file(dir.path() / "p.bin"), std::string(1, '\0'));
}

// A file the caller keeps (a BASIC source, a file open in an editor) is never the copy's
// target, also under another name: a link that leads to the copy's name, or a name
// written another way. A link at the copy's name is replaced, never written through,
// and another hard link to a kept file is replaced as a new file, which leaves the
// kept one its bytes: neither refuses the copy.
TEST(Outputs, ObjCopyKeepsOffKeptFiles)
{
    TempFolder dir;
    write_file(dir.path() / "p.asm", asm_test::source({"\tNOP"}));
    write_file(dir.path() / "notes.txt", "my notes");
    write_file(dir.path() / "p.txt", "kept as it is");
    write_file(dir.path() / "p.doc", "kept as well");
    write_file(dir.path() / "p.dat", "kept through a link");
    fs::create_symlink("p.dat", dir.path() / "mine.dat");
    fs::create_hard_link(dir.path() / "notes.txt", dir.path() / "p.lnk");
    fs::create_symlink("notes.txt", dir.path() / "p.sym");
    struct Case {
        const char* ext;
        fs::path kept;
        bool refused;   // else written, the kept file as it was
    };
    const Case cases[] = {{"txt", dir.path() / "p.txt", true},
                          {"doc", dir.path() / "sub" / ".." / "p.doc", true},
                          {"dat", dir.path() / "mine.dat", true},
                          {"lnk", dir.path() / "notes.txt", false},
                          {"sym", dir.path() / "notes.txt", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ext);
        assembler::AssembleOptions opt;
        opt.obj_copy = true;
        opt.obj_copy_ext = k.ext;

        const fs::path copy = dir.path() / (std::string("p.") + k.ext);
        const std::string before = read_file(copy);
        const std::string kept_before = read_file(k.kept);
        assembler::Assembly a;
        EXPECT_EQ(assemble_in(dir, "p.asm", opt, a, assembler::quiet_mode, {k.kept}), 0);
        EXPECT_EQ(read_file(k.kept), kept_before);
        if (!k.refused) {
            EXPECT_TRUE(a.file_messages.empty());
            EXPECT_EQ(read_file(copy), read_file(dir.path() / "p.obj"));
            EXPECT_FALSE(fs::is_symlink(copy));
            continue;
        }
        ASSERT_EQ(a.file_messages.size(), 1u);
        EXPECT_NE(a.file_messages[0].find("is a source or is open in an editor window"),
                  std::string::npos);
        EXPECT_EQ(read_file(copy), before);
    }
    EXPECT_EQ(read_file(dir.path() / "notes.txt"), "my notes");
}

TEST(Outputs, UnreadableSourceOrFolderIsReportedNotFatal)
{
    TempFolder dir;
    assembler::Assembly a;
    EXPECT_EQ(assemble_in(dir, "missing.asm", {}, a), 1);
    EXPECT_EQ(a.file_messages.size(), 1u);
    EXPECT_TRUE(a.source_refused);
    EXPECT_TRUE(dir.names().empty());

    fs::create_directory(dir.path() / "folder.asm");
    EXPECT_EQ(assemble_in(dir, "folder.asm", {}, a), 1);
    EXPECT_EQ(a.file_messages.size(), 1u);
    fs::remove(dir.path() / "folder.asm");

    write_file(dir.path() / "empty.asm", "");
    EXPECT_EQ(assemble_in(dir, "empty.asm", {}, a), 0);
    EXPECT_TRUE(a.file_messages.empty());
    EXPECT_EQ(read_file(dir.path() / "empty.obj"), "");
    EXPECT_EQ(read_file(dir.path() / "empty.hex"), ":00000001FF\r\n");
    const std::string lst = read_file(dir.path() / "empty.lst");
    EXPECT_EQ(lst.substr(lst.size() - 22), "Number of errors = 0\r\n");
    for (const char* ext : {".asm", ".lst", ".obj", ".hex"})
        fs::remove(dir.path() / (std::string("empty") + ext));

    write_file(dir.path() / "p.asm", asm_test::source({"\tNOP"}));
    fs::create_directory(dir.path() / "p.lst");   // the listing cannot replace a folder
    EXPECT_EQ(assemble_in(dir, "p.asm", {}, a), 0);
    ASSERT_EQ(a.file_messages.size(), 1u);
    EXPECT_NE(a.file_messages[0].find("p.lst"), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "p.obj"), std::string(1, '\0'));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.asm", "p.hex", "p.lst", "p.obj"}));
}

// Each line costs the assembly more than its bytes: a source of the most lines a source
// may have is assembled, one of a line more is refused unread with its name, its line
// count and the bound, and writes nothing. Every line end counts as one line, a last
// line without an end counts too, and the marks line the editor appends, with the line
// end the editor puts before it, does not.
TEST(Outputs, ASourcePastTheBoundOnLinesIsRefusedNamingItsLines)
{
    TempFolder dir;
    const std::int64_t bound = *platform::source_bound.line_limit;
    const auto limit = static_cast<std::size_t>(bound);
    const std::string marks = "'quillmarn_bookmarks_and_breakpoints_info: 1\r\n";
    const auto crlf_lines = [](std::size_t n) {
        std::string text;
        text.reserve(2 * n);
        for (std::size_t i = 0; i < n; ++i) text += "\r\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        long lines;   // as counted; over the bound when it is refused
    };
    const Case cases[] = {
        {"LF", std::string(limit, '\n'), bound},
        {"LF, one more", std::string(limit + 1, '\n'), bound + 1},
        {"CR, one more", std::string(limit + 1, '\r'), bound + 1},
        {"CR LF, one more", crlf_lines(limit + 1), bound + 1},
        {"an open last line", std::string(limit, '\n') + "\tNOP", bound + 1},
        {"the marks line", std::string(limit + 1, '\n') + "\r\n" + marks, bound + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.path() / "big.asm", c.text);
        assembler::Assembly a;
        const int errors = assemble_in(dir, "big.asm", {}, a);
        if (c.lines <= bound) {
            EXPECT_EQ(errors, 0);
            EXPECT_FALSE(a.source_refused);
            EXPECT_EQ(static_cast<long>(a.lines.size()), c.lines);
            EXPECT_TRUE(a.file_messages.empty());
        } else {
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(a.source_refused);
            EXPECT_TRUE(a.lines.empty());
            EXPECT_EQ(a.file_messages,
                      std::vector<std::string>{"The file " + (dir.path() / "big.asm").string()
                                               + " has " + std::to_string(c.lines)
                                               + " lines, more than the 1000000 lines a source "
                                                 "may have, and is not assembled."});
            EXPECT_EQ(dir.names(), std::vector<std::string>{"big.asm"});
        }
        for (const char* ext : {".lst", ".obj", ".hex"})
            fs::remove(dir.path() / (std::string("big") + ext));
    }
}

// The bytes of a source are those of its text as the user sees it: the marks line and
// the line end the editor puts before it count nothing, and a line end is one byte, so
// the CR LF an editor saves in place of a LF grows no text past the bound. A text of
// exactly 16 MB is assembled, one of a byte more refused naming its bytes so counted;
// a file larger than such a text could be with its line ends and marks is refused
// unread, naming its size.
// The refusal named the bytes of the text as a source counts them (each CR LF one, the
// marks line none) as if they were the file's size, and the file's size for a file past
// what a source's file may hold: one figure that changed its meaning with the size. It
// gives the file's size, and beside it, named as such, the count the bound uses.
TEST(Outputs, ASourcePastTheBoundOnBytesIsRefusedNamingTheBytesOfItsText)
{
    TempFolder dir;
    const auto limit = static_cast<std::size_t>(platform::source_bound.limit);
    const std::string marks = "\r\n'quillmarn_bookmarks_and_breakpoints_info:1,1|1,2";
    // A text of `seen` bytes: 1000 lines ended by `end`, then one long comment line.
    const auto text = [](std::size_t seen, const std::string& end) {
        std::string t;
        t.reserve(seen + 1000);
        for (int i = 0; i < 1000; ++i) t += "\tNOP" + end;
        t += ';';
        t.append(seen - t.size() + 1000 * (end.size() - 1), 'x');
        return t;
    };
    struct Case {
        const char* name;
        std::string file;
        std::int64_t counted;   // as a source counts them when refused; 0: assembled
    };
    const auto over = static_cast<std::int64_t>(limit) + 1;
    const Case cases[] = {
        {"CR LF and marks, at the bound", text(limit, "\r\n") + marks, 0},
        {"LF, at the bound", text(limit, "\n"), 0},
        {"CR LF and marks, one byte more", text(limit + 1, "\r\n") + marks, over},
        {"LF, one byte more", text(limit + 1, "\n"), over},
        {"LF and marks, one byte more", text(limit + 1, "\n") + marks, over},
        {"past what a source's file may hold", "", platform::source_read_limit + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.path() / "big.asm", c.file);
        if (c.file.empty())   // sparse: nothing of it is read
            fs::resize_file(dir.path() / "big.asm", static_cast<std::uintmax_t>(c.counted));
        const auto size = static_cast<std::int64_t>(fs::file_size(dir.path() / "big.asm"));
        assembler::Assembly a;
        const int errors = assemble_in(dir, "big.asm", {}, a);
        if (c.counted == 0) {
            EXPECT_EQ(errors, 0);
            EXPECT_EQ(a.lines.size(), 1001u);
            EXPECT_TRUE(a.file_messages.empty());
        } else {
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(a.source_refused);
            EXPECT_EQ(a.file_messages,
                      std::vector<std::string>{
                          "The file " + (dir.path() / "big.asm").string() + " has "
                          + std::to_string(size) + " bytes"
                          + (size == c.counted
                                 ? std::string()
                                 : ", " + std::to_string(c.counted) + " as a source counts them")
                          + ", more than the 16 MB a source may have, and is not assembled."});
            EXPECT_EQ(dir.names(), std::vector<std::string>{"big.asm"});
        }
        for (const char* ext : {".lst", ".obj", ".hex"})
            fs::remove(dir.path() / (std::string("big") + ext));
    }
}

TEST(Outputs, TrackingTablesOnlyAfterCleanInteractiveAssembly)
{
    TempFolder dir;
    write_file(dir.path() / "t.asm",
               asm_test::source({"\tORG 100h", "HERE:", "\tNOP", "\tDB 1,2,3,4,5", "; end"}));
    assembler::AssembleOptions opt;
    opt.tracking = true;
    assembler::Assembly a;
    assemble_in(dir, "t.asm", opt, a, 0);
    ASSERT_TRUE(a.asm_tracking_valid);
    ASSERT_EQ(a.asm_line_of_address.size(), 65536u);
    EXPECT_EQ(a.asm_line_of_address[0x100], 3);   // the label line gives way to its instruction
    EXPECT_EQ(a.asm_row_of_address[0x100], 7);
    EXPECT_EQ(a.asm_line_of_address[0x101], 4);
    EXPECT_EQ(a.asm_line_of_address[0x106], 5);   // the comment maps the address after the code
    EXPECT_EQ(a.asm_row_of_address[0x106], 10);
    EXPECT_EQ(a.asm_line_of_address[0], 1);

    assemble_in(dir, "t.asm", opt, a, assembler::quiet_mode);
    EXPECT_FALSE(a.asm_tracking_valid);
    EXPECT_EQ(a.asm_line_of_address.size(), 1u);
    write_file(dir.path() / "t.asm", asm_test::source({"\tNOP", "\tFOO"}));
    assemble_in(dir, "t.asm", opt, a, 0);
    EXPECT_FALSE(a.asm_tracking_valid);
}

TEST(Outputs, ErrorListShowsTheFirstTen)
{
    std::vector<std::string> twelve(12, "\tFOO"), three(3, "\tFOO");
    const std::string many = assembler::assembler_error_list(asm_test::assemble(twelve));
    EXPECT_EQ(many.rfind("Here is the list of the first 10 assembler errors:\r\n", 0), 0u);
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 11);
    const std::string few = assembler::assembler_error_list(asm_test::assemble(three));
    EXPECT_EQ(few.rfind("Line 1:     FOO          Error: Unrecognized instruction. 'FOO'\r\n", 0),
              0u);
    EXPECT_EQ(std::count(few.begin(), few.end(), '\n'), 3);
    EXPECT_EQ(assembler::assembler_error_list(asm_test::assemble({"\tNOP"})), "");
}

}   // namespace
