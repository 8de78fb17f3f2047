/*
 * Tests the logic of the shortcut panel dialog without a window, through a fixture that measures
 * six pixels a character in a preview of chosen width. Each test stores settings first, opens the
 * dialog so it reads them, then drives it with line counts, add and delete modes, list and preview
 * clicks and scrolling, and checks its status text, mode, row widths and stored settings. Line
 * counts are written at once, while emptied lines turn the panel off only when the dialog closes
 * or updates the main window.
 */
#include "services/shortcuts/shortcut_config.h"

#include "temp_settings.h"

#include <gmock/gmock.h>

using namespace services;

namespace {
// Six pixels a character; the preview 441 pixels wide, the dialog's design width.
struct Dialog : TempSettings {
    // Built in open rather than in the fixture so a test can store settings before the dialog
    // reads them.
    std::unique_ptr<ShortcutConfig> config;

    Dialog& open(int preview_width = 441)
    {
        config = std::make_unique<ShortcutConfig>(
            store,
            PanelMetrics{1, [](const std::string& c) { return static_cast<int>(c.size()) * 6; }},
            preview_width);
        return *this;
    }
    ShortcutConfig* operator->() { return config.get(); }
    int stored(int line, int slot) const
    {
        // The line here counts from 1, as in the dialog; -1 means the setting is absent.
        return store.get_setting_long(slot_setting_name(line - 1, slot), -1);
    }
};
}   // namespace

TEST(ShortcutConfig, LineCountCommandsSaveAtOnceAndSayWhatTheyDid)
{
    Dialog d;
    d.open();
    const std::pair<int, const char*> cases[] = {
        {3, "Shortcuts panel with 3 lines selected..."},
        {1, "Shortcuts panel with 1 line selected..."},
        {2, "Shortcuts panel with 2 lines selected..."},
        {0, "Shortcuts panel turned off..."},
    };
    for (const auto& [lines, status] : cases) {
        d->set_lines(lines);
        EXPECT_EQ(d->status(), status);
        EXPECT_EQ(d.store.get_setting_long("Shortcut Frame Lines", -1), lines);
        // The preview shows only while at least one line is chosen.
        EXPECT_EQ(d->preview().visible, lines != 0);
    }
}

TEST(ShortcutConfig, AddCheckRefusesAHiddenLineOrALongOneAndOtherwisePrompts)
{
    Dialog d;
    d.open();
    d->set_lines(1);
    d->add_check(2);
    EXPECT_EQ(d->status(), "Shortcuts panel line not available...");
    EXPECT_EQ(d->config_mode(), ConfigMode::none);
    d->add_check(1);
    EXPECT_EQ(
        d->status(),
        "Select menu item shortcut from the list for line 1! Or click here to cancel action...");
    EXPECT_EQ(d->config_mode(), ConfigMode::add_line1);
    // Resetting the status also leaves the add mode.
    d->status_reset();
    EXPECT_EQ(d->config_mode(), ConfigMode::none);
    EXPECT_EQ(d->status(), "");
}

TEST(ShortcutConfig, RowClicksFillTheLineUntilItIsTooLong)
{
    Dialog d;
    d.open(190);
    d->set_lines(1);
    d->add_check(1);
    // "Clear Memory" is 12 characters: 93 pixels a button, sharing one with the next.
    d->row_click(0);
    EXPECT_EQ(d->row_widths()[0], 0);   // one button: never measured
    EXPECT_EQ(d->config_mode(), ConfigMode::add_line1);
    d->row_click(0);
    // 0.95 × 190 is 180.5, and 186 is past it, so adding stops; the button that made the line too
    // long is still stored.
    EXPECT_EQ(d->row_widths()[0], 1 + 92 + 93);   // 186 / 190 is past 95 %
    EXPECT_EQ(d->config_mode(), ConfigMode::none);
    EXPECT_EQ(d->status(), "Shortcuts panel line 1 too long...");
    // Outside add mode a list click stores nothing, so slot 2 stays 0.
    d->row_click(0);   // no longer adding
    EXPECT_EQ(d.stored(1, 0), 1);
    EXPECT_EQ(d.stored(1, 1), 1);
    EXPECT_EQ(d.stored(1, 2), 0);
}

TEST(ShortcutConfig, ExactlyNinetyFivePercentStillPasses)
{
    for (const auto& [width, mode] :
         {std::pair{196, ConfigMode::add_line1}, std::pair{195, ConfigMode::none}}) {
        Dialog d;
        d.store.save_setting_long("Shortcut Frame Lines", 1);
        d.store.save_setting_long("Shortcut Frame Line1 0", 1);
        d.store.save_setting_long("Shortcut Frame Line1 1", 1);
        // The line measures 186: 186 / 196 is just below 0.95 and 186 / 195 above.
        d.open(width);
        d->add_check(1);
        EXPECT_EQ(d->config_mode(), mode) << width;
    }
    Dialog d;
    d.store.save_setting_long("Shortcut Frame Lines", 1);
    d.store.save_setting_long("Shortcut Frame Line1 0", 9);    // "Slow": 45 pixels
    d.store.save_setting_long("Shortcut Frame Line1 1", 13);   // "Ultimate": 69
    // A line at exactly 95 % still passes, so the limit itself is allowed.
    d.open(120);                                               // 45 + 69 = 114, exactly 95 % of 120
    EXPECT_EQ(d->row_widths()[0], 114);
    d->add_check(1);
    EXPECT_EQ(d->config_mode(), ConfigMode::add_line1);
}

