/*
 * Tests the main-settings loader, the switch table and the option-prompt parsers, each against a
 * settings store in a fresh temporary folder. The load helper runs load_main_settings into an
 * Options, a core::Machine and a check array. The tests then compare the stored text, the checks
 * and each switch's mirror field with what they expect. mirror_on reads the mirror fields by name
 * rather than through the table, so a wrong table entry cannot hide a wrong field.
 */
#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/command_ids.h"
#include "shell/options.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace shell;

namespace {

// One load's results: the options and the machine that hold the mirror fields, one check per
// switch_options entry in table order, and the rate the loader returns.
struct Loaded {
    Options options;
    core::Machine m;
    OptionChecks checks{};
    int rate = 0;
};

// Passes "/data/" as the starting folder; on an empty store FirstStartWritesEveryDefault finds it
// written back as "Last Path".
Loaded load(const platform::SettingsStore& store)
{
    Loaded l;
    l.rate = load_main_settings(store, QStringLiteral("/data/"), l.options, l.m, l.checks);
    return l;
}

// What each switch's mirror says, read independently of the table.
bool mirror_on(const Loaded& l, const std::string& control)
{
    // Some switches mirror into the Options and others into the machine, so both have to be read
    // here.
    const Options& o = l.options;
    if (control == shell::cmd::menuenablelogging) return o.opt_logging;
    if (control == shell::cmd::menuhaltstopssimulation) return l.m.opt_halt_stops;
    if (control == shell::cmd::menuffpowerondefaults) return l.m.opt_ff_defaults;
    if (control == shell::cmd::menurefreshmemoryeditor) return o.opt_refresh_memory;
    if (control == shell::cmd::menuascii) return o.opt_show_ascii;
    if (control == shell::cmd::menurefreshbreakpointsmanager) return o.opt_refresh_breakpoints;
    if (control == shell::cmd::menusavepositions) return o.opt_save_positions;
    if (control == shell::cmd::menuontop) return o.opt_save_on_top;
    if (control == shell::cmd::menuconfirm) return o.opt_confirmations;
    // The unofficial-instructions mirror is an integer, and only 1 counts as on.
    if (control == shell::cmd::menuunofficial) return l.m.opt_unofficial == 1;
    if (control == shell::cmd::menuinprompt) return o.opt_prompt_in;
    if (control == shell::cmd::menuinlog) return o.opt_log_io;
    if (control == shell::cmd::menutracking) return o.opt_basic_tracking;
    // A control with no branch above fails the test instead of reading as off, so a switch added
    // to the table needs a line here too.
    ADD_FAILURE() << "no mirror known for " << control;
    return false;
}

}   // namespace

// Loads from a store with no file yet and checks that each default was written. Text settings use
// the fallback "missing", so a key that was never written fails the comparison.
TEST(MainSettings, FirstStartWritesEveryDefault)
{
    QTemporaryDir dir;
    const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
    const Loaded l = load(store);
    struct Case {
        const char* setting;
        const char* stored;
    };
    // The word-valued switches are stored as "ON" or "OFF", while Save Always On Top is stored as
    // "1" or "0".
    const Case texts[] = {{"Last Path", "/data/"},         {"Enable Logging", "OFF"},
                          {"HALT Stops Simulation", "ON"}, {"FF Power On Defaults", "ON"},
                          {"Refresh Memory Editor", "ON"}, {"Refresh Breakpoints Manager", "ON"},
                          {"Save Positions", "ON"},        {"Prompt Before IN", "ON"},
                          {"Log IN And OUT", "OFF"},       {"Show Confirmations", "OFF"},
                          {"Save Always On Top", "1"},     {"Clock Frequency", "4"},
                          {"Starting Address", "0"},       {"Simulation Rate", "4"}};
    for (const Case& c : texts) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(store.get_setting(c.setting, "missing"), c.stored);
    }
    // These are stored as numbers; -5 matches no default, so a key that was never written shows up
    // as a mismatch.
    EXPECT_EQ(store.get_setting_long("Show ASCII Characters", -5), 1);
    EXPECT_EQ(store.get_setting_long("Enable Unofficial Instructions", -5), 0);
    EXPECT_EQ(store.get_setting_long("Basic Program Tracking", -5), 1);
    EXPECT_EQ(store.get_setting_long("Run To Next BASIC Statement Simulation Rate", -5), 2);
    EXPECT_EQ(store.get_setting_long("Offset Address For OBJ Files Loading", -5), 0);
    EXPECT_EQ(l.rate, 4);
    // checks is indexed in step with switch_options, so entry i is compared with both the table's
    // default and the mirror field.
    for (std::size_t i = 0; i < switch_options.size(); ++i) {
        SCOPED_TRACE(switch_options[i].control);
        EXPECT_EQ(l.checks[i], switch_options[i].default_on);
        EXPECT_EQ(mirror_on(l, switch_options[i].control), switch_options[i].default_on);
    }
}

