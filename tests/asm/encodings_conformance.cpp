#include "asm/pattern_table.h"
#include "asm_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

struct Row {
    std::vector<std::string> cells;
};

std::vector<Row> read_tsv(const std::string& name)
{
    std::ifstream in(std::string(CORVANTIS_TESTDATA) + "/asm/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Row r;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            r.cells.push_back(cell);
        rows.push_back(r);
    }
    return rows;
}

// Every pattern of the reference table assembles to the GNU assembler's bytes,
// and the table holds exactly those patterns with the same documented flag.
TEST(EncodingTable, EveryPatternMatchesGnuAssembler)
{
    const std::vector<Row> rows = read_tsv("encodings.tsv");
    ASSERT_EQ(rows.size(), 1129u);
    std::set<std::string> reference_keys;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cells[1]);
        reference_keys.insert(r.cells[0]);
        EXPECT_EQ(asm_test::bytes_of(r.cells[1]), r.cells[3]);
        const assembler::PatternEntry* e = assembler::find_pattern(r.cells[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->documented, r.cells[2] == "doc");
    }
    std::set<std::string> our_keys;
    for (const assembler::PatternEntry& e : assembler::pattern_table())
        our_keys.insert(e.key);
    EXPECT_EQ(our_keys, reference_keys);
}

TEST(EncodingTable, UndocumentedPatternsNeedTheOption)
{
    for (const Row& r : read_tsv("encodings.tsv")) {
        if (r.cells[2] == "doc")
            continue;
        SCOPED_TRACE(r.cells[1]);
        const assembler::Assembly a = asm_test::assemble({"\t" + r.cells[1]}, false);
        EXPECT_EQ(a.error_count, 1);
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

}  // namespace
