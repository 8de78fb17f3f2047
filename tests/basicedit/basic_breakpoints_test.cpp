/*
 * Checks basic_break_addresses, which turns the BASIC lines chosen for breakpoints into code
 * addresses with a BasicMap of statement addresses and their lines. A line without code takes the
 * address of the next statement, and a line after the last statement gets none. Addresses are only
 * given while the program the map was built for is running and the map is not empty.
 */
#include "basicedit/basic_breakpoints.h"
#include "shell/files/basic_map.h"

#include <gtest/gtest.h>

namespace {

using basicedit::basic_break_addresses;

// Lines 2, 5, 6 and 9 begin statements; 1, 3, 4, 7, 8 made no code of their own
// (declarations and comments stand at the address of the statement after them) and
// 10 stands after the last statement.
shell::BasicMap program_map()
{
    shell::BasicMap map;
    // Parallel to basic_map_lines: address i is where the statement on line i begins.
    map.basic_map_addrs = {0x0100, 0x0110, 0x0118, 0x0130};
    map.basic_map_lines = {2, 5, 6, 9};
    map.basic_map_valid = true;
    map.program_file = "/w/prog.obj";
    return map;
}

TEST(BasicBreakpoints, ALineWithoutCodeArmsTheNextLineWithCodeAndNoneAfterTheLast)
{
    struct Case {
        std::vector<int> lines;
        std::vector<int> addresses;
    };
    // {9, 10, 2} gives two addresses, so the result keeps no slot for a line without an address;
    // {3, 4} shows that the same address is given twice.
    const Case cases[] = {
        {{5}, {0x0110}},
        {{1}, {0x0100}},   // before the first statement
        {{3, 4}, {0x0110, 0x0110}},
        {{7}, {0x0130}},
        {{10}, {}},   // nothing follows: no address, not 0000H
        {{9, 10, 2}, {0x0130, 0x0100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first line " << c.lines.front());
        EXPECT_EQ(basic_break_addresses(c.lines, program_map(), "/w/prog.obj", true), c.addresses);
    }
}

TEST(BasicBreakpoints, AreArmedOnlyDuringARunOfTheProgramTheMapWasBuiltFor)
{
    const std::vector<int> lines{5};
    struct Case {
        const char* what;
        bool running;
        std::string loaded;
        bool empty_map;
        bool armed;
    };
    const Case cases[] = {
        {"the run of its program", true, "/w/prog.obj", false, true},
        {"no run", false, "/w/prog.obj", false, false},
        {"memory cleared or a refused load", true, "", false, false},
        {"another program loaded", true, "/w/other.obj", false, false},
        {"an empty map", true, "/w/prog.obj", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::BasicMap map = c.empty_map ? shell::BasicMap{} : program_map();
        // The empty map keeps the matching program file, so only its emptiness can leave the
        // breakpoint unarmed.
        if (c.empty_map) map.program_file = "/w/prog.obj";
        EXPECT_EQ(basic_break_addresses(lines, map, c.loaded, c.running).empty(), !c.armed);
    }
}

}   // namespace
