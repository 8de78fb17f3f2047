/*
 * Exercises the theme dialog and the main-font command over a loaded main window. Theme tests
 * store a theme and a border setting, load the window, and then build the dialog with a callback
 * that re-themes every window. Clicking a theme label applies and stores it at once, Cancel or
 * Escape restores the opening settings, and Select keeps whatever name is stored. Font tests
 * install the theme menu items and replace the join's choose_font hook in place of a real font
 * dialog. They then run the menu command through the services' item map and check the preset it
 * passes and the family it stores.
 */
#include "services/themes/theme_dialog.h"
#include "services/themes/theme_join.h"
#include "look/theme_table.h"
#include "shell/command_ids.h"
#include "tests/support/main_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QFontDialog>
#include <QFontInfo>
#include <QTest>

namespace {

using look::ThemeColor;
using services::ThemeDialog;

// Wraps look::Rgb in a QColor via QColor::fromRgb, so theme colours can be compared with palette
// colours.
QColor rgb(look::Rgb c)
{
    return QColor::fromRgb(c);
}

// Dereferences find_theme's result directly; callers pass only names that are in the theme table.
QColor theme_color(const char* theme, ThemeColor c)
{
    return rgb(look::find_theme(theme)->color(c));
}

// A main window loaded over its settings, and the theme dialog over it.
struct ThemeDialogFixture : MainFixture {
    std::unique_ptr<ThemeDialog> dialog;

