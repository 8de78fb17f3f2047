/*
 * Tests build_basic_map, which pairs BASIC line numbers with code addresses read from the listing
 * beside a program, and marks the map valid only when the editor's open source is that program's
 * .bas. Each test copies the count fixture into a fresh temporary folder through Program, may
 * rewrite one of its files, and then builds the map from a program path and an editor path.
 * entries() flattens the map's two parallel arrays into pairs for comparison. lst() forms listing
 * lines with the address and text in the columns the reader expects.
 */
#include "shell/files/basic_map.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A folder holding a copy of the count fixture (count.bas, count.asm, count.lst).
struct Program {
    // Declared before base on purpose: members are initialised in declaration order, so the folder
    // exists when base is formed from its path.
    QTemporaryDir dir;
    std::string base = dir.path().toStdString() + "/count";
    Program()
    {
        // Every copy goes to base plus the same extension, so the three files sit beside whatever
        // program path the tests derive from base.
        for (const char* ext : {".bas", ".asm", ".lst"})
            QFile::copy(QStringLiteral(CORVANTIS_FIXTURES "/basic_map/count") + ext,
                        QString::fromStdString(base + ext));
    }
    // Truncate drops any longer earlier text, so the file holds exactly these bytes. ASSERT_TRUE
    // in a void helper returns only from write, not from the calling test.
    void write(const char* ext, const std::string& bytes) const
    {
        QFile f(QString::fromStdString(base + ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
};

// One listing line: address in columns 8-11, source text from column 25.
std::string lst(const char* address, const std::string& text)
{
    // For example, lst("0006", "; 2: B") gives "0001   0006             ; 2: B\r\n". The
    // seven-character prefix puts the address at offsets 7-10, and thirteen spaces bring the text
    // to offset 24, which is column 25.
    return std::string("0001   ") + address + "             " + text + "\r\n";
}

using Entries = std::vector<std::pair<int, int>>;

// Indexes both arrays only up to basic_map_count, so the pairs stay aligned even when the map is
// empty.
Entries entries(const shell::BasicMap& m)
{
    Entries e;
    for (int i = 0; i < m.basic_map_count(); ++i)
        e.emplace_back(m.basic_map_addrs[static_cast<std::size_t>(i)],
                       m.basic_map_lines[static_cast<std::size_t>(i)]);
    return e;
}

}   // namespace

TEST(BasicMap, PairsEachStatementAddressWithItsLastBasicLine)
{
    Program p;
    const shell::BasicMap m = shell::build_basic_map(p.base + ".obj", p.base + ".bas");
    // Lines 1-3 share 0000h, 4-5 share 0006h; the marker after the user code is not read.
    EXPECT_EQ(entries(m), (Entries{{0x0000, 3}, {0x0006, 5}, {0x000D, 6}, {0x0010, 7}}));
    // entry_at gives the index of the entry whose address is exactly the argument, else -1. Here
    // 0006h is the second entry (index 1), while 0007h, inside a statement, starts none.
    EXPECT_TRUE(m.basic_map_valid);
    EXPECT_EQ(m.entry_at(0x0006), 1);
    EXPECT_EQ(m.entry_at(0x0007), -1);
}

TEST(BasicMap, IsValidOnlyForTheSourceOpenInTheEditor)
{
    Program p;
    // Upper-cases the whole temporary path, folder included, so the first case shows the editor
    // path is compared without regard to letter case.
    std::string upper_base = p.base;
    for (char& c : upper_base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string program;
        std::string open;
        bool valid;
        int count;
    };
    // Validity needs the editor path to name this program's .bas. The count depends only on the
    // program path: .hex and .obj give the four entries, while .OBJ, .bin, an empty path or a bare
    // extension give none.
    const Case cases[] = {
        {p.base + ".hex", upper_base + ".BAS", true, 4},   // another letter case of the path
        {p.base + ".obj", "", false, 4},
        {p.base + ".obj", p.base + "2.bas", false, 4},
        {p.base + ".OBJ", p.base + ".bas", false, 0},   // upper-case extension: no map
        {p.base + ".bin", p.base + ".bas", false, 0},
        {"", "", false, 0},
        {".obj", ".bas", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " / " + c.open);
        const shell::BasicMap m = shell::build_basic_map(c.program, c.open);
        EXPECT_EQ(m.basic_map_valid, c.valid);
        EXPECT_EQ(m.basic_map_count(), c.count);
    }
}

TEST(BasicMap, NeedsTheSourceTheGeneratedTextAndTheListing)
{
    // A new Program on each pass restores all three files, so only the one named file is absent in
    // each pass.
    for (const char* missing : {".bas", ".asm", ".lst"}) {
        SCOPED_TRACE(missing);
        Program p;
        QFile::remove(QString::fromStdString(p.base + missing));
        const shell::BasicMap m = shell::build_basic_map(p.base + ".obj", p.base + ".bas");
        EXPECT_EQ(m.basic_map_count(), 0);
        EXPECT_FALSE(m.basic_map_valid);
    }
}

TEST(BasicMap, ReadsMarkersStrictlyInSequence)
{
    // Each case replaces only the listing; the .bas and .asm stay as copied, so any difference
    // comes from how markers are read.
    struct Case {
        const char* name;
        std::string listing;
        Entries expected;
    };
    const Case cases[] = {
        {"a gap ends the map",
         lst("0000", "; 1: A") + lst("0004", "; 3: C") + lst("0008", "; 2: B"),
         {{0x0000, 1}, {0x0008, 2}}},
        {"library code ends the user code",
         lst("0000", "; 1: A") + lst("0010", "; Library code") + lst("0020", "; 2: B"),
         {{0x0000, 1}}},
        {"a later marker at a lower address overwrites the last entry",
         lst("0010", "; 1: A") + lst("0008", "; 2: B"),
         {{0x0008, 2}}},
        {"line 1 does not match line 10",
         lst("0000", "; 10: X") + lst("0002", "; 1: A"),
         {{0x0002, 1}}},
        {"markers must start in column 25",
         lst("0000", " ; 1: A") + "0002   0002 ; 1: A\r\n" + lst("0004", "; 1: A"),
         {{0x0004, 1}}},
        {"an address that is not four upper-case digits gives no entry",
         lst("00g0", "; 1: A") + lst("0006", "; 2: B"),
         {{0x0006, 2}}},
        {"bare line feeds and short lines",
         "0001\n" + std::string("0001   0000             ; 1: A\n") + "x\r"
             + "0003   0003             ; 2: B",
         {{0x0000, 1}, {0x0003, 2}}},
        {"a comment that only looks like the end",
         lst("0000", "; 1: A") + lst("0001", "; End of user code ") + lst("0002", "; 2: B"),
         {{0x0000, 1}, {0x0002, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.write(".lst", c.listing);
        // Only the address and line pairs are compared here; validity is covered by the earlier
        // tests.
        EXPECT_EQ(entries(shell::build_basic_map(p.base + ".obj", p.base + ".bas")), c.expected);
    }
}

// The listing a build command wrote was read back for the map by its name: a link put
// there after the write led the map to whatever it named. The command's own listing is
// read only while it stands there; another file at its name is refused with the reason.
TEST(BasicMap, TheListingABuildWroteIsReadOnlyWhileItIsThatFile)
{
    Program p;
    const std::string listing = p.base + ".lst";
    // The listing's identity is captured from an open descriptor. Closing that descriptor at once
    // still lets the map be read, as the count of four below shows.
    const int fd = ::open(listing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const platform::WrittenAt at{
        platform::reach(p.dir.path().toStdString(), platform::LastPart::folder),
        platform::HeldFile::of(fd)};
    ::close(fd);
    // at.at holds the folder reached by platform::reach; a null result would leave nothing to
    // check the listing against.
    ASSERT_TRUE(at.at);
    EXPECT_EQ(entries(shell::build_basic_map(p.base + ".obj", p.base + ".bas", &at)).size(), 4u);
    // The same text, under another file's number: another user's copy, or a link.
    const std::string other = p.base + ".other";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(listing), QString::fromStdString(other)));
    // rename puts a copy with identical text under the listing's name, so only the file's identity
    // has changed. The map must then be empty, and the refusal must give the reason.
    ASSERT_EQ(::rename(other.c_str(), listing.c_str()), 0);
    const shell::BasicMap m = shell::build_basic_map(p.base + ".obj", p.base + ".bas", &at);
    EXPECT_EQ(m.basic_map_count(), 0);
    EXPECT_NE(m.refusal.find(" is no longer the command's output"), std::string::npos) << m.refusal;
}
