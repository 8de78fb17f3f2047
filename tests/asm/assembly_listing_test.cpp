#include "asm/assembly_listing.h"
#include "asm_test_support.h"
#include "tests/support/assemble_in_folder.h"
#include "tests/support/temp_folder.h"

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

// The golden listing, and sources chosen for their rows: a line of many bytes, errors
// on lines with and without bytes, a protected line, a last line without a line end
// and a source with its marks line, a line number past 9999, an empty source.
std::vector<std::pair<std::string, std::string>> sources()
{
    std::string many_lines;
    for (int i = 0; i < 10005; ++i) many_lines += i == 10002 ? "\tFOO\r\n" : "\tNOP\r\n";
    return {
        {"the golden listing", read_file(fs::path(CORVANTIS_FIXTURES) / "listing.asm")},
        {"bytes and errors",
         asm_test::source({"\tORG 0FFFAh", "\tDB 1,2,3,4,5,6,7,8,9", "\tLD A,1", "\tNOP",
                           "\tLD A,300", "L1:", "L1:", "\tDW 1,2,3,4,5"})},
        {"protected line", asm_test::source({";protected:" + std::string("\x5a\x4f", 2), "\tNOP"})},
        {"open last line and marks",
         "\tNOP\r\n\tFOO\r\n\tHALT\r\n'quillmarn_bookmarks_and_breakpoints_info:1,1|"},
        {"more than 9999 lines", many_lines},
        {"empty", ""},
    };
}

// The listing was one text beside the records it is made of: an assembly with many
// errors held both. Its rows are now made from the records when they are written or
// shown: each row made alone is the row of the file, the rows written in pieces of any
// size are the file, and the error rows are those of the error list.
TEST(AssemblyListingRows, EachRowMadeAloneIsTheFilesRowAndTheErrorRowsAreTheErrorLists)
{
    for (const auto& [name, text] : sources()) {
        SCOPED_TRACE(name);
        corvantis_test::TempFolder dir;
        std::ofstream(dir.path() / "s.asm", std::ios::binary) << text;
        int mode = assembler::quiet_mode;
        assembler::Assembly a;
        corvantis_test::assemble_in_folder(dir.path(), "s.asm", mode, {}, {}, a);
        const std::string file = read_file(dir.path() / "s.lst");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(assembler::listing_text(a), file);

        std::string joined, row;
        const int count = assembler::listing_row_count(a);
        for (int r = 1; r <= count; ++r) {
            assembler::listing_row(a, r, row);
            joined += row + "\r\n";
        }
        EXPECT_EQ(joined, file);
        for (int outside : {0, -1, count + 1}) {
            assembler::listing_row(a, outside, row);
            EXPECT_TRUE(row.empty()) << outside;
        }

        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
            std::string pieces;
            int calls = 0;
            EXPECT_TRUE(assembler::write_listing_pieces(
                a,
                [&](std::string_view p) {
                    pieces.append(p);
                    ++calls;
                    return true;
                },
                piece));
            EXPECT_EQ(pieces, file) << piece;
            // A write that fails is not gone on with.
            if (calls < 2) continue;
            int puts = 0;
            EXPECT_FALSE(assembler::write_listing_pieces(
                a, [&puts](std::string_view) { return ++puts < 2; }, piece));
            EXPECT_EQ(puts, 2);
        }

        std::vector<int> error_rows;
        for (const assembler::ErrorListEntry& e : a.error_list) {
            error_rows.push_back(e.row);
            EXPECT_EQ(assembler::error_row(a, e.line), e.row) << e.line;
        }
        std::vector<int> marked, chained;
        for (int r = 0; r <= count + 1; ++r)
            if (assembler::is_error_row(a, r)) marked.push_back(r);
        for (int r = assembler::next_error_row(a, 0); r > 0; r = assembler::next_error_row(a, r))
            chained.push_back(r);
        EXPECT_EQ(marked, error_rows);
        EXPECT_EQ(chained, error_rows);
        EXPECT_EQ(assembler::error_row(a, 0), 0);
        EXPECT_EQ(assembler::error_row(a, static_cast<int>(a.lines.size()) + 1), 0);
    }
}

// A row shows its line without the line end, whichever the line has: the listing of a
// source is the same with CR LF, LF, CR or mixed line ends, its last line open or not.
TEST(AssemblyListingRows, TheRowsShowEachLineWithoutItsLineEnd)
{
    const std::string crlf = "\tNOP\r\nL1:\tLD A,1\r\n\r\n\tFOO\r\n; c\r\n\tHALT";
    const std::string expected = assembler::listing_text(assembler::assemble_text(crlf, {}));
    ASSERT_NE(expected.find("0006   0003 76          \tHALT\r\n"), std::string::npos);
    for (const std::string& variant :
         {std::string("\tNOP\nL1:\tLD A,1\n\n\tFOO\n; c\n\tHALT"),
          std::string("\tNOP\rL1:\tLD A,1\r\r\tFOO\r; c\r\tHALT\r"),
          std::string("\tNOP\nL1:\tLD A,1\r\r\n\tFOO\r; c\n\tHALT\r\n")}) {
        SCOPED_TRACE(variant);
        EXPECT_EQ(assembler::listing_text(assembler::assemble_text(variant, {})), expected);
    }
}

// An assembly's parts go each to its one owner: what its listing is made of keeps the
// rows, the tables keep the line of each address, with nothing of the other.
TEST(AssemblyListingRows, AnAssemblysPartsGoEachToItsOwner)
{
    assembler::AssembleOptions opt;
    opt.tracking = true;
    assembler::Assembly a = assembler::assemble_text(
        asm_test::source({"\tORG 100h", "\tNOP", "\tHALT"}), opt, {}, true);
    const assembler::AssemblyListing listing = std::move(assembler::listing_of(a));
    const assembler::AssemblyTables tables = std::move(assembler::tables_of(a));
    EXPECT_EQ(assembler::listing_row_count(listing), 8);   // heading, three lines, the count
    std::string row;
    assembler::listing_row(listing, 7, row);
    EXPECT_EQ(row, "0003   0101 76          \tHALT");
    ASSERT_TRUE(tables.asm_tracking_valid);
    EXPECT_EQ(tables.asm_line_of_address[0x100], 2);
    EXPECT_EQ(tables.asm_line_of_address[0x101], 3);
}

}   // namespace