    // A null argument leaves that setting as the fixture has it. The window loads before the
    // dialog is built, so the dialog starts from the loaded theme.
    void open(const char* stored_theme, const char* stored_border)
    {
        if (stored_theme) store.save_setting("Color Theme", stored_theme);
        if (stored_border) store.save_setting("Color Theme Border", stored_border);
        window->load();
        dialog = std::make_unique<ThemeDialog>(
            ctx, [this] { windows.settheme_all(window.get()); }, window.get());
    }
    // Matches label text exactly, case included, and returns nullptr when no label carries the
    // name.
    QLabel* label(const char* theme) const
    {
        for (std::size_t i = 0; i < look::theme_count; ++i)
            if (dialog->theme_label(i)->text() == QLatin1String(theme))
                return dialog->theme_label(i);
        return nullptr;
    }
    void click(const char* theme) const { QTest::mouseClick(label(theme), Qt::LeftButton); }
    QColor main_back() const { return window->palette().color(QPalette::Window); }
    // Reads the first group box in the register panel; a bordered frame is one that is not flat.
    bool frames_bordered() const { return !window->panel()->findChild<QGroupBox*>()->isFlat(); }
};

TEST_F(ThemeDialogFixture, ClickAppliesAndStoresTheThemeAtOnce)
{
    open("Original Lite", "1");
    EXPECT_EQ(main_back(), theme_color("Original Lite", ThemeColor::back));
    click("Night Vision");
    EXPECT_EQ(store.get_setting("Color Theme", ""), "Night Vision");
    EXPECT_EQ(main_back(), theme_color("Night Vision", ThemeColor::back));
    // The dialog marks the clicked theme in the option colours, the others not.
    EXPECT_EQ(label("Night Vision")->palette().color(QPalette::Window),
              theme_color("Night Vision", ThemeColor::option_back));
    EXPECT_EQ(label("Night Vision")->palette().color(QPalette::WindowText),
              theme_color("Night Vision", ThemeColor::option_fore));
    // An unmarked label uses the new theme's value background, not the old theme's.
    EXPECT_EQ(label("Original Lite")->palette().color(QPalette::Window),
              theme_color("Night Vision", ThemeColor::value_back));
    EXPECT_EQ(dialog->palette().color(QPalette::Window),
              theme_color("Night Vision", ThemeColor::back));
}

TEST_F(ThemeDialogFixture, CancelAfterThreeClicksBringsBackTheOpeningTheme)
{
    struct Case {
        const char* how;
    };
    // Both passes share one fixture. open() rewrites both settings, so the second pass starts from
    // Copper with borders off again.
    for (const Case& k : {Case{"Cancel"}, Case{"Escape"}}) {
        SCOPED_TRACE(k.how);
        open("Copper", "0");
        click("Amethyst");
        click("Toxic");
        // Turns frames on, so that Cancel also has to undo a border change.
        QTest::mouseClick(dialog->frames_box(), Qt::LeftButton);
        click("Night Vision");
        EXPECT_EQ(store.get_setting("Color Theme", ""), "Night Vision");
        EXPECT_TRUE(frames_bordered());
        if (std::string(k.how) == "Cancel") dialog->cancel_button()->click();
        else QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        // Three clicks and a frames toggle have all been stored, yet closing without Select
        // restores both opening values.
        EXPECT_EQ(store.get_setting("Color Theme", ""), "Copper");
        EXPECT_EQ(store.get_setting("Color Theme Border", ""), "0");
        EXPECT_EQ(ctx.theme.theme_name, "Copper");
        EXPECT_EQ(main_back(), theme_color("Copper", ThemeColor::back));
        EXPECT_FALSE(frames_bordered());
    }
}

TEST_F(ThemeDialogFixture, SelectStoresTheNameOfTheMoment)
{
    struct Case {
        const char* stored;
        const char* marked;   // nullptr: no label marked
        const char* kept;
    };
    // The stored name is never rewritten to a known theme: a name that differs only in case marks
    // no label and is still stored as it was.
    const Case cases[] = {
        {"grapes", nullptr, "grapes"},   // case counts: kept, nothing marked
        {"Sunset", nullptr, "Sunset"},   // unknown: kept, nothing marked
        {"Grapes", "Grapes", "Grapes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        open(k.stored, "1");
        // Colour of an unmarked label under the loaded theme; any label with a different
        // background counts as marked.
        const QColor value_back = rgb(ctx.theme.color(ThemeColor::value_back));
        for (std::size_t i = 0; i < look::theme_count; ++i) {
            QLabel* l = dialog->theme_label(i);
            EXPECT_EQ(l->palette().color(QPalette::Window) != value_back,
                      k.marked && l->text() == QLatin1String(k.marked))
                << l->text().toStdString();
        }
        dialog->select_button()->click();
        EXPECT_EQ(store.get_setting("Color Theme", ""), k.kept);
        // Select leaves the border setting as it was stored.
        EXPECT_EQ(store.get_setting("Color Theme Border", ""), "1");
    }
}

TEST_F(ThemeDialogFixture, ShowFramesSwitchesTheRegisterPanelsFrames)
{
    open("Blues", "1");
    EXPECT_TRUE(dialog->frames_box()->isChecked());
    QTest::mouseClick(dialog->frames_box(), Qt::LeftButton);
    // Unticking stores "0" at once, before any Select.
    EXPECT_EQ(store.get_setting("Color Theme Border", ""), "0");
    EXPECT_FALSE(frames_bordered());
    dialog->select_button()->click();
    // A fresh dialog reads the stored border setting, so its box shows the change.
    dialog = std::make_unique<ThemeDialog>(
        ctx, [] {}, window.get());
    EXPECT_FALSE(dialog->frames_box()->isChecked());
}

TEST_F(MainFixture, ChangeMainFontStoresAndAppliesTheChosenFamily)
{
    window->load();
    // The returned join is kept so that each case can replace its choose_font hook.
    services::ThemeJoin* join = services::install_theme_items(ctx, windows, *window);
    struct Case {
        std::optional<QString> chosen;
        const char* stored;
    };
    // Cases run in order on one store, so each starts from the family the case before left. A
    // cancel or a blank answer keeps that family, and surrounding spaces are trimmed before
    // storing.
    const Case cases[] = {
        {QStringLiteral("DejaVu Serif"), "DejaVu Serif"},
        {std::nullopt, "DejaVu Serif"},   // cancelled: the preset stored and applied again
        {QStringLiteral("  DejaVu Sans  "), "DejaVu Sans"},
        {QStringLiteral("   "), "DejaVu Sans"},   // blank: nothing changes
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        QString preset;
        // Records the preset's family and returns the case's answer; an empty optional stands for
        // a cancelled dialog.
        join->choose_font = [&](const QFont& p) {
            preset = p.family();
            return k.chosen;
        };
        // Clears earlier messages, so messages() holds only this call's warning.
        dialogs.clear_shown();
        const QString before = QString::fromStdString(store.get_setting("Main Font", ""));
        // Runs the menu command through its registered handler; at() throws if the item was never
        // installed.
        ctx.services.dialogs_by_item.at(shell::cmd::menumainfont)();
        // The preset is the family the stored name resolves to, not the raw setting.
        EXPECT_EQ(preset, QFontInfo(QFont(before)).family());   // the family in use
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().front().startsWith(
            QStringLiteral("Please be careful with this command.\r\n")));
        EXPECT_EQ(store.get_setting("Main Font", ""), k.stored);
        EXPECT_EQ(window->font().family(), QLatin1String(k.stored));
        // The value labels keep their fixed-pitch font.
        EXPECT_NE(window->panel()->value(QStringLiteral("qa"))->font().family(),
                  QLatin1String(k.stored));
    }
}

// A stored family that is not installed stands for the one the windows use: the
// dialog shows that one, and OK on it leaves the setting as it was. A family the
// dialog names with its foundry is stored by its name alone.
TEST_F(MainFixture, ChangeMainFontPresetsTheFamilyInUseAndStoresTheFamilyAlone)
{
    store.save_setting("Main Font", "No Such Family Here");
    window->load();
    services::ThemeJoin* join = services::install_theme_items(ctx, windows, *window);
    const QString in_use = QFontInfo(window->font()).family();
    ASSERT_NE(in_use, QStringLiteral("No Such Family Here"));
    struct Case {
        std::optional<QString> chosen;   // none: the family shown is taken
        const char* stored;
    };
    const Case cases[] = {
        {std::nullopt, "No Such Family Here"},
        {QStringLiteral("DejaVu Serif [Foundry X]"), "DejaVu Serif"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        QString preset;
        join->choose_font = [&](const QFont& p) {
            preset = p.family();
            // With no case answer, the hook returns the family it was shown, as pressing OK
            // without changing anything would.
            return k.chosen.value_or(preset);
        };
        ctx.services.dialogs_by_item.at(shell::cmd::menumainfont)();
        if (!k.chosen) {
            // The preset is the resolved family in use, not the uninstalled stored name.
            EXPECT_EQ(preset, in_use);
        }
        EXPECT_EQ(store.get_setting("Main Font", ""), k.stored);
    }
}

// The font dialog opens on the font the windows show: the family in use, upright,
// at the desktop's size. Named by its family alone at 8 points it opened on the
// family's first listed style ("Oblique" for DejaVu Sans), a sample no window shows.
TEST_F(MainFixture, ChangeMainFontOpensTheDialogOnTheFontTheWindowsShow)
{
    window->load();
    services::ThemeJoin* join = services::install_theme_items(ctx, windows, *window);
    for (const char* stored : {"DejaVu Sans", "DejaVu Serif", "No Such Family Here"}) {
        SCOPED_TRACE(stored);
        store.save_setting("Main Font", stored);
        // Applies the stored font to the windows before the command reads it.
        windows.setfont_all(window.get());
        QFont preset;
        join->choose_font = [&](const QFont& p) {
            preset = p;
            return std::nullopt;
        };
        ctx.services.dialogs_by_item.at(shell::cmd::menumainfont)();
        // The dialog itself, opened on that preset, shows what a window at 100 % shows.
        QFontDialog dialog(preset);
        const QFont shown = dialog.currentFont();
        const QFontInfo in_window(window->font());
        EXPECT_EQ(shown.family(), in_window.family());
        EXPECT_FALSE(shown.italic()) << shown.styleName().toStdString();
        EXPECT_EQ(shown.style(), QFont::StyleNormal);
        EXPECT_EQ(shown.weight(), QFont::Normal);
        // The preset size must equal the application's default point size, not the window's scaled
        // size.
        EXPECT_EQ(shown.pointSizeF(), QApplication::font().pointSizeF());
    }
}

}   // namespace
