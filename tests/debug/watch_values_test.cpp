/*
 * Tests the watch-list helpers against a 64 KiB memory image held on the heap. It covers reading
 * each variable type as decimal or hex text, cutting Single values to nine characters, and
 * building the watch window's lines with the entry behind each line. It also covers the colour
 * marks moved by memory writes, keeping first_at_address equal to a plain scan of the list, and
 * checking the text typed into the add-variable and change-value dialogs. The WatchList tests set
 * data_folder and program_file before adding entries with add_user_variable or watch_build.
 */
#include "debug/watch_edits.h"
#include "debug/watch_list.h"

#include "core/app_identity.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

using debug::WatchEntry;
using T = basic::BasicType;

// Per the cases, types 3 and 4 read two and four bytes as signed little-endian and type 2 one
// signed byte. Type 1 shows any non-zero byte as 1, even in hex (02 gives 01). Type 5 reads four
// bytes as a float. Hex always shows the bytes most significant first, so 00 80 reads as 8000.
TEST(WatchValues, EachTypeReadsItsBytesInDecimalAndHex)
{
    // Only as many leading bytes as the type reads matter; the rest of the array is zero.
    struct Case {
        int type;
        std::array<std::uint8_t, 4> bytes;
        const char* dec;
        const char* hex;
    };
    const Case cases[] = {
        {3, {0xFF, 0x7F}, "32767", "7FFF"},
        {3, {0x00, 0x80}, "-32768", "8000"},
        {4, {0x00, 0x00, 0x00, 0x80}, "-2147483648", "80000000"},
        {1, {0x02}, "1", "01"},
        {1, {0x00}, "0", "00"},
        {2, {0xC8}, "-56", "C8"},
        {5, {0xCD, 0xCC, 0xCC, 0x3D}, "0.1000000", "3DCCCCCD"},
        {5, {0x00, 0x00, 0x20, 0xC0}, "-2.5", "C0200000"},
        {5, {0x00, 0x00, 0x80, 0x4B}, "16777216", "4B800000"},
    };
    // One image is reused by every case; each case overwrites the four bytes from FFFEh before
    // reading.
    auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dec);
        // At the top of memory the bytes after the first wrap to 0000h.
        for (int k = 0; k < 4; ++k) (*memory)[(0xFFFE + k) & 0xFFFF] = c.bytes[k];
        // At FFFEh the two-byte types fit exactly, while the four-byte Long and Single reads take
        // their last two bytes from 0000h and 0001h.
        const WatchEntry e{"v", basic::basic_type(c.type), 0xFFFE, 0};
        EXPECT_EQ(debug::watch_value_text(e, *memory, false), c.dec);
        EXPECT_EQ(debug::watch_value_text(e, *memory, true), c.hex);
    }
}

// 0.100000001490116 keeps its first nine characters, 0.1000000, with trailing zeros. In
// 1.00000002004088E+20 only the part before the exponent is cut, to 1.0000000, and the exponent
// follows in lower case. Values that already fit, such as 16777216, -2.5 and 1e20, come out
// unchanged in their short form.
TEST(WatchValues, SingleValuesAreCutToNineCharactersBeforeTheExponent)
{
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{0.100000001490116, "0.1000000"},
                          {123456.796875, "123456.79"},
                          {1.00000002004088E+20, "1.0000000e+20"},
                          {16777216, "16777216"},
                          {-2.5, "-2.5"},
                          {1e20, "1E+20"},
                          {0, "0"}};
    for (const Case& c : cases) EXPECT_EQ(debug::format_single_value(c.v), c.text) << c.v;
}

// Each line reads "name (address) = TAB value CR LF". An entry of an unknown type (9 here) gets no
// line. An address of -1 prints as four question marks with a value of "?".
TEST(WatchValues, LinesSkipUnknownTypesButKeepTheEntryOfEachLine)
{
    debug::WatchList list;
    list.data_folder = testing::TempDir();
    list.program_file = "/nowhere/p.hex";
    for (const WatchEntry& e :
         {WatchEntry{"a", T::short_, 0x10, 0}, WatchEntry{"odd", basic::basic_type(9), 0x11, 0},
          WatchEntry{"b", T::integer, 0x12, 0}, WatchEntry{"far", T::boolean, -1, 0}})
        ASSERT_TRUE(list.add_user_variable(e));
    // Entry a reads one signed byte at 10h (FF gives -1); entry b reads the Integer 1234h from 12h
    // and 13h, shown as 4660 in decimal.
    auto memory = std::make_unique<std::array<std::uint8_t, 0x10000>>();
    (*memory)[0x10] = 0xFF;
    (*memory)[0x12] = 0x34;
    (*memory)[0x13] = 0x12;
    // The second argument is the 1-based entry to start from. The fourth selects decimal ("OFF")
    // or hex ("ON").
    const auto lines = debug::format_watch_lines(list, 1, *memory, "OFF");
    EXPECT_EQ(lines.text, "a (0010) = \t-1\r\nb (0012) = \t4660\r\nfar (?\?\?\?) = \t?\r\n");
    // A click on the second line is the third entry, not the unknown one above it.
    EXPECT_EQ(lines.line_entries, (std::vector<int>{1, 3, 4}));
    // Starting at entry 3 drops a and the unknown entry, and "ON" shows b in hex.
    EXPECT_EQ(debug::format_watch_lines(list, 3, *memory, "ON").text,
              "b (0012) = \t1234\r\nfar (?\?\?\?) = \t?\r\n");
    // The mode text is matched with its case, so "on" selects neither form and no lines are built.
    EXPECT_TRUE(debug::format_watch_lines(list, 1, *memory, "on").text.empty());
}