// Each switch gets its own fresh store, so only its own change is on disk when the others are
// checked.
TEST(MainSettings, EverySwitchTurnedSavesAndReadsBack)
{
    for (std::size_t i = 0; i < switch_options.size(); ++i) {
        const SwitchOption& item = switch_options[i];
        SCOPED_TRACE(item.control);
        QTemporaryDir dir;
        const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        Loaded l = load(store);
        // The non-default value comes first, so a set_switch that stores nothing fails at once;
        // turning the switch back then shows that the default is written as well.
        for (const bool on : {!item.default_on, item.default_on}) {
            set_switch(item, on, store, l.options, l.m);
            EXPECT_EQ(mirror_on(l, item.control), on);
            // A second load from the same store shows the value reached the settings, not only the
            // mirror.
            const Loaded again = load(store);
            EXPECT_EQ(again.checks[i], on);
            EXPECT_EQ(mirror_on(again, item.control), on);
            for (std::size_t j = 0; j < switch_options.size(); ++j) {   // the others stay put
                if (j != i) {
                    EXPECT_EQ(again.checks[j], switch_options[j].default_on);
                }
            }
        }
    }
}

// Reads the raw stored forms: a word for logging, a digit text for Save Always On Top and a number
// for unofficial instructions.
TEST(MainSettings, StoredFormsOfTheSwitches)
{
    QTemporaryDir dir;
    const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
    Loaded l = load(store);
    set_switch(*find_switch(shell::cmd::menuenablelogging), true, store, l.options, l.m);
    set_switch(*find_switch(shell::cmd::menuontop), false, store, l.options, l.m);
    set_switch(*find_switch(shell::cmd::menuunofficial), true, store, l.options, l.m);
    EXPECT_EQ(store.get_setting("Enable Logging", ""), "ON");
    EXPECT_EQ(store.get_setting("Save Always On Top", ""), "0");
    EXPECT_EQ(store.get_setting_long("Enable Unofficial Instructions", -1), 1);
}

TEST(MainSettings, OddStoredValuesLeaveTheItemUnchecked)
{
    QTemporaryDir dir;
    const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
    store.save_setting("Enable Logging", "on");            // not "ON"
    store.save_setting("FF Power On Defaults", "maybe");   // only "OFF" turns the mirror off
    store.save_setting_long("Show ASCII Characters", 7);
    const Loaded l = load(store);
    // find_switch returns a pointer into switch_options, so its distance from data() is the index
    // into checks.
    auto check = [&](const char* control) {
        return l.checks[static_cast<std::size_t>(find_switch(QString::fromLatin1(control))
                                                 - switch_options.data())];
    };
    EXPECT_FALSE(check(shell::cmd::menuenablelogging));
    EXPECT_FALSE(l.options.opt_logging);
    EXPECT_FALSE(check(shell::cmd::menuffpowerondefaults));
    EXPECT_TRUE(l.m.opt_ff_defaults);
    EXPECT_FALSE(check(shell::cmd::menuascii));
    EXPECT_FALSE(l.options.opt_show_ascii);   // on for 1 only
}

