/*
 * Checks the built-in theme table against a reference table kept in a Markdown file under the
 * shared folder, and checks how load_color_theme turns stored settings into a theme and a border
 * flag. reference_theme_table walks the folder, finds the header row, and parses each row below it
 * with cells; the first test then compares those rows with themes in order. Each load_color_theme
 * case uses its own StoreFixture, so no stored value carries over from one case to the next.
 */
#include "look/theme_state.h"
#include "look/theme_table.h"

#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace look;
namespace fs = std::filesystem;

namespace {

// One parsed reference row: the theme name without its quotes, and its colours in column order.
struct ReferenceRow {
    std::string name;
    std::array<Rgb, theme_color_count> colors{};
};

const std::string reference_header =
    "| Theme | 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 11 | 12 | 13 | 14 | 15 | 16 |";

// Splits a Markdown row at its bars and trims spaces from each cell. The text before the first bar
// is dropped, and no cell is added after the last bar, so "| \"A\" | ff |" gives {"\"A\"", "ff"}.
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');   // before the first bar
    while (std::getline(in, cell, '|')) {
        const auto b = cell.find_first_not_of(' ');
        const auto e = cell.find_last_not_of(' ');
        // A cell of only spaces becomes empty; e is used only when b found a non-space.
        out.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
    }
    return out;
}

// The reference theme table: the rows under its header row in the first Markdown
// file below `folder` that holds it; none when no file does.
std::optional<std::vector<ReferenceRow>> reference_theme_table(const fs::path& folder)
{
    std::error_code ec;
    // Any error while opening or walking the folder ends the walk without throwing, so the result
    // is nullopt.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".md") continue;
        std::ifstream file(it->path());
        std::string line;
        // Skips to the exact header line; if the file ends first, the stream fails and the next
        // file is tried.
        while (std::getline(file, line) && line != reference_header) {}
        if (!file) continue;
        std::getline(file, line);   // the |---| line
        std::vector<ReferenceRow> rows;
        // The table ends at the first line that does not start with a quoted name.
        while (std::getline(file, line) && line.starts_with("| \"")) {
            const std::vector<std::string> c = cells(line);
            ReferenceRow r;
            // Drops the first and last characters of the name cell, which are taken to be its
            // quotes.
            r.name = c.at(0).substr(1, c.at(0).size() - 2);
            for (std::size_t i = 0; i < theme_color_count; ++i)
                r.colors[i] = static_cast<Rgb>(std::stoul(c.at(i + 1), nullptr, 16));
            rows.push_back(r);
        }
        // The first file that holds the header wins, even when no rows follow it.
        return rows;
    }
    return std::nullopt;
}

struct StoreFixture {
    corvantis_test::TempFolder dir;
    // The settings file sits in the fixture's own temporary folder.
    platform::SettingsStore store{QString::fromStdString((dir.path() / "settings.ini").string())};
};

}   // namespace

TEST(ThemeTable, MatchesTheReferenceThemeTable)
{
    const fs::path shared = CORVANTIS_SHARED;
    const auto reference = reference_theme_table(shared);
    ASSERT_TRUE(reference) << "no *.md file below " << shared
                           << " holds the reference theme table (header row " << reference_header
                           << ")";
    // Rows are matched by position, so the order must match as well as the count.
    ASSERT_EQ(reference->size(), themes.size());
    int renamed = 0;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const ReferenceRow& r = (*reference)[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(themes[i].colors, r.colors);
        if (themes[i].name != r.name) {
            ++renamed;
            // A renamed row's reference name must not find any theme.
            EXPECT_EQ(find_theme(r.name), nullptr);   // no other row took the name
        }
    }
    // Three themes carry names of our own in the same places; their colours stay.
    EXPECT_EQ(renamed, 3);
}

TEST(LoadColorTheme, StoredNameGivesItsThemeOrTheDefaultColours)
{
    struct Case {
        const char* stored;       // nullptr: no setting yet
        const char* theme_name;   // as loaded
        const char* colours_of;
        bool marked;   // the dialog marks it as current
    };
    const Case cases[] = {
        {nullptr, "Original Lite", "Original Lite", true},
        {"Night Vision", "Night Vision", "Night Vision", true},
        {"Original Dark", "Original Dark", "Original Dark", true},
        {"Player Old", "Player Old", "Player Old", true},
        // Case and blanks count; an unknown name is kept with the default colours.
        {"night vision", "night vision", "Original Lite", false},
        {"Night Vision ", "Night Vision ", "Original Lite", false},
        {"Sunset", "Sunset", "Original Lite", false},
        // Empty: the default colours, not black on black.
        {"", "", "Original Lite", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored ? k.stored : "(none)");
        StoreFixture f;
        // With nullptr nothing is saved, so load_color_theme sees no setting at all.
        if (k.stored) f.store.save_setting("Color Theme", k.stored);
        const ThemeState s = load_color_theme(f.store);
        EXPECT_EQ(s.theme_name, k.theme_name);
        EXPECT_EQ(s.theme->name, k.colours_of);
        EXPECT_EQ(s.known(), k.marked);
        if (!k.stored) {
            // The "?" fallback shows whether loading wrote the default back to the store.
            EXPECT_EQ(f.store.get_setting("Color Theme", "?"), "Original Lite");
        }
    }
}

TEST(LoadColorTheme, BorderIsNoneOnlyForZero)
{
    struct Case {
        const char* stored;
        bool border;
    };
    const Case cases[] = {
        {nullptr, true},
        {"1", true},
        {"0", false},
        // Any other number counts as a border; a text without a number as none.
        {"2", true},
        {"-1", true},
        {"1e3", true},
        {"0.6", true},
        {"0.4", false},
        {" 0", false},
        {"", false},
        {"yes", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored ? k.stored : "(none)");
        StoreFixture f;
        if (k.stored) f.store.save_setting("Color Theme Border", k.stored);
        // Each case starts from a fresh store, so only this case's value is read.
        EXPECT_EQ(load_color_theme(f.store).theme_border, k.border);
        if (!k.stored) {
            EXPECT_EQ(f.store.get_setting("Color Theme Border", "?"), "1");
        }
    }
}

namespace {

TEST(ContrastRatio, RunsFromOneForEqualColoursToTwentyOneForBlackOnWhite)
{
    struct Case {
        look::Rgb a, b;
        double ratio;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0}, {0x252525, 0x252525, 1.0},
        {0x000000, 0x252525, 1.37},   // the desktop's text on "Halloween"'s window
        {0x767676, 0xFFFFFF, 4.54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // The 0.01 tolerance covers expected ratios given to two decimals.
        EXPECT_NEAR(look::contrast_ratio(c.a, c.b), c.ratio, 0.01);
    }
}

}   // namespace
