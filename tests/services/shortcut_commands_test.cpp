/*
 * Tests the table of shortcut commands and the settings that hold which commands sit on the
 * shortcut panel. The table tests compare its 55 entries with the captions below and check the
 * short-name rule, including indexes past either end. The slot tests use a temporary store:
 * loading cleans values, compacts lines and writes them back, saving compacts first, and dropping
 * empty lines moves used lines up and lowers the line count.
 */
#include "services/shortcuts/shortcut_commands.h"

#include "shell/command_ids.h"
#include "temp_settings.h"

#include <gmock/gmock.h>
#include <set>

using namespace services;

namespace {

// The captions of the main window's commands, by menu, as the window names them:
// the short names must come out of the full texts exactly so.
constexpr const char* captions[] = {"Clear Memory",
                                    "Load Program",
                                    "Save Memory",
                                    "Start",
                                    "Step",
                                    "Stop",
                                    "Run To Next BASIC Statement",
                                    "Step By Step",
                                    "Slow",
                                    "Normal",
                                    "Fast",
                                    "Extremely Fast",
                                    "Ultimate",
                                    "Memory Editor",
                                    "Disassembler",
                                    "Peripheral Devices",
                                    "I/O Ports Editor",
                                    "Memory Editor 2",
                                    "Memory Editor 3",
                                    "Assembler",
                                    "Breakpoints Manager",
                                    "BASIC Compiler",
                                    "IEEE 754 Conversion Tool",
                                    "Simulation Log Viewer",
                                    "Interactive Assembler Editor",
                                    "Watch Variables",
                                    "External Modules",
                                    "Resize Windows",
                                    "Shortcuts Panel Configuration",
                                    "Enable Logging",
                                    "HALT Stops Simulation",
                                    "FF Power On Defaults",
                                    "Refresh Memory Editor",
                                    "Refresh Breakpoints Manager",
                                    "Save Positions",
                                    "Save Always On Top",
                                    "Auto Start Options",
                                    "Change Clock Frequency",
                                    "Change Starting Address",
                                    "Change Offset Address For OBJ Files Loading",
                                    "Enable Unofficial Instructions",
                                    "Prompt For Value Before IN Instruction",
                                    "Enable IN/OUT Instructions Logging",
                                    "Show Confirmation Boxes",
                                    "Change Registers Arrangement",
                                    "Change Ultimate Rate Refresh Interval",
                                    "Basic Program Tracking",
                                    "Editor Setup",
                                    "Change Color Theme",
                                    "Help Topics",
                                    "BASIC Compiler Reference Manual",
                                    "External Modules Manual",
                                    "Check For Updates",
                                    "Bug Report Interface",
                                    "About Z80 Corvantis"};

}   // namespace

// Entries run from 1 to 55; index 0 is the empty slot, named three spaces.
TEST(ShortcutCommands, TableHoldsTheFiftyFiveCommandsWithShortNamesFromTheirTexts)
{
    const ShortcutTable t = build_shortcut_commands();
    ASSERT_EQ(t.command_count, 55);
    ASSERT_EQ(std::size(captions), 55u);
    EXPECT_EQ(t.command_names[0], "   ");
    EXPECT_EQ(t.command_texts[0], "   ");
    std::set<std::string> names, items;
    for (int k = 1; k <= 55; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.command_names[k], captions[k - 1]);
        // The short name is what follows the first " - " of the full text.
        EXPECT_EQ(t.command_texts[k].substr(t.command_texts[k].find(" - ") + 3), captions[k - 1]);
        names.insert(t.command_names[k]);
        items.insert(t.command_items[k]);
    }
    // Every name and every item once: no button runs another's command.
    EXPECT_EQ(names.size(), 55u);
    EXPECT_EQ(items.size(), 55u);
    EXPECT_EQ(t.command_texts[40], "Options - Change Offset Address For OBJ Files Loading");
    // Entry 44 is "Show Confirmation Boxes", whose item is still menuconfirm.
    EXPECT_EQ(t.command_items[44], shell::cmd::menuconfirm);   // its menu caption differs
}

TEST(ShortcutCommands, ShortNameIsTheTextAfterTheFirstDash)
{
    // " - " with nothing around it gives an empty name, and "X -Y" has no " - " at all, so it is
    // kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"File - Clear Memory", "Clear Memory"},
        {"A - B - C", "B - C"},   // only the first " - " counts
        {"No dash", "No dash"},
        {"X -Y", "X -Y"},
        {" - ", ""},
    };
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(short_name(text), name);
    }
}

TEST(ShortcutCommands, IndexOutsideTheTableIsTheEmptySlot)
{
    const ShortcutTable t = build_shortcut_commands();
    // 0, below and above the table all give the empty slot's name.
    for (int k : {-1, 0, 56, 1000}) EXPECT_EQ(t.name(k), "   ") << k;
    EXPECT_EQ(t.name(55), "About Z80 Corvantis");
}