// 0 and 3 are kept as stored, while 4, -1 and 1000000 all load as 2, the default written on first
// start.
TEST(MainSettings, NextBasicRateOutOfRangeFallsBackToTheDefault)
{
    struct Case {
        int stored;
        int mirror;
    };
    const Case cases[] = {{0, 0}, {3, 3}, {4, 2}, {-1, 2}, {1000000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QTemporaryDir dir;
        const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        store.save_setting_long("Run To Next BASIC Statement Simulation Rate", c.stored);
        EXPECT_EQ(load(store).options.next_basic_rate, c.mirror);
    }
}

// Both ends, 0.01 and 120, are accepted, while 0.009 and 120.5 just outside them are refused.
// Trailing text such as "MHz" is ignored, and a leading point reads as a fraction.
TEST(OptionPrompts, ClockAnswers)
{
    struct Case {
        const char* answer;
        float mhz;
    };   // 0 for refused
    const Case cases[] = {{"0.01", 0.01f}, {"120", 120.0f},  {"120.5", 0},
                          {"0.009", 0},    {"3.5MHz", 3.5f}, {".5", 0.5f},
                          {"", 0},         {"x", 0},         {"-4", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto f = clock_answer(QString::fromLatin1(c.answer));
        if (c.mhz == 0) EXPECT_FALSE(f.has_value());
        else EXPECT_EQ(f.value_or(-1), c.mhz);
    }
}

// The stored text has no leading zero and no trailing zeros; 3.1415927 is rounded to six decimals,
// giving 3.141593.
TEST(OptionPrompts, ClockIsStoredWithoutALeadingZero)
{
    struct Case {
        float mhz;
        const char* text;
    };
    const Case cases[] = {{0.01f, ".01"}, {0.5f, ".5"},    {4.0f, "4"},
                          {3.5f, "3.5"},  {120.0f, "120"}, {3.1415927f, "3.141593"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clock_setting_text(c.mhz), c.text);
    }
}

// Addresses are bare hexadecimal in either case, at most four digits. Five digits, an H suffix, a
// leading space or a non-hex letter give no value.
TEST(OptionPrompts, AddressAndIntervalAnswers)
{
    struct Case {
        const char* answer;
        int address;
    };   // -1 for "Wrong entry!"
    const Case addresses[] = {{"1", 1},      {"abcd", 0xABCD}, {"FFFF", 0xFFFF}, {"0", 0},
                              {"12345", -1}, {"10H", -1},      {" 12", -1},      {"g", -1}};
    for (const Case& c : addresses) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(address_answer(QString::fromLatin1(c.answer)).value_or(-1), c.address);
    }
    // Intervals are rounded and must fall within 1 to 2000, so 0.6 gives 1 and 1999.5 gives 2000,
    // while 0, 2001 and empty text are refused. The field named address holds the interval here.
    const Case intervals[] = {{"1", 1}, {"2000", 2000}, {"2001", -1},     {"0", -1},
                              {"", -1}, {"0.6", 1},     {"1999.5", 2000}, {"abc", -1}};
    for (const Case& c : intervals) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(refresh_interval_answer(QString::fromLatin1(c.answer)).value_or(-1), c.address);
    }
}

// Arrange Mode is read as a number, so "1.4" counts as 1; every other value in these cases gives
// 0.
TEST(OptionPrompts, ArrangeModeOtherThanOneIsOneRegisterARow)
{
    struct Case {
        const char* stored;
        int mode;
    };
    const Case cases[] = {{"0", 0}, {"1", 1}, {"1.4", 1}, {"2", 0}, {"-1", 0}, {"x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QTemporaryDir dir;
        const platform::SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        store.save_setting("Arrange Mode", c.stored);
        EXPECT_EQ(static_cast<int>(arrange_mode(store)), c.mode);
    }
}
