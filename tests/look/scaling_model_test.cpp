/*
 * Checks the three steps of window scaling: reading stored percentages with defaults, snapping a
 * slider value, and turning a design size and factor into scaled geometry. read_scale_factors
 * takes a settings store and gives the percentages that factor() turns into multipliers.
 * slider_percent snaps a value to 5 % steps. scale_apply takes a design, a factor, a mode and an
 * optional screen size and returns the size, font and factor it used.
 */
#include "look/scaling_model.h"

#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace look;

TEST(ScaleFactors, StoredPercentagesWithDefaultsAndRange)
{
    struct Case {
        int stored;   // 0: no settings yet
        int main, windows, dialogs, resize_dialog;
    };
    const Case cases[] = {
        {0, 125, 100, 125, 100},
        {150, 150, 150, 150, 150},
        {123, 123, 123, 123, 123},   // applied as stored; only the sliders keep to 5 % steps
        {200, 200, 200, 200, 200},
        {50, 100, 100, 100, 100},   // set outside the program: held to 100-200
        {-5, 100, 100, 100, 100},
        {1000, 200, 200, 200, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        corvantis_test::TempFolder dir;
        const platform::SettingsStore store(
            QString::fromStdString((dir.path() / "s.ini").string()));
        // A stored value of 0 writes nothing, so that row reads a store with no scale settings at
        // all.
        if (k.stored != 0)
            for (const char* name : {"Scale 1", "Scale 2", "Scale 3", "Scale X"})
                store.save_setting_long(name, k.stored);
        const ScaleFactors f = read_scale_factors(store);
        EXPECT_EQ(f.scale_main, k.main);
        EXPECT_EQ(f.scale_windows, k.windows);
        EXPECT_EQ(f.scale_dialogs, k.dialogs);
        EXPECT_EQ(f.scale_resize_dialog, k.resize_dialog);
        EXPECT_DOUBLE_EQ(f.factor(ScaleGroup::windows), k.windows / 100.0);
        // Reading from an empty store also writes the defaults back into it, so the next read
        // finds them stored.
        if (k.stored == 0) {
            EXPECT_EQ(store.get_setting_long("Scale 1", 0), 125);
            EXPECT_EQ(store.get_setting_long("Scale X", 0), 100);
        }
    }
}

TEST(ScaleFactors, SliderKeepsToFivePercentSteps)
{
    struct Case {
        int moved_to, kept;
    };
    // The kept value is the step at or below the moved one, held to 100-200: 123 and 121 give 120,
    // 119 gives 115, and 99 and 201 clamp to 100 and 200.
    const Case cases[] = {
        {123, 120}, {200, 200}, {100, 100},
        {125, 125}, {121, 120},   // an arrow step up comes back at once
        {119, 115},               // an arrow step down lands on the step below
        {99, 100},  {201, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moved_to);
        EXPECT_EQ(slider_percent(k.moved_to), k.kept);
    }
}

TEST(ScaleApply, SizeBandFontBoostAndScreenLimit)
{
    struct Case {
        const char* what;
        ScaleDesign design;
        double factor;
        ScaleMode mode;
        std::optional<ScreenSize> screen;
        ScaledGeometry expected;
    };
    // Fields are width, height, band height and font size: the width is scaled in full, and only
    // the height above the band is scaled.
    const ScaleDesign main{800, 600, 60, 8};
    const ScaleDesign tool{400, 300, 30, 9};
    // Height is (height - band) * factor + band: 125 % of main gives (600 - 60) * 1.25 + 60 = 735.
    // The main window's font factor is factor + (factor - 1) / 10, so 1.25 gives 1.275.
    const Case cases[] = {
        {"100 % is the design itself",
         main,
         1.0,
         ScaleMode::main_window,
         ScreenSize{1280, 1024},
         {800, 600, 8, 1.0}},
        {"100 % tool window",
         tool,
         1.0,
         ScaleMode::caption,
         ScreenSize{1280, 1024},
         {400, 300, 9, 1.0}},
        // The band keeps its height; the main window's font grows a tenth faster.
        {"main window 125 %",
         main,
         1.25,
         ScaleMode::main_window,
         std::nullopt,
         {1000, 735, 8 * 1.275, 1.25}},
        {"main window is never held inside the screen",
         main,
         2.0,
         ScaleMode::main_window,
         ScreenSize{1024, 768},
         {1600, 1140, 8 * 2.1, 2.0}},
        {"tool window 150 % fits",
         tool,
         1.5,
         ScaleMode::caption,
         ScreenSize{1280, 1024},
         {600, 435, 13.5, 1.5}},
        // 90 % of 500 is 450: 450 / 300 gives 1.5, in both directions.
        {"held by the screen's height",
         tool,
         2.0,
         ScaleMode::caption,
         ScreenSize{1000, 500},
         {600, 435, 13.5, 1.5}},
        // 90 % of 1000 is 900: 900 / 600 gives 1.5.
        {"held by the screen's width",
         {600, 200, 20, 8},
         2.0,
         ScaleMode::small_caption,
         ScreenSize{1000, 1000},
         {900, 290, 12, 1.5}},
        {"small caption 125 %",
         {300, 100, 20, 8},
         1.25,
         ScaleMode::small_caption,
         ScreenSize{1280, 1024},
         {375, 120, 10, 1.25}},
        // A design larger than 90 % of the screen shrinks below 100 %.
        {"larger than the screen",
         {1000, 600, 30, 8},
         1.0,
         ScaleMode::caption,
         ScreenSize{1000, 600},
         {900, 543, 7.2, 0.9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // With a screen, the factor is cut to 90 % of the screen over the unscaled design on each
        // axis. For the tool at 2.0 on 1000x500, 450 / 300 = 1.5 is the lowest and is used for
        // both width and height.
        const ScaledGeometry g = scale_apply(k.design, k.factor, k.mode, k.screen);
        EXPECT_EQ(g.width, k.expected.width);
        EXPECT_EQ(g.height, k.expected.height);
        // The font size comes from products such as 8 * 1.275, so it is compared within a
        // tolerance rather than for exact equality.
        EXPECT_NEAR(g.font_size, k.expected.font_size, 1e-9);
        EXPECT_NEAR(g.scale_applied, k.expected.scale_applied, 1e-9);
    }
}
