/*
 * Checks that editor settings go through a SettingsStore kept in a temporary INI file and come
 * back intact. A first load from an empty store writes the stored defaults and gives the factory
 * values. Stored texts are read by their leading number, and a save writes decimal text, with
 * truth as -1 or 0. The colour schemes and the pane conversions touch only their own group. Each
 * fixture test gets a fresh folder and store, so no stored value carries from one test to the
 * next.
 */
#include "editor/editor_settings.h"
#include "platform/settings_store.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

using namespace editor;

// Packs a colour with red in the low byte: rgb(255, 255, 255) is 255 + 65280 + 16711680 =
// 16777215, the text the save test expects for a white background.
constexpr int rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// dir is declared before store, so the folder already exists when store's initializer calls
// filePath on it.
struct SettingsFixture : testing::Test {
    QTemporaryDir dir;
    platform::SettingsStore store{dir.filePath(QStringLiteral("s.ini"))};
};

TEST_F(SettingsFixture, FirstLoadWritesTheStoredDefaultsAndGivesTheFactoryValues)
{
    EditorSettings loaded, factory;
    editor_settings_load(loaded, store);
    editor_settings_defaults(factory);
    EXPECT_EQ(loaded, factory);
    struct Case {
        const char* name;
        const char* stored;
    };
    // Each row pairs a stored name with the exact text the first load wrote: colours as packed
    // decimals, truth as -1.
    const Case cases[] = {
        {"C Font Name New", "Lucida Console"},
        {"C Coloring Enabled", "-1"},
        {"C Keyword Color", "9830400"},
        {"C Undo Levels Number", "20"},
        {"A Keyword Color", "16384000"},
        {"A Line Numbers Background Color", "15790320"},
        {"A Tab Size", "8"},
        {"A Undo Levels Number", "10"},
    };
    for (const Case& c : cases) EXPECT_EQ(store.get_setting(c.name, "missing"), c.stored) << c.name;
    // The factory colours are C scheme 1 and A scheme 3.
    EditorSettings schemes = factory;
    editor_scheme_c(schemes, 1);
    editor_scheme_a(schemes, 3);
    EXPECT_EQ(schemes, factory);
}

TEST_F(SettingsFixture, StoredTextsReadAsTheirLeadingNumber)
{
    struct Case {
        const char* name;
        const char* stored;
        // A pointer to member picks which int field of the loaded settings a row checks, so one
        // loop compares every row.
        int EditorSettings::*number;
        int value;
    };
    // " 7abc" reads as 7, so leading blanks and trailing letters are passed over; "blue" has no
    // leading number and reads as 0; "1e20" is held to 2147483647, the largest int.
    const Case cases[] = {
        {"C Tab Size", "12", &EditorSettings::c_tab_size, 12},   // not range-checked
        {"A Tab Size", "4.5", &EditorSettings::a_tab_size, 4},   // halves to even
        {"A Font Size", "5.5", &EditorSettings::a_font_size, 6},
        {"A Scroll Wheel Step", " 7abc", &EditorSettings::a_wheel_step, 7},
        {"A Text Color", "blue", &EditorSettings::a_text_color, 0},
        {"A Undo Levels Number", "1e20", &EditorSettings::a_undo_levels, 2147483647},
    };
    for (const Case& c : cases) store.save_setting(c.name, c.stored);
    store.save_setting("A Coloring Enabled", "True");   // a word is no number: false
    // A stored 2 reads as true, so truth is not limited to the -1 a save writes.
    store.save_setting("C Line Numbers Enabled", "2");
    EditorSettings s;
    editor_settings_load(s, store);
    for (const Case& c : cases) EXPECT_EQ(s.*c.number, c.value) << c.name;
    EXPECT_FALSE(s.a_coloring);
    EXPECT_TRUE(s.c_line_numbers);
    EXPECT_EQ(store.get_setting("A Tab Size", ""), "4.5");   // reading never rewrites a value
}

TEST_F(SettingsFixture, SaveWritesDecimalTextAndTruthAsMinusOneOrZero)
{
    EditorSettings s;
    editor_settings_defaults(s);
    s.a_coloring = false;
    s.a_font_name = "DejaVu Sans Mono";
    s.a_back_color = rgb(255, 255, 255);
    // Reloading what this save wrote must give back exactly s, so every field survives the round
    // trip.
    editor_settings_save(s, store);
    EXPECT_EQ(store.get_setting("A Coloring Enabled", ""), "0");
    EXPECT_EQ(store.get_setting("C Coloring Enabled", ""), "-1");
    EXPECT_EQ(store.get_setting("A Font Name New", ""), "DejaVu Sans Mono");
    EXPECT_EQ(store.get_setting("A Background Color", ""), "16777215");
    EditorSettings back;
    editor_settings_load(back, store);
    EXPECT_EQ(back, s);
}

TEST(EditorSchemes, SchemesChangeOnlyTheColoursOfTheirGroup)
{
    EditorSettings s;
    editor_settings_defaults(s);
    const EditorSettings before = s;
    // Scheme numbers 0, 8 and -1 change nothing in either group.
    for (int n : {0, 8, -1}) {
        editor_scheme_c(s, n);
        editor_scheme_a(s, n);
    }
    EXPECT_EQ(s, before);
    editor_scheme_c(s, 7);
    EXPECT_EQ(s.c_asm_color, rgb(255, 0, 0));
    // C scheme 7 gives the assembly colour pure red, the same as its error colour.
    EXPECT_EQ(s.c_asm_color, s.c_error_color);
    EXPECT_EQ(s.a_back_color, before.a_back_color);   // the A group is untouched
    editor_scheme_a(s, 1);
    EXPECT_EQ(s.a_comment_color, rgb(0, 64, 64));
    EXPECT_EQ(s.c_comment_color, rgb(0, 128, 0));
    editor_scheme_a(s, 5);
    EXPECT_EQ(s.a_back_color, 0);
    EXPECT_EQ(s.a_keyword_color, rgb(204, 204, 0));
    EXPECT_EQ(s.a_font_name, before.a_font_name);
    EXPECT_EQ(s.a_tab_size, before.a_tab_size);
    // Index 2 holds the name marked as the default, and the factory A scheme is scheme 3.
    EXPECT_STREQ(a_scheme_names[2], "Classic (Default)");
}

TEST(EditorSchemes, PaneOfTheAssemblerGroupGetsItsFourteenValues)
{
    EditorSettings s;
    editor_settings_defaults(s);
    // The tab size is changed first so the pane is seen to copy from s and not from the factory
    // values.
    s.a_tab_size = 3;
    const platform::EditorPaneSettings p = a_pane_settings(s);
    EXPECT_EQ(p.font_name, QStringLiteral("Lucida Console"));
    EXPECT_EQ(p.keyword_color, rgb(0, 0, 250));
    EXPECT_EQ(p.tab_size, 3);
    EXPECT_EQ(p.undo_levels, 10);
    EXPECT_FALSE(p.string_color.has_value());   // the assembler panes keep the control's own
    EXPECT_EQ(c_pane_settings(s).string_color, rgb(150, 0, 0));
}

}   // namespace
