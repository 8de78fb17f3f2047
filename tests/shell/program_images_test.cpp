/*
 * Tests loading and saving program images between files and a core::Machine's 64 KB memory, along
 * with the size-report and save-name helpers. Folder gives each test a temporary directory to
 * write, read and link files in. The load tests check two outcomes: a refused file leaves memory
 * and the LoadedProgram record as they were, and an accepted one sets program_size and
 * program_file. The save helper hands save_memory a writer that calls write_file_bytes, so the
 * real file write runs without any window.
 */
#include "shell/files/program_images.h"

#include "core/hex_text.h"
#include "shell/files/file_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <random>
#include <string>

using shell::LoadedProgram;

namespace {

// A temporary directory for one test; each method takes a bare name and works on that file inside
// it.
struct Folder {
    QTemporaryDir dir;
    std::string path(const std::string& name) const
    {
        return dir.path().toStdString() + "/" + name;
    }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        QFile f(QString::fromStdString(path(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path(name);
    }
    std::string read(const std::string& name) const
    {
        QFile f(QString::fromStdString(path(name)));
        // A missing file reads as "<missing>", so a comparison can show that a file was never
        // created.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    }
    std::string link(const std::string& name, const char* target) const
    {
        // Makes name a symbolic link to target, so a test can reach a device through an
        // ordinary-looking name.
        QFile::link(QString::fromLatin1(target), QString::fromStdString(path(name)));
        return path(name);
    }
};

std::string pattern_bytes(std::size_t n)
{
    std::string s(n, '\0');
    // Byte i is i * 13 + 1 cut to eight bits (1, 14, 27, ...), so neighbouring bytes differ and a
    // shifted copy would not match.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + 1);
    return s;
}

// The exact notices for a raw image that is too large, empty, or does not fit above the offset.
const char* const too_big = "The size of the selected file is greater than 64K.";
const char* const zero = "The size of the selected file is zero.";
const char* const no_fit =
    "The selected file can not fit in 64K memory with the current offset for OBJ files loading.";

}   // namespace

// Raw images go at the offset and must end by FFFFh, so 65536 bytes fit only at 0, and 0x100 bytes
// fit at FF00h while 0x101 bytes do not.
TEST(ProgramImages, RawImageLoadsAtTheOffsetWithinItsLimits)
{
    struct Case {
        std::size_t length;
        int offset;
        const char* message;
        platform::MsgStyle style;
    };
    // An image that is too big or empty gets an information box; one that does not fit gets an
    // error box.
    constexpr auto plain = platform::MsgStyle::plain, error = platform::MsgStyle::error,
                   info = platform::MsgStyle::information;
    // 65537 bytes at 8000h give too_big rather than no_fit, so the size is checked before the
    // offset. Offsets of 10000h and -1 are refused even for one byte.
    const Case cases[] = {
        {65536, 0, nullptr, plain},
        {65536, 1, no_fit, error},
        {65537, 0, too_big, info},
        {65537, 0x8000, too_big, info},
        {0, 0, zero, info},
        {3, 0x1000, nullptr, plain},
        {0x100, 0xFF00, nullptr, plain},
        {0x101, 0xFF00, no_fit, error},
        {1, 0xFFFF, nullptr, plain},
        {1, 0x10000, no_fit, error},
        {1, -1, no_fit, error},
    };
    Folder f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.offset);
        const std::string bytes = pattern_bytes(c.length);
        const std::string path = f.write("prog.obj", bytes);
        auto machine = std::make_unique<core::Machine>();
        machine->memory.fill(0xEE);   // what an earlier program left, to see what changes
        // A previous program's record, which a refused load must leave as it was.
        LoadedProgram program{7, "/old.obj"};
        const auto r = shell::load_program_file(*machine, program, path, c.offset);
        if (c.message) {
            ASSERT_FALSE(r.value);
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.style, c.style);
            EXPECT_EQ(r.kind, shell::MsgKind::notice);
            EXPECT_EQ(program.program_size, 7);
            EXPECT_EQ(program.program_file, "/old.obj");
            EXPECT_EQ(machine->memory[0], 0xEE);
            continue;
        }
        ASSERT_TRUE(r.value) << r.message;
        EXPECT_EQ(*r.value, static_cast<int>(c.length));
        EXPECT_EQ(program.program_size, static_cast<int>(c.length));   // not offset + length
        EXPECT_EQ(program.program_file, path);
        EXPECT_EQ(r.kind, shell::MsgKind::notice);
        EXPECT_EQ(r.style, platform::MsgStyle::plain);
        const std::size_t at = static_cast<std::size_t>(c.offset);
        // Memory holds uint8_t and the file bytes are char, so each pair is compared as unsigned.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), machine->memory.begin() + c.offset,
                               [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }));
        // The bytes just outside the image keep the fill, so the load writes only the image. The
        // upper check is skipped when the image ends at the top of memory.
        if (at > 0) {
            EXPECT_EQ(machine->memory[at - 1], 0xEE);
        }
        if (at + c.length < 0x10000) {
            EXPECT_EQ(machine->memory[at + c.length], 0xEE);
        }
    }
}

