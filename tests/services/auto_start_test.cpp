/*
 * Checks the auto start service through a fake window set that records each request as a string,
 * so a test can compare the whole start-up sequence at once. auto_start_windows reads the options
 * from the settings store into an AutoStartOptions, then asks for the main window, the program
 * reload and each enabled tool window. At exit, remember_open_windows writes the open windows and
 * the program file back, using options that load_auto_start_settings read. Each test starts from
 * its own TempSettings store.
 */
#include "services/autostart/auto_start.h"

#include "shell/command_ids.h"
#include "temp_settings.h"

#include <gmock/gmock.h>

using namespace services;

namespace {
// Records what auto start asks for, in order.
struct FakeWindows : AutoStartWindows {
    // Requests in arrival order. Tool windows are recorded by the command id they receive, and
    // each yield is recorded as a single dot, so an expected list shows where control is handed
    // back.
    std::vector<std::string> calls;
    void show_main() override { calls.push_back("main"); }
    void show_tool(std::string_view item) override { calls.emplace_back(item); }
    void reload_program() override { calls.push_back("program"); }
    void yield() override { calls.push_back("."); }
};
}   // namespace

TEST(AutoStart, FirstStartCreatesTheThirteenSettingsAndOpensNothing)
{
    TempSettings s;
    AutoStartOptions o;
    FakeWindows w;
    // With an empty store, the expected list has one yield after the main window and one after
    // every step, taken or not. That makes these 13 calls the 22 of the next test with the nine
    // tool windows removed.
    auto_start_windows(s.store, o, w);
    // The hex option is on, but "Auto Start Hex File" is empty: the reload finds nothing.
    EXPECT_THAT(w.calls, testing::ElementsAre("main", ".", ".", ".", "program", ".", ".", ".", ".",
                                              ".", ".", ".", "."));
    // Missing settings are created with their defaults: the nine window options off, and the hex,
    // bas, asm and remember options on.
    const std::pair<const char*, const char*> created[] = {
        {"Auto Start Program", "0"},   {"Auto Start Devices", "0"},   {"Auto Start Ports", "0"},
        {"Auto Start Program 2", "0"}, {"Auto Start Program 3", "0"}, {"Auto Start Assembler", "0"},
        {"Auto Start Compiler", "0"},  {"Auto Start Inter", "0"},     {"Auto Start Watch", "0"},
        {"Auto Start Hex", "1"},       {"Auto Start Bas", "1"},       {"Auto Start Asm", "1"},
        {"Auto Start Remember", "1"}};
    for (const auto& [name, value] : created)
        EXPECT_EQ(s.store.get_setting(name, "missing"), value) << name;
}

TEST(AutoStart, WindowsOpenInTheirStartUpOrderAfterTheMainWindow)
{
    TempSettings s;
    // With every option in auto_start_options on, compiler and assembler come before the program
    // reload, and the other seven windows come after it.
    for (const AutoStartOption& a : auto_start_options) s.store.save_setting(a.setting, "1");
    AutoStartOptions o;
    FakeWindows w;
    auto_start_windows(s.store, o, w);
    EXPECT_THAT(w.calls, testing::ElementsAre(
                             "main", ".", shell::cmd::menucompiler, ".", shell::cmd::menuassembler,
                             ".", "program", ".", shell::cmd::menueditor, ".",
                             shell::cmd::menueditor2, ".", shell::cmd::menueditor3, ".",
                             shell::cmd::menuperipheral, ".", shell::cmd::menuio, ".",
                             shell::cmd::menuinteractive, ".", shell::cmd::menuwatch, "."));
}

TEST(AutoStart, AnOptionActsOnlyWhenItReadsExactlyOne)
{
    struct Case {
        const char* text;
        int value;
        bool opens;
    };
    // Each text is read as a number and rounded: "1.4" gives 1, "1.5" gives 2 and "0.5" gives 0.
    // Unreadable or empty text gives 0, and a leading space is accepted. Only a result of exactly
    // 1 opens the window, so "2" and "-1" stay closed.
    const Case cases[] = {{"1", 1, true},    {"0", 0, false},   {"2", 2, false},   {"1.4", 1, true},
                          {"1.5", 2, false}, {"0.5", 0, false}, {"abc", 0, false}, {"", 0, false},
                          {" 1", 1, true},   {"-1", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempSettings s;
        s.store.save_setting("Auto Start Watch", c.text);
        // Hex is saved as off so that each case depends on the watch option alone.
        s.store.save_setting("Auto Start Hex", "0");
        AutoStartOptions o;
        FakeWindows w;
        auto_start_windows(s.store, o, w);
        // auto_start_windows loads the options into o as it runs, so the rounded value can be read
        // back here.
        EXPECT_EQ(o[AutoStart::watch], c.value);
        EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), shell::cmd::menuwatch),
                  c.opens ? 1 : 0);
    }
}

