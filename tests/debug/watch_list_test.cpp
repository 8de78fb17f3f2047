/*
 * Tests WatchList on its own. It builds the list from a compiled program's listing plus user
 * variables read from watch.dat, and parses listing address comments. It writes watch.dat and
 * deletes bad copies of it, and it sorts and deletes entries. ProgramFolder gives each test an
 * empty folder used as data_folder, into which copy_fixture copies a fixture program's files.
 * Tests set these files up before calling watch_build, and the read and write helpers use binary
 * mode so CRLF line ends are compared exactly.
 */
#include "debug/watch_list.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using debug::WatchEntry;
using T = basic::BasicType;
using debug::WatchList;

std::string read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lower(std::string s)
{
    // Only ASCII capitals are changed, which covers the paths these tests build.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void write(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// A private folder holding a copy of one fixture program (its .bas, .asm, .lst, ...).
struct ProgramFolder : testing::Test {
    // The seed and test name keep tests from sharing a folder.
    fs::path dir =
        fs::temp_directory_path()
        / ("corvantis_watch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
           + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    WatchList list;

    void SetUp() override
    {
        // Removing first clears anything left by an earlier run. ListingCountsOnly... calls SetUp
        // again so each case starts from an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
        list.data_folder = dir.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir); }

    void copy_fixture(const std::string& folder)
    {
        const fs::path from = fs::path(CORVANTIS_FIXTURES) / folder;
        // A missing fixture folder stops the test rather than letting it run against an empty
        // folder.
        ASSERT_TRUE(fs::is_directory(from)) << "fixture folder missing: " << from;
        for (const auto& f : fs::directory_iterator(from))
            fs::copy_file(f.path(), dir / f.path().filename());
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const WatchEntry& e : list.entries()) n.push_back(e.name);
        return n;
    }
};

using Names = std::vector<std::string>;

TEST_F(ProgramFolder, CompiledProgramGivesItsVariablesInListingOrderThenUserVariables)
{
    copy_fixture("basic");
    list.program_file = path("prog.hex");
    // watch.dat names the program in capitals, yet its variable is still loaded.
    write(path("watch.dat"), "file1|" + path("PROG.HEX") + "|total,3,65280,0,\r\n");
    list.watch_build(debug::WatchSort::location, false);
    // Listing variables come first in listing order, with the array expanded per element, then the
    // user variable total.
    const std::vector<WatchEntry> expected = {
        {"count", T::integer, 0xFEFE, 0},    {"flags(0)", T::boolean, 0xFEFB, 0},
        {"flags(1)", T::boolean, 0xFEFC, 0}, {"flags(2)", T::boolean, 0xFEFD, 0},
        {"big", T::long_, 0xFEF7, 0},        {"ratio", T::single, 0xFEF3, 0},
        {"s", T::short_, 0xFEF2, 0},         {"total", T::integer, 0xFF00, 0}};
    EXPECT_EQ(list.entries(), expected);
    ASSERT_EQ(list.user_entries().size(), 1u);   // the path compared without letter case
}