// write_access returns the 1-based entry whose first byte is at the written address, or 0. A hit
// shifts written to written_prev and written_prev to written_prev2. Sequence: 100h gives 1; 200h
// gives 2 with prev 1; 100h again gives 1 with prev 2 and prev2 1.
TEST(WatchValues, WriteTrackingMovesColoursOnlyForANewFirstByte)
{
    debug::WatchList list;
    list.data_folder = testing::TempDir();
    list.program_file = "/nowhere/p.hex";
    ASSERT_TRUE(list.add_user_variable({"a", T::boolean, 0x100, 0}));
    ASSERT_TRUE(list.add_user_variable({"b", T::integer, 0x200, 0}));
    EXPECT_EQ(list.write_access(0x100), 1);
    EXPECT_EQ(list.write_access(0x100), 0);   // the same write again moves nothing
    EXPECT_EQ(list.write_access(0x201), 0);   // high byte of an Integer
    EXPECT_EQ(list.write_access(0x200), 2);
    EXPECT_EQ(list.write_access(0x100), 1);
    EXPECT_EQ(list.tracking.written, 1);         // blue
    EXPECT_EQ(list.tracking.written_prev, 2);    // purple
    EXPECT_EQ(list.tracking.written_prev2, 1);   // grey, overridden by blue
    // Deleting the entry that a mark points at clears that mark to 0.
    list.watch_delete("b");
    EXPECT_EQ(list.tracking.written_prev, 0);
}

// The first entry at an address, as a scan of the list in its present order gives
// it, after every kind of change to the list.
TEST(WatchValues, FirstEntryAtAddressFollowsAddsSortsAndDeletes)
{
    debug::WatchList list;
    list.data_folder = testing::TempDir();
    list.program_file = "/nowhere/first.hex";
    // Reference answer: the 1-based position of the first entry at the address in the list's
    // current order, or 0 when none matches.
    auto scan = [&list](int address) {
        const auto& e = list.entries();
        for (std::size_t i = 0; i < e.size(); ++i)
            if (e[i].address == address) return static_cast<int>(i) + 1;
        return 0;
    };
    // The probes include an address with no entry and two addresses outside 0000h to FFFFh, which
    // must give 0 like the scan.
    const int probes[] = {0, 0x100, 0x101, 0x200, 0xFFFF, -1, 0x10000};
    auto agree = [&](const char* when) {
        for (int a : probes) EXPECT_EQ(list.first_at_address(a), scan(a)) << when << " at " << a;
    };
    agree("empty");
    ASSERT_TRUE(list.add_user_variable({"z", T::boolean, 0x200, 0}));
    agree("one added");
    ASSERT_TRUE(list.add_user_variable({"a", T::integer, 0x100, 0}));
    ASSERT_TRUE(list.add_user_variable({"m", T::boolean, 0x200, 0}));   // a second entry at 200h
    ASSERT_TRUE(list.add_user_variable({"top", T::boolean, 0xFFFF, 0}));
    agree("added");
    // z was added first, so before any sort the lookup must return it and not the later m at the
    // same address.
    EXPECT_EQ(list.first_at_address(0x200), 1);
    for (int mode : {1, 2, 3, 4, 5, 6}) {
        // Each of the six sort orders reorders the entries, so the lookup must follow the new
        // positions.
        list.watch_sort(debug::watch_sort_of(mode));
        agree(("sorted " + std::to_string(mode)).c_str());
    }
    list.watch_delete("z");
    agree("deleted");
    list.watch_delete("m");
    agree("both at 200h deleted");
    EXPECT_EQ(list.first_at_address(0x200), 0);
    list.watch_clear();
    agree("cleared");
}