TEST(AutoStart, ExitRemembersTheOpenWindowsAndTheProgram)
{
    TempSettings s;
    AutoStartOptions o = load_auto_start_settings(s.store);
    shell::WindowOpen open;
    // memory_editor_2 is stored as "Auto Start Program 2" and the watch form as "Auto Start
    // Watch". Every other window option is written as 0.
    open[shell::Form::memory_editor_2] = open[shell::Form::watch] = true;
    open[shell::Form::breakpoints] = true;   // not an auto-start window
    remember_open_windows(s.store, o, open, "/work/prog.hex");
    const std::pair<const char*, const char*> stored[] = {
        {"Auto Start Program", "0"},   {"Auto Start Program 2", "1"},
        {"Auto Start Program 3", "0"}, {"Auto Start Devices", "0"},
        {"Auto Start Ports", "0"},     {"Auto Start Assembler", "0"},
        {"Auto Start Compiler", "0"},  {"Auto Start Inter", "0"},
        {"Auto Start Watch", "1"},     {"Auto Start Hex File", "/work/prog.hex"}};
    for (const auto& [name, value] : stored)
        EXPECT_EQ(s.store.get_setting(name, "missing"), value) << name;

    // The next start opens exactly those two.
    FakeWindows w;
    s.store.save_setting("Auto Start Hex", "0");
    auto_start_windows(s.store, o, w);
    std::vector<std::string> tools;
    // rfind from position 0 is a prefix test. It keeps only the tool window commands and drops
    // main, program and the yields.
    for (const std::string& c : w.calls)
        if (c.rfind("menu", 0) == 0) tools.push_back(c);
    EXPECT_THAT(tools, testing::ElementsAre(shell::cmd::menueditor2, shell::cmd::menuwatch));
}

TEST(AutoStart, ExitWithoutAProgramEmptiesTheLastProgramFile)
{
    TempSettings s;
    s.store.save_setting("Auto Start Hex File", "/gone.obj");
    AutoStartOptions o = load_auto_start_settings(s.store);
    // An empty program path is stored as it is, replacing the earlier file instead of keeping it.
    remember_open_windows(s.store, o, {}, "");
    EXPECT_EQ(s.store.get_setting("Auto Start Hex File", "x"), "");
}

TEST(AutoStart, ExitWithRememberOffChangesNothing)
{
    TempSettings s;
    s.store.save_setting("Auto Start Remember", "0");
    s.store.save_setting("Auto Start Watch", "1");
    s.store.save_setting("Auto Start Hex File", "/kept.obj");
    AutoStartOptions o = load_auto_start_settings(s.store);
    // With remember read as 0 the call writes nothing: neither the window options nor the new
    // program path.
    remember_open_windows(s.store, o, {}, "/other.obj");
    EXPECT_EQ(s.store.get_setting("Auto Start Watch", "x"), "1");
    EXPECT_EQ(s.store.get_setting("Auto Start Hex File", "x"), "/kept.obj");
}

TEST(AutoStart, ExitWritesTheOptionsInMemoryNotAHandEditedSetting)
{
    TempSettings s;
    // The hand-written "1.0" reads as 1, and the exit writes the number held in memory, so the
    // text comes back as "1".
    s.store.save_setting("Auto Start Bas", "1.0");
    AutoStartOptions o = load_auto_start_settings(s.store);
    o[AutoStart::asm_source] = 0;   // the dialog turned it off
    remember_open_windows(s.store, o, {}, "");
    EXPECT_EQ(s.store.get_setting("Auto Start Bas", "x"), "1");
    EXPECT_EQ(s.store.get_setting("Auto Start Asm", "x"), "0");
}