TEST(ShortcutSlots, FirstLoadCreatesTheTwentyEightSettingsAtZero)
{
    // Three lines of nine slots make 27 slot settings, and the line count is the 28th.
    TempSettings s;
    const ShortcutSlots panel = shortcuts_load(s.store, 55);
    EXPECT_EQ(panel.shortcut_lines, 0);
    const std::string list = s.store.list_settings();
    for (int line = 0; line < 3; ++line)
        for (int i = 0; i < 9; ++i)
            EXPECT_THAT(list, testing::HasSubstr("\t" + slot_setting_name(line, i) + "\t0\r\n"));
    EXPECT_THAT(list, testing::HasSubstr("\tShortcut Frame Lines\t0\r\n"));
    EXPECT_EQ(slot_setting_name(0, 0), "Shortcut Frame Line1 0");
    // The line in a setting name counts from 1 and the slot from 0.
    EXPECT_EQ(slot_setting_name(2, 8), "Shortcut Frame Line3 8");
}

TEST(ShortcutSlots, LoadCleansCompactsAndWritesBack)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> stored;
        ShortcutLine line1;
        int lines;
    };
    // Values outside 1 to 55 become empty, the rest move to the front in slot order, and a line
    // count outside 0 to 3 reads as 0; unlisted slots of line1 are 0.
    const Case cases[] = {
        {"slot 3 moves to slot 0", {{"Shortcut Frame Line1 3", 7}}, {7}, 0},
        {"the last index is taken", {{"Shortcut Frame Line1 0", 55}}, {55}, 0},
        {"past the table is empty",
         {{"Shortcut Frame Line1 0", 56}, {"Shortcut Frame Line1 1", 2}},
         {2},
         0},
        {"negative is empty",
         {{"Shortcut Frame Line1 0", -3}, {"Shortcut Frame Line1 4", 9}},
         {9},
         0},
        {"order kept", {{"Shortcut Frame Line1 8", 1}, {"Shortcut Frame Line1 2", 5}}, {5, 1}, 0},
        {"three lines", {{"Shortcut Frame Lines", 3}}, {}, 3},
        {"four lines read as none", {{"Shortcut Frame Lines", 4}}, {}, 0},
        {"negative lines read as none", {{"Shortcut Frame Lines", -1}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempSettings s;
        for (const auto& [name, v] : c.stored) s.store.save_setting_long(name, v);
        const ShortcutSlots panel = shortcuts_load(s.store, 55);
        EXPECT_EQ(panel.rows[0], c.line1);
        EXPECT_EQ(panel.shortcut_lines, c.lines);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(s.store.get_setting_long(slot_setting_name(0, i), -9), c.line1[i]) << i;
        EXPECT_EQ(s.store.get_setting_long(lines_setting, -9), c.lines);
    }
}

TEST(ShortcutSlots, SaveCompactsEveryLineBeforeWriting)
{
    TempSettings s;
    ShortcutSlots panel;
    // Gaps inside a line close up, and an empty line keeps its place among the lines.
    panel.rows[0] = {0, 3, 0, 4, 0, 0, 0, 0, 5};
    panel.rows[2] = {0, 0, 0, 0, 0, 0, 0, 0, 9};
    panel.shortcut_lines = 2;
    shortcuts_save(s.store, panel);
    // Saving compacts the panel it is given, not only what it writes.
    EXPECT_EQ(panel.rows[0], (ShortcutLine{3, 4, 5}));
    EXPECT_EQ(panel.rows[2], (ShortcutLine{9}));
    const ShortcutSlots back = shortcuts_load(s.store, 55);
    EXPECT_EQ(back.rows, panel.rows);
    EXPECT_EQ(back.shortcut_lines, 2);
}

TEST(ShortcutSlots, DroppingEmptyLinesMovesLinesUpAndLowersTheCount)
{
    struct Case {
        const char* what;
        std::array<int, 3> first;   // slot 0 of each line (0 for an empty line)
        int lines;
        std::array<int, 3> first_after;
        int lines_after;
    };
    // A line is judged by slot 0 alone; in every case the count after is the smaller of the count
    // before and the number of used lines, and used lines move up even past the count.
    const Case cases[] = {
        {"only line 3 used of three", {0, 0, 7}, 3, {7, 0, 0}, 1},
        {"line 2 empty of three", {1, 0, 3}, 3, {1, 3, 0}, 2},
        {"line 1 empty of three", {0, 2, 3}, 3, {2, 3, 0}, 2},
        {"nothing used", {0, 0, 0}, 2, {0, 0, 0}, 0},
        {"all used", {1, 2, 3}, 3, {1, 2, 3}, 3},
        {"two lines, line 2 empty", {1, 0, 0}, 2, {1, 0, 0}, 1},
        {"hidden line 3 moves up behind the count", {1, 0, 3}, 1, {1, 3, 0}, 1},
        {"one line of three used lines", {1, 2, 3}, 1, {1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutSlots s;
        for (int l = 0; l < 3; ++l) s.rows[l][0] = c.first[l];
        s.shortcut_lines = c.lines;
        shortcuts_drop_empty_lines(s);
        for (int l = 0; l < 3; ++l) EXPECT_EQ(s.rows[l][0], c.first_after[l]) << l;
        EXPECT_EQ(s.shortcut_lines, c.lines_after);
    }
}
