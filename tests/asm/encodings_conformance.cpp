/*
 * Checks the assembler's instruction encodings against tab-separated reference files of GNU
 * assembler output. read_tsv loads a file's rows, and each test either assembles a row's
 * instruction and compares the bytes or checks its key against the pattern table. The main file's
 * columns are the pattern key, the instruction text, a "doc" flag and the expected bytes, while
 * the edges file holds only text and bytes. A hard-coded list then covers one step past each range
 * edge.
 */
#include "asm/pattern_table.h"
#include "asm_test_support.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// One data line of a reference file, split into its tab-separated cells.
struct Row {
    std::vector<std::string> cells;
};

std::vector<Row> read_tsv(const std::string& name)
{
    const std::string path = std::string(CORVANTIS_TESTDATA) + "/asm/" + name;
    // A non-fatal check, so a missing file yields no rows and the later row-count assertion
    // reports it.
    EXPECT_TRUE(corvantis_test::testdata_at(path));
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    // Empty lines and lines starting with '#' are skipped. Splitting with getline on '\t' drops a
    // trailing empty cell, so a line ending in a tab has one cell fewer.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Row r;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) r.cells.push_back(cell);
        rows.push_back(r);
    }
    return rows;
}

// Every pattern of the reference table assembles to the GNU assembler's bytes,
// and the table holds exactly those patterns with the same documented flag.
TEST(EncodingTable, EveryPatternMatchesGnuAssembler)
{
    const std::vector<Row> rows = read_tsv("encodings.tsv");
    // The row count is pinned, so a truncated or padded reference file fails before any pattern is
    // compared.
    ASSERT_EQ(rows.size(), 1129u);
    std::set<std::string> reference_keys;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cells[1]);
        reference_keys.insert(r.cells[0]);
        // bytes_of assembles at 0100h with unofficial instructions allowed and returns "-" when
        // the line is refused.
        EXPECT_EQ(asm_test::bytes_of(r.cells[1]), r.cells[3]);
        const assembler::PatternEntry* e = assembler::find_pattern(r.cells[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->documented, r.cells[2] == "doc");
    }
    std::set<std::string> our_keys;
    for (const assembler::PatternEntry& e : assembler::pattern_table()) our_keys.insert(e.key);
    // Comparing the two sets fails on patterns in either one but not the other, not only on
    // missing ones.
    EXPECT_EQ(our_keys, reference_keys);
}

TEST(EncodingTable, UndocumentedPatternsNeedTheOption)
{
    for (const Row& r : read_tsv("encodings.tsv")) {
        if (r.cells[2] == "doc") continue;
        SCOPED_TRACE(r.cells[1]);
        const assembler::Assembly a = asm_test::assemble({"\t" + r.cells[1]}, false);
        EXPECT_EQ(a.error_count, 1);
        // rfind with position 0 is a prefix test: it returns 0 only when the message starts with
        // the given text.
        EXPECT_EQ(asm_test::error_of(a, 1).rfind("Unofficial instruction. '", 0), 0u);
    }
}

TEST(EncodingTable, RangeEdgesAssembleLikeGnu)
{
    for (const Row& r : read_tsv("encodings-edges.tsv")) {
        SCOPED_TRACE(r.cells[0]);
        EXPECT_EQ(asm_test::bytes_of(r.cells[0]), r.cells[1]);
    }
}

// One step past each edge of the reference file: every one is refused with a
// range message and stores no bytes.
TEST(EncodingTable, OnePastTheRangeEdgesIsRefused)
{
    // For a relative jump, the offset counts from the address after the two-byte instruction. The
    // range -128..127 therefore becomes $-126..$+129, and $-127 and $+130 lie one step outside it.
    const char* lines[] = {
        "JR $-127",      "JR $+130",       "DJNZ $+130",       "JR NC,$-127", "LD (IX+128),0FFh",
        "LD (IX-129),0", "LD (IY+0),-129", "LD (IY+0),256",    "LD A,-129",   "LD A,256",
        "LD BC,-32769",  "LD HL,65536",    "LD A,(0FFFFh+1)",  "LD A,(-1)",   "SUB -129",
        "CP 100h",       "BIT 7,(IY-129)", "SET 0,(IX+80h),A", "RST 1",       "RST 40h",
        "OUT (100h),A",  "IN A,(-129)",    "JP 10000h",        "CALL NZ,-1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const assembler::Assembly a = asm_test::assemble({"\tORG 100h", std::string("\t") + line});
        EXPECT_GE(a.error_count, 1);
        EXPECT_EQ(asm_test::error_of(a, 2).rfind("Invalid argument of the instruction. '", 0), 0u);
        // An empty line_code shows the refused line stored no bytes, not just that it was flagged.
        EXPECT_TRUE(assembler::line_code(a, 2).empty());
    }
}

}   // namespace
