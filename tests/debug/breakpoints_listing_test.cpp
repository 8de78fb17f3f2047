#include "debug/breakpoints_listing.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>

namespace {

using debug::empty_slot;

std::string fixture(const std::string& name)
{
    const std::filesystem::path p = std::filesystem::path(CORVANTIS_FIXTURES) / name;
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in) << "fixture missing: " << p;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ListingRows, AssemblerListingRowsAndTheLineOfEachAddress)
{
    const auto l = debug::read_listing_lines(fixture("asm/count.lst"));
    ASSERT_EQ(l.listing_count(), 16);
    EXPECT_EQ(l.line(7), "0003   0000 3E 00       START:  LD A,0");   // TAB to column 33
    struct Case {
        int line;
        int address;
    };
    // Header, comment, label-only and directive lines are no instruction rows.
    const Case rows[] = {{1, -1},     {3, -1},  {5, -1},      {6, -1},  {7, 0x0000},
                         {8, 0x0002}, {13, -1}, {14, 0x000B}, {15, -1}, {16, -1}};
    for (const Case& c : rows) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(debug::instruction_row_address(l.line(c.line)), c.address);
        EXPECT_EQ(l.row_address(c.line), c.address);
    }
    // The first line carrying the address, comment lines included.
    EXPECT_EQ(l.first_line_of_address[0x0000], 5);
    EXPECT_EQ(l.first_line_of_address[0x000B], 13);
    EXPECT_EQ(l.first_line_of_address[0x000A], 12);
    EXPECT_EQ(l.first_line_of_address[0x0001], 0);
    EXPECT_EQ(debug::instruction_row_address("0001   00ab 3E 00"), -1);   // lower case
    EXPECT_EQ(debug::instruction_row_address("0001   00AB 3e 00"), -1);
}

TEST(ListingRows, TabsExpandToTheNextMultipleOfEight)
{
    EXPECT_EQ(debug::expand_tabs("\tx"), "        x");
    EXPECT_EQ(debug::expand_tabs("abc\tx"), "abc     x");
    EXPECT_EQ(debug::expand_tabs("abcdefgh\tx\t"), "abcdefgh        x       ");
}

TEST(ListingRows, ListingLiesBesideTheLoadedProgram)
{
    EXPECT_EQ(debug::listing_path_for("/work/p/PROG.HEX"), "/work/p/PROG.lst");
    EXPECT_EQ(debug::listing_path_for("/work/p/prog.obj"), "/work/p/prog.lst");
    EXPECT_EQ(debug::listing_path_for("/work/p/prog.bin"), "/work/p/prog.bin.lst");
}

TEST(ListingRows, BreakpointsToggleSortedAndTenAtMost)
{
    std::array<int, 10> slots;
    slots.fill(empty_slot);
    ASSERT_TRUE(debug::toggle_breakpoint(slots, 0x10));
    ASSERT_TRUE(debug::toggle_breakpoint(slots, 0x05));
    EXPECT_EQ(slots[0], 0x05);
    EXPECT_EQ(slots[1], 0x10);
    ASSERT_TRUE(debug::toggle_breakpoint(slots, 0x05));   // the same row again removes it
    EXPECT_EQ(slots[0], 0x10);
    EXPECT_EQ(slots[1], empty_slot);
    for (int a = 0x20; a < 0x29; ++a) ASSERT_TRUE(debug::toggle_breakpoint(slots, a));
    const auto full = slots;
    EXPECT_FALSE(debug::toggle_breakpoint(slots, 0x30));
    EXPECT_EQ(slots, full);
    EXPECT_TRUE(debug::toggle_breakpoint(slots, 0x24));
}

TEST(ListingRows, HoldPcPutsItsLineOnTheFourthRow)
{
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%04d   %04X 00          NOP\r\n", i, i < 5 ? 0 : i);
        text += line;
    }
    const auto l = debug::read_listing_lines(text);
    EXPECT_EQ(l.scroll_max(), 41);
    struct Case {
        int pc, pc_row, position;
    };
    const Case cases[] = {
        {30, -1, 27},      // off screen: line 30 on row 4
        {30, 5, 0},        // on rows 3..18: stays
        {30, 18, 27},      // on row 19: moves
        {0, -1, 1},        // found on line 1: no position below 1
        {59, -1, 41},      // not past the maximum
        {0x1234, -1, 0},   // in no line
    };
    for (const Case& c : cases)
        EXPECT_EQ(debug::hold_pc_position(l, c.pc, c.pc_row), c.position)
            << c.pc << " " << c.pc_row;
}