TEST_F(ProgramFolder, ListingCountsOnlyBesideItsSourcesAndWithThisCompilersHeader)
{
    struct Case {
        const char* what;
        std::function<void(ProgramFolder&)> change;
    };
    // Each case breaks one condition for using the listing: the .bas beside it, the .asm beside
    // it, or the compiler version in its header.
    const Case cases[] = {
        {"no .bas", [](ProgramFolder& f) { fs::remove(f.path("prog.bas")); }},
        {"no .asm", [](ProgramFolder& f) { fs::remove(f.path("prog.asm")); }},
        {"other version",
         [](ProgramFolder& f) {
             std::string lst = read(f.path("prog.lst"));
             lst.replace(lst.find("v11.673"), 7, "v11.672");
             write(f.path("prog.lst"), lst);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        copy_fixture("basic");
        c.change(*this);
        list.program_file = path("prog.obj");
        write(path("watch.dat"), "file1|" + path("prog.obj") + "|mine,2,16,0,\r\n");
        list.watch_build(debug::WatchSort::location, false);
        // With the listing refused, only the user variable mine remains.
        EXPECT_EQ(names(), Names{"mine"});
    }
}

TEST_F(ProgramFolder, AssemblerProgramGivesOnlyUserVariables)
{
    copy_fixture("asm");
    // An empty count.bas beside the assembler program still yields no listing variables.
    write(path("count.bas"), "");   // even beside a source of that name
    list.program_file = path("count.obj");
    write(path("watch.dat"), "file1|" + path("count.obj") + "|total,2,11,0,\r\n");
    list.watch_build(debug::WatchSort::location, false);
    EXPECT_EQ(names(), Names{"total"});
}

TEST_F(ProgramFolder, ProgramNameInCapitalsLeavesListEmptyAndWatchDatUntouched)
{
    copy_fixture("basic");
    // Here the program file itself is in capitals. Building then yields no entries and leaves
    // watch.dat as it was.
    fs::rename(path("prog.hex"), path("PROG.HEX"));
    const std::string dat = "file1|" + path("prog.hex") + "|x,1,1,0,\r\n";
    write(path("watch.dat"), dat);
    list.program_file = path("PROG.HEX");
    list.watch_build(debug::WatchSort::location, false);
    EXPECT_TRUE(list.entries().empty());
    EXPECT_EQ(read(path("watch.dat")), dat);
}

TEST(WatchListing, AddressCommentsAreCutAtTheirDelimiters)
{
    const std::string h = ";       The address of '";
    const std::string listing =
        "0001   0000             " + h + "a' (array 3) (integer) (calc) is 0xFEF0 (IX-16)\r\n"
        "0002   0000             " + h + "b' (strange) (global) is 0xFE00 (IX-2)\r\n"   // keeps integer
        "0003   0000             " + h + "c' (long) (global) is 0xfe00 (IX-2)\r\n"      // lower case
        "0004   0000             " + h + "broken (long) (global) is 0xFE00\r\n"        // no quote
        "0005   0000             " + h + "d' (long\r\n"                                 // cut short
        "0006   0000             " + h + "e' (array 0) (short) (global) is 0xFE00 (IX-1)\r\n"
        "0007   0000             " + h + "w' (array 2) (long) (global) is 0xFFFC (IX-1)\r\n";
    // a's three integers step by 2 bytes from 0xFEF0 and keep the (calc) tag in the name. b's
    // unknown type stays integer, and c's lower-case hex gives address -1. broken, d and the
    // zero-length e are dropped. w's second long sits at 0xFFFC + 4, which wraps to 0x0000.
    const std::vector<WatchEntry> expected = {{"a(0) (calc)", T::integer, 0xFEF0, 0},
                                              {"a(1) (calc)", T::integer, 0xFEF2, 0},
                                              {"a(2) (calc)", T::integer, 0xFEF4, 0},
                                              {"b", T::integer, 0xFE00, 0},
                                              {"c", T::long_, -1, 0},
                                              {"w(0)", T::long_, 0xFFFC, 0},
                                              {"w(1)", T::long_, 0x0000, 0}};   // the address wraps
    EXPECT_EQ(debug::listing_variables(listing), expected);
}

TEST(WatchListing, ArrayLongerThanTheListIsCapped)
{
    const std::string listing =
        ";       The address of 'x' (array 100000) (short) (global) is 0x1000 (IX-1)\r\n"
        ";       The address of 'y' (short) (global) is 0x1000 (IX-1)\r\n";
    const auto v = debug::listing_variables(listing);
    // The array stops at watch_limit entries, x(0) to x(32766), and y after it is not added.
    ASSERT_EQ(v.size(), static_cast<std::size_t>(debug::watch_limit));
    EXPECT_EQ(v.back().name, "x(32766)");
}

TEST_F(ProgramFolder, WatchDatIsWrittenAsOneLineAndBadFilesAreDeleted)
{
    list.program_file = "/z80/Test.hex";
    ASSERT_TRUE(list.add_user_variable({"total", T::integer, 0xFF00, 0}));
    ASSERT_TRUE(list.add_user_variable({"ratio", T::single, 0xFF10, 0}));
    // The path is written lower-cased. Integer and Single are stored as 3 and 5, and addresses in
    // decimal, so 0xFF10 becomes 65296.
    EXPECT_EQ(read(path("watch.dat")), "file1|/z80/test.hex|total,3,65280,0,ratio,5,65296,0,\r\n");

    // The cases are: empty, the wrong tag, no variable field, another program, empty variables,
    // and a record missing its last field.
    const std::string bad[] = {"",
                               "file2|/z80/test.hex|a,1,1,0,",
                               "file1|/z80/test.hex",
                               "file1|/z80/other.hex|a,1,1,0,",
                               "file1|/z80/test.hex|",
                               "file1|/z80/test.hex|a,1,1,"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        write(path("watch.dat"), text + "\r\n");
        // Clearing first makes each load start with no user entries, and loading any of these
        // files deletes it.
        list.watch_clear();
        list.watch_user_load();
        EXPECT_TRUE(list.user_entries().empty());
        EXPECT_FALSE(fs::exists(path("watch.dat")));
    }
}

// What Help Topics says: a variable added while watch.dat is passed over (larger than
// its bound) replaces that file with one holding the variables added since.
TEST_F(ProgramFolder, AVariableAddedWhileWatchDatIsPassedOverReplacesIt)
{
    list.program_file = "/z80/test.hex";
    write(path("watch.dat"), "file1|/z80/test.hex|kept,1,1,0,\r\n");
    // One byte over 4 MiB puts the file past the bound. Loading then refuses it and leaves it in
    // place.
    fs::resize_file(path("watch.dat"), 4 * 1024 * 1024 + 1);
    list.watch_user_load();
    ASSERT_FALSE(list.user_refusal.empty());
    EXPECT_TRUE(list.user_entries().empty());
    EXPECT_EQ(fs::file_size(path("watch.dat")), 4u * 1024 * 1024 + 1) << "left as it is";
    // The first add replaces the file with only the new variable; kept is not carried over.
    ASSERT_TRUE(list.add_user_variable({"total", T::integer, 0xFF00, 0}));
    EXPECT_EQ(read(path("watch.dat")), "file1|/z80/test.hex|total,3,65280,0,\r\n");
}

TEST_F(ProgramFolder, SortModesAreStableAndTheSecondUseReverses)
{
    copy_fixture("basic");
    list.program_file = path("prog.hex");
    using debug::WatchSort;
    struct Case {
        WatchSort mode;
        Names order;
    };
    // The cases run in sequence, each sorting the previous result. Ties keep their previous order,
    // which is why both type sorts list flags(0) to flags(2) in the order the step before left
    // them.
    const Case cases[] = {
        {WatchSort::name, {"big", "count", "flags(0)", "flags(1)", "flags(2)", "ratio", "s"}},
        {WatchSort::type,
         {"flags(0)", "flags(1)", "flags(2)", "s", "count", "big", "ratio"}},   // names kept
        {WatchSort::address_reversed,
         {"count", "flags(2)", "flags(1)", "flags(0)", "big", "ratio", "s"}},
        {WatchSort::address, {"s", "ratio", "big", "flags(0)", "flags(1)", "flags(2)", "count"}},
        {WatchSort::type_reversed,
         {"ratio", "big", "count", "s", "flags(0)", "flags(1)", "flags(2)"}},
        {WatchSort::name_reversed,
         {"s", "ratio", "flags(2)", "flags(1)", "flags(0)", "count", "big"}},
        {WatchSort::location_reversed,
         {"s", "ratio", "big", "flags(2)", "flags(1)", "flags(0)", "count"}},
        {WatchSort::location, {"count", "flags(0)", "flags(1)", "flags(2)", "big", "ratio", "s"}},
    };
    list.watch_build(debug::WatchSort::location, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // written is set non-zero before each sort so that its reset to 0 shows.
        list.tracking.written = 7;
        list.watch_sort(c.mode);
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(list.tracking.written, 0);   // the colours do not point at moved entries
    }
    WatchSort mode = WatchSort::location;
    // A new field starts ascending, and the same field again flips direction: from location, name
    // gives name, then name_reversed, then name.
    for (WatchSort expected : {WatchSort::name, WatchSort::name_reversed, WatchSort::name})
        EXPECT_EQ(mode = debug::next_sort_mode(mode, WatchSort::name), expected);
    EXPECT_EQ(debug::next_sort_mode(WatchSort::location, WatchSort::location),
              WatchSort::location_reversed);
    EXPECT_EQ(debug::next_sort_mode(WatchSort::location_reversed, WatchSort::location),
              WatchSort::location);
}

TEST_F(ProgramFolder, DeletingRewritesWatchDatOnlyForAUserVariable)
{
    copy_fixture("basic");
    list.program_file = path("prog.hex");
    // count appears both in the listing and, at address 1, as a user variable.
    write(path("watch.dat"), "file1|" + path("prog.hex") + "|count,3,1,0,mine,1,2,0,\r\n");
    list.watch_build(debug::WatchSort::location, false);
    const std::string before = read(path("watch.dat"));
    // Deleting a variable found only in the listing leaves watch.dat byte for byte as it was.
    list.watch_delete("flags(1)");
    EXPECT_EQ(read(path("watch.dat")), before);
    // "count" is both a listing and a user variable: the last one goes.
    list.watch_delete("count");
    // The rewritten line carries the lower-cased path.
    EXPECT_EQ(read(path("watch.dat")), "file1|" + lower(path("prog.hex")) + "|mine,1,2,0,\r\n");
    EXPECT_EQ(names(), (Names{"count", "flags(0)", "flags(2)", "big", "ratio", "s", "mine"}));
    // An unknown name deletes nothing, so seven entries remain.
    list.watch_delete("nothing");
    EXPECT_EQ(list.watch_count(), 7);
}

TEST_F(ProgramFolder, LoadingAnotherProgramDeletesTheFirstProgramsWatchDat)
{
    list.program_file = path("a.hex");
    ASSERT_TRUE(list.add_user_variable({"v", T::boolean, 0, 0}));
    list.program_file = path("b.hex");
    // Building for b.hex finds a watch.dat naming a.hex and deletes it.
    list.watch_build(debug::WatchSort::location, false);
    EXPECT_FALSE(fs::exists(path("watch.dat")));
}

}   // namespace