TEST(ShortcutConfig, AFullLineKeepsThePromptAndChangesNothing)
{
    Dialog d;
    for (int i = 0; i < 9; ++i) d.store.save_setting_long(slot_setting_name(0, i), 10);
    d.store.save_setting_long("Shortcut Frame Lines", 1);
    // The width is large enough that length never refuses; only the nine full slots stop the
    // click.
    d.open(100000);
    d->add_check(1);
    const std::string prompt = d->status();
    d->row_click(3);
    EXPECT_EQ(d->status(), prompt);
    EXPECT_EQ(d->config_mode(), ConfigMode::add_line1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d.stored(1, i), 10);
}

TEST(ShortcutConfig, RowClickTakesTheEntryUnderTheScrolledList)
{
    Dialog d;
    d.open();
    d->set_lines(2);
    d->set_scroll(50);
    d->add_check(2);
    // The clicked row counts from the scroll value: 50 + 2 gives entry 52.
    d->row_click(2);    // entry 52: "Help - External Modules Manual"
    // 50 + 10 is past the 55 entries, so the click stores nothing.
    d->row_click(10);   // below the last entry: nothing
    EXPECT_EQ(d.stored(2, 0), 52);
    EXPECT_EQ(d.stored(2, 1), 0);
    EXPECT_EQ(d->preview().buttons[1][0].caption, "External Modules Manual");
}

TEST(ShortcutConfig, DeletingKeepsTheModeAndCloses)
{
    Dialog d;
    d.store.save_setting_long("Shortcut Frame Lines", 2);
    for (int i = 0; i < 3; ++i) d.store.save_setting_long(slot_setting_name(0, i), i + 1);
    d.open();
    // Outside delete mode a preview click leaves the slots alone.
    d->preview_click(1, 0);   // not deleting yet
    EXPECT_EQ(d.stored(1, 0), 1);
    d->delete_mode();
    EXPECT_EQ(d->status(),
              "Select shortcut from the panel to delete! Or click here to cancel action...");
    d->preview_click(1, 0);
    EXPECT_EQ(d.stored(1, 0), 2);   // the buttons behind move up
    EXPECT_EQ(d.stored(1, 1), 3);
    EXPECT_EQ(d->config_mode(), ConfigMode::deleting);
    d->preview_click(1, 0);
    d->preview_click(1, 0);
    EXPECT_EQ(d.stored(1, 0), 0);
    // Both lines are empty now, yet the stored count stays 2 while the dialog is open.
    EXPECT_EQ(d.store.get_setting_long("Shortcut Frame Lines", -1), 2);
    d->close();   // both lines empty: the panel goes off
    EXPECT_EQ(d.store.get_setting_long("Shortcut Frame Lines", -1), 0);
    EXPECT_EQ(d->config_mode(), ConfigMode::none);
}

TEST(ShortcutConfig, DeleteAllKeepsTheLineCountUntilTheDialogCloses)
{
    Dialog d;
    d.store.save_setting_long("Shortcut Frame Lines", 2);
    d.store.save_setting_long("Shortcut Frame Line2 0", 4);
    d.open();
    d->delete_all();
    EXPECT_EQ(d.stored(2, 0), 0);
    EXPECT_EQ(d.store.get_setting_long("Shortcut Frame Lines", -1), 2);
    d->close();
    // Closing with every line empty turns the panel off.
    EXPECT_EQ(d.store.get_setting_long("Shortcut Frame Lines", -1), 0);
}

TEST(ShortcutConfig, UpdateMainWindowDropsEmptyLines)
{
    Dialog d;
    d.store.save_setting_long("Shortcut Frame Lines", 3);
    d.store.save_setting_long("Shortcut Frame Line3 0", 8);
    d.open();
    d->update_main();
    EXPECT_EQ(d.store.get_setting_long("Shortcut Frame Lines", -1), 1);
    EXPECT_EQ(d.stored(1, 0), 8);
    EXPECT_EQ(d.stored(3, 0), 0);
}

TEST(ShortcutConfig, LineCountNeverTouchesTheSlots)
{
    Dialog d;
    d.store.save_setting_long("Shortcut Frame Lines", 3);
    d.store.save_setting_long("Shortcut Frame Line3 0", 8);
    d.open();
    d->set_lines(1);
    d->set_lines(3);
    // Lowering and raising the count leaves the hidden line's buttons in place.
    EXPECT_EQ(d.stored(3, 0), 8);
    EXPECT_TRUE(d->preview().buttons[2][0].visible);
}

TEST(ShortcutConfig, ListScrollsOverTheEntriesTwoAWheelNotch)
{
    Dialog d;
    d.open();
    // Row r shows entry scroll value + r, twelve rows at once, starting at 1.
    EXPECT_EQ(d->scroll_max(), 55);
    EXPECT_EQ(d->visible_rows()[0], "File - Clear Memory");
    EXPECT_EQ(d->visible_rows()[11], "Rate - Extremely Fast");
    // Each notch of 120 moves two entries, downward for negative rotation, and the value stops at
    // 1.
    const std::pair<int, int> wheel[] = {{-120, 3}, {-120, 5}, {120, 3}, {120, 1}, {120, 1}};
    for (const auto& [rotation, value] : wheel) {
        d->wheel(rotation);
        EXPECT_EQ(d->scroll_value(), value) << rotation;
    }
    d->set_scroll(55);
    EXPECT_EQ(d->visible_rows()[0], "Help - About Z80 Corvantis");
    // At 55 only the last entry remains and the eleven rows below it are blank.
    for (int r = 1; r < 12; ++r) EXPECT_EQ(d->visible_rows()[r], "") << r;
    d->wheel(-1);
    // At the top value a rotation of -1 leaves it at 55.
    EXPECT_EQ(d->scroll_value(), 55);
}