TEST(ListingRows, DisassemblerMakesAListingWithInstructionRows)
{
    auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    const std::uint8_t program[] = {0x3E, 0x00, 0x3C,
                                    0x20, 0xFD, 0x76};   // LD A,0; INC A; JR NZ; HALT
    std::copy(std::begin(program), std::end(program), memory->begin());
    (*memory)[6] = 0xC9;   // past the program: not listed
    const auto l = debug::read_listing_lines(debug::disassembled_listing(*memory, 6));
    std::vector<int> addresses;
    for (int n = 1; n <= l.listing_count(); ++n)
        if (const int a = debug::instruction_row_address(l.line(n)); a >= 0) addresses.push_back(a);
    EXPECT_EQ(addresses, (std::vector<int>{0, 2, 3, 5}));
}

}   // namespace

namespace {

TEST(ListingRows, MarkerRowIsTheLastShownRowOfPc)
{
    // Address 0002 on two instruction rows (lines 2 and 4), 0005 on one (line 30).
    std::string text =
        "0001   0000 00          NOP\r\n0002   0002 00          NOP\r\n"
        "0003   0002             ; a comment carrying the address\r\n"
        "0004   0002 00          NOP\r\n";
    for (int i = 5; i < 30; ++i) text += "0000   0001 00          NOP\r\n";
    text += "0030   0005 00          NOP\r\n";
    const auto l = debug::read_listing_lines(text);
    struct Case {
        int pc, first, row;
    };
    const Case cases[] = {{2, 1, 3},   {2, 3, 1},   {2, 5, -1},     {5, 1, -1},
                          {5, 11, 19}, {5, 12, 18}, {0x1234, 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(l.marker_row(c.pc, c.first), c.row) << c.pc << " from line " << c.first;
}

}   // namespace

namespace {

// The table of the addresses that need drawlines agrees at every address with
// drawlines itself, for every first line, reached in any order (the view moves
// by a line, by pages and by jumps), and after a new listing.
TEST(ListingRows, HoldPcStopsMarkExactlyTheAddressesThatMoveTheView)
{
    // Rows in random order of address: labels, comments and directives carrying
    // an address, addresses on several rows, lines with none.
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> address(0, 90), kind(0, 5), length(1, 120);
    const auto listing_text = [&] {
        std::string text;
        const int lines = length(rng);
        for (int i = 1; i <= lines; ++i) {
            char line[64];
            const int a = address(rng);
            switch (kind(rng)) {
            case 0:
                std::snprintf(line, sizeof line, "%04d   %04X             LABEL%d:\r\n", i, a, i);
                break;
            case 1:
                std::snprintf(line, sizeof line, "%04d                    ; comment\r\n", i);
                break;
            default:
                std::snprintf(line, sizeof line, "%04d   %04X 00          NOP\r\n", i, a);
                break;
            }
            text += line;
        }
        return text;
    };
    debug::HoldPcStops stops;
    for (int listing = 0; listing < 20; ++listing) {
        const auto l = debug::read_listing_lines(listing_text());
        stops.reset(l);
        std::uniform_int_distribution<int> first(1, l.scroll_max()), move(-25, 25);
        int at = first(rng);
        for (int view = 0; view < 40; ++view) {
            at = std::clamp(view % 3 == 0 ? first(rng) : at + move(rng), 1, l.scroll_max());
            const std::uint8_t* table = stops.table(l, at);
            for (int a = 0; a <= 0xFFFF; ++a) {
                const bool several = l.rows_of_address[static_cast<std::size_t>(a)] > 1;
                const bool moves = debug::hold_pc_moves(l, a, at);
                // Where PC has several rows the whole drawlines decides.
                ASSERT_EQ(table[a] != 0, moves || several)
                    << "listing " << listing << ", first line " << at << ", address " << a;
            }
        }
    }
}

}   // namespace