// Only a name ending in ".hex", in any letters, is read as Intel HEX. The same text under any
// other name, or a bare "hex", is copied raw, so memory starts with its colon.
TEST(ProgramImages, NameDecidesBetweenHexAndRaw)
{
    Folder f;
    const std::string hex = ":0301FD00C300013B\r\n:00000001FF\r\n";
    struct Case {
        const char* name;
        int size;
        int probe;
        int byte;
    };
    const Case cases[] = {
        {"PROG.HEX", 0x200, 0x1FF, 0x01},   // data up to 01FFh: size 0200h
        {"prog.Hex", 0x200, 0x1FD, 0xC3},
        {"prog.hx", static_cast<int>(hex.size()), 0, ':'},   // anything else is raw
        {"prog.bin", static_cast<int>(hex.size()), 1, '0'},
        {"hex", static_cast<int>(hex.size()), 0, ':'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = f.write(c.name, hex);
        auto machine = std::make_unique<core::Machine>();
        LoadedProgram program;
        const auto r = shell::load_program_file(*machine, program, path, 0);
        ASSERT_TRUE(r.value) << r.message;
        EXPECT_EQ(program.program_size, c.size);
        EXPECT_EQ(machine->memory[static_cast<std::size_t>(c.probe)], c.byte);
    }
}

// Bare line feeds still load, at the addresses in the records rather than at the offset. The file
// is left unchanged, with no copy made beside it.
TEST(ProgramImages, HexFileIsReadWithoutBeingRewritten)
{
    Folder f;
    const std::string text = ":01001000559A\n:00000001FF\n";   // bare line feeds
    const std::string path = f.write("prog.hex", text);
    auto machine = std::make_unique<core::Machine>();
    machine->memory[0x20] = 0x99;   // beyond the program: kept
    LoadedProgram program;
    const auto r = shell::load_program_file(*machine, program, path, 0x4000);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_EQ(machine->memory[0x10], 0x55);   // the offset is for raw images only
    EXPECT_EQ(machine->memory[0x4010], 0x00);
    // One byte at 10h gives a size of 11h, because the size runs from address 0 through the last
    // byte loaded.
    EXPECT_EQ(program.program_size, 0x11);
    EXPECT_EQ(machine->memory[0x20], 0x99);
    EXPECT_EQ(f.read("prog.hex"), text);
    EXPECT_EQ(f.read("prog_lf_orig.hex"), "<missing>");
}

// Covers a bad checksum, a HEX file with no data, a file that is gone, and a link to a device.
// Each case returns its own message and style and leaves memory and the program record untouched.
TEST(ProgramImages, FailedLoadReportsAndChangesNothing)
{
    Folder f;
    struct Case {
        std::string path;
        std::string message;
        platform::MsgStyle style;
    };
    constexpr auto error = platform::MsgStyle::error, info = platform::MsgStyle::information;
    const Case cases[] = {
        {f.write("bad.hex", ":0100000001FF\r\n"),
         "Input program file in Intel Hex Format contains errors.\r\nLine number 1: "
         "Invalid 'checksum' field in the record.",
         error},
        {f.write("empty.hex", ":00000001FF\r\n"),
         "Input program file in Intel Hex Format contains no data.", error},
        {f.path("gone.obj"), "The file do not exist any more.", info},
        {f.path("gone.hex"), "The file do not exist any more.", info},
        // Only regular files are read: a device may never end.
        {f.link("dev.hex", "/dev/null"),
         "The file " + f.path("dev.hex") + " is not a regular file, and is not loaded.", error},
        {f.link("dev.obj", "/dev/null"),
         "The file " + f.path("dev.obj") + " is not a regular file, and is not loaded.", error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto machine = std::make_unique<core::Machine>();
        machine->memory[5] = 5;
        LoadedProgram program{9, "/before.hex"};
        const auto r = shell::load_program_file(*machine, program, c.path, 0);
        ASSERT_FALSE(r.value);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.style, c.style);
        EXPECT_EQ(machine->memory[5], 5);
        EXPECT_EQ(program.program_size, 9);
        EXPECT_EQ(program.program_file, "/before.hex");
    }
}

// A result of -1 from last_nonzero_address shows no byte of memory stays non-zero; the I/O ports
// are left as they were.
TEST(ProgramImages, ClearMemoryEmptiesMemoryAndTheProgram)
{
    auto machine = std::make_unique<core::Machine>();
    machine->memory.fill(0x5A);
    machine->io_ports[3] = 3;
    LoadedProgram program{100, "/p.obj"};
    shell::clear_memory(*machine, program);
    EXPECT_EQ(shell::last_nonzero_address(*machine), -1);
    EXPECT_EQ(program.program_size, 0);
    EXPECT_EQ(program.program_file, "");
    EXPECT_EQ(machine->io_ports[3], 3);
}

// The kilobyte figure is cut, not rounded, and has no leading zero. For example, 1500 / 1024 =
// 1.4648 shows as 1.46, 1000 / 1024 = 0.9766 as .976, and 131071 / 1024 = 127.999 as 127.
TEST(ProgramImages, SizeReportGivesBytesAndKilobytes)
{
    struct Case {
        int size;
        const char* k;
    };
    const Case cases[] = {
        {65536, "64"},  {4096, "4"}, {1500, "1.46"},
        {1000, ".976"}, {512, ".5"}, {1024 * 10 + 512, "10.5"},
        {10, ".009"},   {1, ".000"}, {0x1FFFF, "127."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(shell::size_report(c.size, false), "Operation completed.\r\nTotal "
                                                         + std::to_string(c.size) + " (" + c.k
                                                         + "K) bytes loaded.");
    }
    // With true the report says "saved"; 3 / 1024 = 0.0029 shows as .002.
    EXPECT_EQ(shell::size_report(3, true), "Operation completed.\r\nTotal 3 (.002K) bytes saved.");
}

// An .obj or .hex extension, in any letters, chooses filter 1 or 2; other names keep the chosen
// index. Under index 2 the name gets a lower-case ".hex", added when missing; index 3 adds ".obj",
// and index 1 lower-cases an .obj ending.
TEST(ProgramImages, SaveNameFollowsTheFilter)
{
    struct Case {
        const char* chosen;
        int chosen_index;
        int index;
        const char* saved;
    };
    const Case cases[] = {
        {"prog", 2, 2, "prog.hex"},
        {"PROG.HEX", 1, 2, "PROG.hex"},
        {"prog.bin", 2, 2, "prog.bin.hex"},
        {"prog.obj", 2, 1, "prog.obj"},   // the extension sets the filter first
        {"prog.OBJ", 3, 1, "prog.obj"},
        {"prog", 3, 3, "prog.obj"},
        {"prog.hex.obj", 2, 1, "prog.hex.obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const int index = shell::filter_index_for(c.chosen, c.chosen_index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(shell::save_file_name(c.chosen, index), c.saved);
    }
}

namespace {

// Save Memory straight through the safe writer, no window asked.
shell::Result<int> save(const core::Machine& machine, LoadedProgram& program,
                        const std::string& path, bool intel_hex)
{
    // The writer receives the finished bytes and writes them straight to path; the leading * takes
    // the Result<int> out of what save_memory returns.
    return *shell::save_memory(machine, program, path, intel_hex, [&path](std::string_view b) {
        return std::optional(shell::write_file_bytes(path, b));
    });
}

}   // namespace

// An empty memory is refused and no file is made. Otherwise the image runs from address 0 through
// the last non-zero byte, with the zeros between included.
TEST(ProgramImages, SaveWritesMemoryUpToTheLastNonZeroByte)
{
    Folder f;
    auto machine = std::make_unique<core::Machine>();
    LoadedProgram program;
    const auto empty = save(*machine, program, f.path("e.obj"), false);
    ASSERT_FALSE(empty.value);
    EXPECT_EQ(empty.message, "The memory is empty.");
    EXPECT_EQ(empty.style, platform::MsgStyle::information);
    EXPECT_EQ(f.read("e.obj"), "<missing>");

    machine->memory[0x0000] = 0x3E;
    machine->memory[0x0020] = 0x76;
    const auto raw = save(*machine, program, f.path("p.obj"), false);
    ASSERT_TRUE(raw.value) << raw.message;
    EXPECT_EQ(f.read("p.obj"), std::string("\x3E") + std::string(0x1F, '\0') + "\x76");
    // 0x21 bytes: the last non-zero byte at 20h plus one; 33 / 1024 shows as .032K.
    EXPECT_EQ(program.program_size, 0x21);
    EXPECT_EQ(program.program_file, f.path("p.obj"));
    EXPECT_EQ(raw.message, "Operation completed.\r\nTotal 33 (.032K) bytes saved.");

    // The first record carries 16 bytes, zeros included, while the all-zero 10h to 1Fh gets no
    // record, so the next one starts at 20h.
    ASSERT_TRUE(save(*machine, program, f.path("p.hex"), true).value);
    EXPECT_EQ(f.read("p.hex"),
              ":100000003E000000000000000000000000000000B2\r\n"
              ":010020007669\r\n"
              ":00000001FF\r\n");
}

// Both a folder in the file's place and a missing parent folder fail with an error naming the
// file, and both leave the program record alone.
TEST(ProgramImages, FailedSaveIsReportedAndKeepsTheProgram)
{
    Folder f;
    QDir(f.dir.path()).mkdir("taken.obj");   // a folder where the file should go
    auto machine = std::make_unique<core::Machine>();
    machine->memory[0x10] = 1;
    LoadedProgram program{5, "/loaded.obj"};
    for (const std::string& path : {f.path("taken.obj"), f.path("no/such/folder.obj")}) {
        SCOPED_TRACE(path);
        const auto r = save(*machine, program, path, false);
        ASSERT_FALSE(r.value);
        // The reason follows on a line of its own, naming the file.
        const std::string head = "Can not write the file " + path + ".\r\n" + path;
        EXPECT_EQ(r.message.substr(0, head.size()), head);
        EXPECT_EQ(r.style, platform::MsgStyle::error);
        EXPECT_EQ(program.program_size, 5);
        EXPECT_EQ(program.program_file, "/loaded.obj");
    }
}

TEST(ProgramImages, SavedHexLoadsBackToTheSameImage)
{
    Folder f;
    std::mt19937 random(11);
    auto machine = std::make_unique<core::Machine>();
    for (int a = 0; a < 0xC000; a += 1 + static_cast<int>(random() % 40))
        machine->memory[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(random());
    // A byte at BFFFh fixes the saved size at C000h whatever the random bytes were.
    machine->memory[0xBFFF] = 0x42;
    LoadedProgram saved;
    ASSERT_TRUE(save(*machine, saved, f.path("round.hex"), true).value);

    auto loaded = std::make_unique<core::Machine>();
    LoadedProgram program;
    const auto r = shell::load_program_file(*loaded, program, f.path("round.hex"), 0);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_EQ(program.program_size, 0xC000);
    EXPECT_EQ(loaded->memory, machine->memory);
}

// The bound on a HEX program takes a whole 64 KB image even in its longest usual
// form: records of one byte, each followed by a blank line.
TEST(ProgramImages, WholeImageInOneByteRecordsLoads)
{
    auto expected = std::make_unique<core::Machine>();
    std::string text;
    // Every address gets its own one-byte record followed by a blank line, the longest form the
    // comment above allows for.
    for (int a = 0; a < 0x10000; ++a) {
        const auto byte = static_cast<std::uint8_t>(a * 7 + 1);
        expected->memory[static_cast<std::size_t>(a)] = byte;
        // Count 01, the four-digit address, type 00 and the byte, with core::hex_checksum
        // supplying the checksum.
        const std::string body = "01" + core::hex4(a) + "00" + core::hex2(byte);
        text += ":" + body + core::hex_checksum(body) + "\r\n\r\n";
    }
    text += ":00000001FF\r\n";
    Folder f;
    auto machine = std::make_unique<core::Machine>();
    LoadedProgram program;
    const auto r = shell::load_program_file(*machine, program, f.write("ones.hex", text), 0);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_EQ(program.program_size, 0x10000);
    EXPECT_EQ(machine->memory, expected->memory);
}
