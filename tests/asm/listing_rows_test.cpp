#include "asm/listing_rows.h"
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

// An assembly keeps what its rows are made of until a window lets it go: then only the
// address tables stay, and the listing has no rows.
TEST(AssemblyListingRows, AnAssemblyKeptForItsTablesHasNoRows)
{
    assembler::AssembleOptions opt;
    opt.tracking = true;
    assembler::Assembly a = assembler::assemble_text(
        asm_test::source({"\tORG 100h", "\tNOP", "\tHALT"}), opt, {}, true);
    ASSERT_TRUE(a.asm_tracking_valid);
    assembler::keep_listing_and_tables(a);
    EXPECT_EQ(assembler::listing_row_count(a), 8);   // heading, three lines, the count
    assembler::keep_tables(a);
    EXPECT_EQ(assembler::listing_row_count(a), 0);
    EXPECT_TRUE(a.source.empty());
    EXPECT_TRUE(a.lines.empty());
    EXPECT_TRUE(a.asm_tracking_valid);
    EXPECT_EQ(a.asm_line_of_address[0x100], 2);
    EXPECT_EQ(a.asm_line_of_address[0x101], 3);
}

}   // namespace