TEST(WatchDialogs, AddChecksInOrder)
{
    debug::WatchList list;
    list.data_folder = testing::TempDir();
    list.program_file = "/nowhere/p.hex";
    ASSERT_TRUE(list.add_user_variable({"counter", T::integer, 0, 0}));
    struct Case {
        const char* name;
        const char* type;
        const char* address;
        const char* message;
        int at;
    };
    // Each case fails only at the first check it reaches, in this order: empty name, duplicate
    // name, comma, type, address. The duplicate check ignores case ("Counter" against "counter"),
    // but the type name must match exactly. The address is hex; empty or non-hex text is refused,
    // and 1FF00 keeps only FF00h.
    const Case cases[] = {
        {"", "Integer", "1", "You must enter variable name.", -1},
        {"Counter", "Integer", "1", "Duplicate variable name.", -1},
        {"a,b", "Integer", "1", "Variable name can not contain a comma.", -1},
        {"x", "integer", "1", "You must specify variable type.", -1},
        {"x", "Long", "", "Variable address out of range.", -1},
        {"x", "Long", "FF0G", "Variable address out of range.", -1},
        {"x", "Long", "ff00", "", 0xFF00},
        {"x", "Long", "1", "", 0x0001},
        {"x", "Long", "1FF00", "", 0xFF00},
        {"  ", "Short", "2", "", 0x0002},   // blanks are a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = debug::check_new_variable(c.name, c.type, c.address, list);
        EXPECT_EQ(r.message, c.message);
        // An at of -1 marks a refused case, whose entry is not checked.
        if (c.at >= 0) {
            EXPECT_EQ(r.entry.address, c.at);
        }
    }
    // A successful check returns an empty message and an entry with the name lower-cased and the
    // address parsed as hex (10 gives 10h).
    EXPECT_EQ(debug::check_new_variable("Total", "Single", "10", list).entry,
              (WatchEntry{"total", T::single, 0x10, 0}));
}

TEST(WatchDialogs, AFullListRefusesAnotherVariableAndSaysSo)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "corvantis_full_watch_list";
    // Removing the folder first keeps files left by an earlier run from changing what watch_build
    // finds.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "p.bas") << "";
    std::ofstream(dir / "p.asm") << "";
    // The listing declares one array of 40000 Short elements at 1000h, more than the 32767 the
    // full-list message names. So watch_build stops at watch_limit entries.
    std::ofstream(dir / "p.lst", std::ios::binary)
        << "; Compiled with: " << core::app_title << " v" << core::app_version << "\r\n"
        << ";       The address of 'x' (array 40000) (short) (global) is 0x1000 (IX-1)\r\n";
    debug::WatchList list;
    list.data_folder = dir.string() + "/";
    list.program_file = (dir / "p.hex").string();
    list.watch_build(debug::WatchSort::location, true);
    ASSERT_EQ(list.watch_count(), debug::watch_limit);
    const auto r = debug::check_new_variable("y", "Long", "1", list);
    EXPECT_EQ(r.message, "The watch list is full: it holds 32767 variables.");
    // A refusal for a full list puts the focus back on the name box.
    EXPECT_EQ(r.focus, debug::EditBox::name);
    fs::remove_all(dir);
}

// A non-empty hex text is used, otherwise the decimal text; bytes come back little-endian in
// r.bytes, with r.size of them valid. Decimal fractions are rounded: -1.5 becomes -2, FFFEh; for
// type 1, 0.5 gives FF. Type 3 refuses 65536 and -32769, and type 4 refuses 4294967296. A Single
// refuses hex input with its own message.
TEST(WatchDialogs, ChangeValueRangesByType)
{
    struct Case {
        int type;
        const char* hex;
        const char* dec;
        const char* message;
        std::vector<std::uint8_t> bytes;
    };
    const std::string range = "New variable value out of range.";
    const Case cases[] = {
        {3, "", "-1", "", {0xFF, 0xFF}},
        {3, "8000", "", "", {0x00, 0x80}},
        {3, "12G4", "", range.c_str(), {}},
        {3, "", "-1.5", "", {0xFE, 0xFF}},
        {3, "", "65536", range.c_str(), {}},
        {3, "", "-32769", range.c_str(), {}},
        {4, "", "4294967295", "", {0xFF, 0xFF, 0xFF, 0xFF}},
        {4, "", "4294967296", range.c_str(), {}},
        {4, "", "-2147483648", "", {0x00, 0x00, 0x00, 0x80}},
        {2, "1FF", "", range.c_str(), {}},
        {2, "", "200", "", {0xC8}},
        {2, "", "-128", "", {0x80}},
        {1, "", "0.5", "", {0xFF}},
        {1, "", "0", "", {0x00}},
        {1, "2", "", range.c_str(), {}},
        {1, "", "-1", range.c_str(), {}},
        {5, "", "0.1", "", {0xCD, 0xCC, 0xCC, 0x3D}},
        {5, "3DCCCCCD", "", "New variable value should be decimal for Single type.", {}},
        {4, "123456789", "", "", {0x89, 0x67, 0x45, 0x23}},   // the last eight digits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.hex << c.dec);
        const auto r = debug::new_variable_value(basic::basic_type(c.type), c.hex, c.dec);
        EXPECT_EQ(r.message, c.message);
        // Bytes are compared only for accepted values; refused cases carry no bytes.
        if (r.message.empty()) {
            EXPECT_EQ(std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.begin() + r.size),
                      c.bytes);
        }
    }
}

}   // namespace
