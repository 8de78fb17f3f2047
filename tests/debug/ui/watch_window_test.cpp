/*
 * Drives the watch window and its change and add dialogs through a DebugContext that supplies
 * machine memory, the settings store and scripted message boxes. Each fixture test fills a
 * WatchList with add, opens the window, and reads the rendered text through shown. Write-colour
 * tests set last_write_address and call watchvariableswriteaccess once per step. One randomised
 * test checks that the batched write_accesses path ends in the same state as stepping. Dialog
 * tests check the settings keys that hold places in twips, and that refused input keeps a dialog
 * open.
 */
#include "debug_ui_support.h"

#include "debug/watch_window.h"
#include "debug/watch_window_dialogs.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_positions.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using debug::WatchEntry;
using T = basic::BasicType;

// Each test gets a fresh context, list and window. Members are built in declaration order, so t
// and list exist before w is constructed from them.
struct WatchFixture : testing::Test {
    DebugContext t;
    debug::WatchList list;
    debug::WatchWindow w{t.ctx, t.windows, list, nullptr};
    std::string program = "/somewhere/p.hex";

    WatchFixture()
    {
        // User variables are saved to watch.dat inside the context's own folder, so tests do not
        // share a data folder.
        list.data_folder = t.path(QString()).toStdString() + "/";
        list.program_file = program;
        // The window asks through this callback each time it needs the program. Clearing program
        // later, as CommandsNeedALoadedProgram does, therefore reaches its commands.
        w.program_file = [this] { return program; };
    }
    void add(std::initializer_list<WatchEntry> entries)
    {
        // ASSERT inside a void helper only returns from add, so a refused entry fails the test but
        // the caller's code still runs.
        for (const WatchEntry& e : entries) ASSERT_TRUE(list.add_user_variable(e));
    }
    QString shown()
    {
        // refreshwatch re-reads memory before paint_now draws, so the returned text shows the
        // latest bytes.
        w.refreshwatch();
        w.paint_now();
        return w.display()->toPlainText();
    }
};

TEST_F(WatchFixture, ShowsValuesAndScrollRangeFollowsTheList)
{
    add({{"i", T::integer, 0x4000, 0}, {"l", T::long_, 0x4002, 0}});
    // The bytes are little-endian, so 00 80 at 0x4000 make the integer 0x8000, shown signed as
    // -32768. The long spans 0x4002 to 0x4005, and its top byte 0x80 gives 0x80000000, or
    // -2147483648.
    t.machine->memory[0x4000] = 0x00;
    t.machine->memory[0x4001] = 0x80;
    t.machine->memory[0x4005] = 0x80;
    w.open_window();
    EXPECT_EQ(shown(), "i (4000) = \t-32768\nl (4002) = \t-2147483648\n");
    w.toggle_hex();
    EXPECT_EQ(t.store.get_setting("Watch HEX Values", ""), "ON");
    // Hex view shows the same bit patterns unsigned and without a prefix.
    EXPECT_EQ(shown(), "i (4000) = \t8000\nl (4002) = \t80000000\n");
    EXPECT_EQ(w.scroll_bar()->pageStep(), 1);
    // 23 more entries make 25. The scroll maximum follows the entry count, and the page step grows
    // from 1 to 2.
    for (int i = 0; i < 23; ++i) add({{"v" + std::to_string(i), T::boolean, i, 0}});
    shown();
    EXPECT_EQ(w.scroll_bar()->maximum(), 25);
    EXPECT_EQ(w.scroll_bar()->pageStep(), 2);
}

TEST_F(WatchFixture, EnterAndEscapePressClose)
{
    // Each key must close the window on its own, so the loop reopens it for every key.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        w.open_window();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // The key goes to whatever widget has focus, or to the window itself when none has, as it
        // would reach the window from a user.
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&w),
            key);
        EXPECT_FALSE(w.isVisible());
        // Closing must also clear the context's open flag for this form, not just hide the widget.
        EXPECT_FALSE(t.ctx.window_open[debug::WatchWindow::form_number]);
    }
}

TEST_F(WatchFixture, EmptyListShowsNothingAndKeepsTheScrollBar)
{
    w.open_window();
    // A maximum set by hand survives an empty refresh, so an empty list leaves the scroll range
    // alone.
    w.scroll_bar()->setMaximum(5);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(w.scroll_bar()->maximum(), 5);
}

TEST_F(WatchFixture, LastThreeWritesAreColouredOnTheirOwnLines)
{
    // The unknown type above them gets no line, and must shift no colour.
    add({{"odd", basic::basic_type(7), 0x10, 0},
         {"a", T::boolean, 0x100, 0},
         {"b", T::boolean, 0x200, 0},
         {"c", T::boolean, 0x300, 0}});
    w.open_window();
    // The writes go to a, b, then a again. That makes a both the last write and the one two back,
    // and the last-write colour wins over grey.
    for (int address : {0x100, 0x200, 0x100}) {
        t.machine->last_write_address = static_cast<std::uint16_t>(address);
        w.watchvariableswriteaccess();
    }
    shown();
    EXPECT_EQ(w.line_colour(0), QColor(0, 0, 255));     // a: written last (grey overridden)
    EXPECT_EQ(w.line_colour(1), QColor(150, 0, 150));   // b: the one before
    EXPECT_EQ(w.line_colour(2), QColor(0, 0, 0));       // c: not written
    // A write to c shifts the history: c is last (blue), a is previous (purple), b is two back
    // (grey).
    t.machine->last_write_address = 0x300;
    w.watchvariableswriteaccess();
    shown();   // repainted: the colours move and nothing else keeps one
    EXPECT_EQ(w.line_colour(0), QColor(150, 0, 150));
    EXPECT_EQ(w.line_colour(1), QColor(128, 128, 128));
    EXPECT_EQ(w.line_colour(2), QColor(0, 0, 255));
    // With tracking off, every line is drawn black.
    w.toggle_track();
    shown();
    for (int line = 0; line < 3; ++line) EXPECT_EQ(w.line_colour(line), QColor(0, 0, 0)) << line;
}

// A run's writes at watched addresses, given at once, leave the colours and the
// view as every step's watchvariableswriteaccess does.
TEST_F(WatchFixture, WritesGivenAtOnceActAsEveryStepsWrite)
{
    // 40 booleans at even addresses 0x100 to 0x14E. The random addresses 0xF0 to 0x160 hit watched
    // and unwatched bytes alike.
    for (int i = 0; i < 40; ++i) add({{"v" + std::to_string(i), T::boolean, 0x100 + 2 * i, 0}});
    // twin shares v2's address 0x104.
    add({{"twin", T::boolean, 0x104, 0}});   // a second entry at an address: the first one colours
    w.open_window();
    shown();
    // A fixed seed makes any failing run repeat exactly.
    std::mt19937 rng(39);
    std::uniform_int_distribution<int> address(0xF0, 0x160), steps(1, 60);
    // Non-zero marks flag watched addresses. The final loop checks them against first_at_address
    // over all 65536 addresses.
    const std::uint8_t* watched = w.write_marks();
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::uint16_t> writes;   // a step without a write keeps the address
        for (int n = steps(rng); n > 0; --n)
            writes.push_back(static_cast<std::uint16_t>(address(rng)));
        // The state is saved so the same writes can be replayed down the batched path from an
        // identical start.
        const debug::WatchTracking before = list.tracking;
        const int view = w.scroll_bar()->value();
        for (std::uint16_t a : writes) {
            t.machine->last_write_address = a;
            w.watchvariableswriteaccess();
        }
        const debug::WatchTracking stepped = list.tracking;
        const int stepped_view = w.scroll_bar()->value();
        {
            // Blocking signals lets the view be put back without the scroll bar's signals reaching
            // the window.
            const QSignalBlocker quiet(w.scroll_bar());
            w.scroll_bar()->setValue(view);
        }
        list.tracking = before;
        // The machine as the run leaves it: its last write address is the last step's.
        std::vector<std::uint16_t> noted;
        // Only writes at watched addresses go to write_accesses. The following
        // watchvariableswriteaccess then sees last_write_address still holding the run's last
        // write.
        for (std::uint16_t a : writes)
            if (watched[a] != 0) noted.push_back(a);
        w.write_accesses(noted);
        w.watchvariableswriteaccess();   // the run's last step
        EXPECT_EQ(list.tracking.written, stepped.written);
        EXPECT_EQ(list.tracking.written_prev, stepped.written_prev);
        EXPECT_EQ(list.tracking.written_prev2, stepped.written_prev2);
        EXPECT_EQ(list.tracking.last_address, stepped.last_address);
        EXPECT_EQ(w.scroll_bar()->value(), stepped_view);
    }
    for (int a = 0; a <= 0xFFFF; ++a)
        ASSERT_EQ(watched[a] != 0, list.first_at_address(a) != 0) << a;
    // Turning tracking off clears the marks.
    w.toggle_track();   // untracked: no write needs the window
    EXPECT_EQ(w.write_marks()[0x100], 0);
}

TEST_F(WatchFixture, DeleteModeAsksFirstWhenConfirmIsOn)
{
    add({{"a", T::boolean, 1, 0}, {"b", T::boolean, 2, 0}});
    w.open_window();
    shown();
    // The height is taken while the window is open, to check the value saved on close.
    const int height = w.height();
    w.delete_variable();
    ASSERT_TRUE(w.delete_mode());
    // The scripted 'no' answers the confirmation, so b survives the first click.
    t.dialogs.script_messages({platform::Answer::no});
    w.click_line(1);
    EXPECT_EQ(list.watch_count(), 2);
    EXPECT_EQ(t.dialogs.messages().value(0), "Do you want to delete variable 'b'?");
    w.toggle_confirm();
    EXPECT_EQ(t.store.get_setting("Watch Confirm Delete", ""), "OFF");
    shown();
    w.click_line(1);
    EXPECT_EQ(list.watch_count(), 1);
    EXPECT_TRUE(w.delete_mode());   // it stays on after a delete
    // Closing ends delete mode and saves the height in twips, 15 per pixel, under Window39.
    w.close();
    EXPECT_FALSE(w.delete_mode());
    EXPECT_EQ(t.store.get_setting_long("Window39 Height", 0), height * 15);
}

TEST_F(WatchFixture, ClickOpensTheChangeDialogWhichWritesTheBytes)
{
    add({{"a", T::integer, 0x10, 0}, {"b", T::integer, 0x20, 0}});
    w.open_window();
    shown();
    // Outside delete mode, a click opens the change dialog on that line's variable and stores its
    // name as the last change.
    w.click_line(1);
    EXPECT_EQ(t.store.get_setting("Watch Variables Last Change", ""), "b");
    debug::ChangeValueDialog* d = w.change_dialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->variable_box()->currentText(), "b");
    // -1 in a two-byte integer writes 0xFFFF, as FF FF at 0x20 and 0x21.
    d->dec_box()->setText(QStringLiteral("-1"));
    EXPECT_TRUE(d->change_click());
    EXPECT_EQ(t.machine->memory[0x20], 0xFF);
    EXPECT_EQ(t.machine->memory[0x21], 0xFF);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(shown(), "a (0010) = \t0\nb (0020) = \t-1\n");
}

TEST_F(WatchFixture, ChangeDialogStaysOpenWhileItsErrorBoxIsShown)
{
    add({{"s", T::short_, 0x10, 0}});
    w.open_window();
    debug::ChangeValueDialog* d = w.change_dialog();
    w.change_variable();
    ASSERT_TRUE(d->isVisible());
    d->variable_box()->setEditText(QStringLiteral("s"));
    // 0x1FF is out of range for a short, so the change is refused.
    d->hex_box()->setText(QStringLiteral("1FF"));
    // The box takes the focus from the dialog while it is shown.
    t.dialogs.on_message = [d](const QString&) {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(d, &deactivate);
        QCoreApplication::processEvents();
    };
    EXPECT_FALSE(d->change_click());
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(t.dialogs.messages().value(0), "New variable value out of range.");
    // The refused text is kept for correction, and memory is untouched.
    EXPECT_EQ(d->hex_box()->text(), "1FF");
    EXPECT_EQ(t.machine->memory[0x10], 0);
    // Both boxes filled: emptied, nothing written.
    d->dec_box()->setText(QStringLiteral("5"));
    EXPECT_FALSE(d->change_click());
    EXPECT_TRUE(d->hex_box()->text().isEmpty());
    EXPECT_TRUE(d->dec_box()->text().isEmpty());
}

// Closing the watch window closes its change dialog too; one never shown there has
// no place to keep, and its next opening must find the place it had.
TEST_F(WatchFixture, TheChangeDialogKeepsItsPlaceAcrossTheWatchWindowsClosing)
{
    add({{"s", T::short_, 0x10, 0}});
    // Reads the saved Left and Top in twips, giving 4000 for either one not saved.
    const auto place = [this] {
        return t.ctx.settings.get_setting(
                   shell::window_key(debug::ChangeValueDialog::form_number, "Left"), "4000")
               + ","
               + t.ctx.settings.get_setting(
                   shell::window_key(debug::ChangeValueDialog::form_number, "Top"), "4000");
    };
    w.open_window();
    // Unloading before the dialog was ever shown must save no place.
    w.unload();
    EXPECT_EQ(place(), "4000,4000");
    w.open_window();
    w.change_variable();
    debug::ChangeValueDialog* d = w.change_dialog();
    ASSERT_TRUE(d->isVisible());
    // With nothing saved, the dialog opens at 4000 twips on each axis, converted to pixels.
    EXPECT_EQ(d->frameGeometry().topLeft(),
              QPoint(4000 / shell::twips_per_pixel, 4000 / shell::twips_per_pixel));
    // Moved and closed by the user, then the watch window closes: the moved place stays.
    d->move(QPoint(100, 120));
    d->reject();
    // 100,120 pixels at 15 twips per pixel give 1500,1800. The place is saved when the user closes
    // the dialog.
    EXPECT_EQ(place(), "1500,1800");
    w.unload();
    // The later unload keeps that place, since the dialog is already closed.
    EXPECT_EQ(place(), "1500,1800");
}

TEST_F(WatchFixture, SortByNameThreeTimesGivesAscendingDescendingAscending)
{
    add({{"b", T::boolean, 1, 0}, {"a", T::boolean, 2, 0}, {"c", T::boolean, 3, 0}});
    w.open_window();
    const QString up = "a (0002) = \t0\nb (0001) = \t0\nc (0003) = \t0\n";
    const QString down = "c (0003) = \t0\nb (0001) = \t0\na (0002) = \t0\n";
    // Repeating the same sort mode reverses it, and a third use goes back to ascending.
    w.sort_command(debug::WatchSort::name);
    EXPECT_EQ(shown(), up);
    w.sort_command(debug::WatchSort::name);
    EXPECT_EQ(shown(), down);
    w.sort_command(debug::WatchSort::name);
    EXPECT_EQ(shown(), up);
}

TEST_F(WatchFixture, CommandsNeedALoadedProgram)
{
    // The callback now returns an empty name, which counts as no program loaded.
    program.clear();
    w.open_window();
    w.change_variable();
    w.delete_variable();
    // Both commands refuse with a popup, and delete mode is never entered.
    EXPECT_EQ(t.dialogs.popups(), (QStringList{"No program loaded.", "No program loaded."}));
    EXPECT_FALSE(w.delete_mode());
}

TEST(WatchAddDialog, RefusalKeepsTheDialogOpenAndAddedVariableReachesWatchDat)
{
    DebugContext t;
    debug::WatchList list;
    list.data_folder = t.path(QString()).toStdString() + "/";
    list.program_file = "/x/p.hex";
    // The dialog works on the list directly, with no watch window.
    debug::AddVariableDialog d(t.ctx, list, nullptr);
    d.show();
    d.name_box()->setText(QStringLiteral("Counter"));
    // Lower-case 'integer' is not accepted as a type name; 'Integer' is.
    d.type_box()->setEditText(QStringLiteral("integer"));
    d.address_box()->setText(QStringLiteral("ff00"));
    EXPECT_FALSE(d.add_click());
    EXPECT_EQ(t.dialogs.messages().value(0), "You must specify variable type.");
    EXPECT_TRUE(d.isVisible());
    d.type_box()->setEditText(QStringLiteral("Integer"));
    EXPECT_TRUE(d.add_click());
    // The name is stored lower-cased, and hex ff00 becomes 0xFF00.
    EXPECT_EQ(list.entries().back(), (WatchEntry{"counter", T::integer, 0xFF00, 0}));
    QFile dat(t.path(QStringLiteral("watch.dat")));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly)) << dat.fileName().toStdString();
    // watch.dat holds one CRLF-ended line: file1, the program path, then for each entry its name,
    // type code (3 for Integer), decimal address 65280 and a trailing 0.
    EXPECT_EQ(dat.readAll(), "file1|/x/p.hex|counter,3,65280,0,\r\n");
}

// A place saved on a larger or a removed monitor must not open the dialog out of reach.
TEST(WatchAddDialog, OpensAtItsSavedPlaceOrOnAScreenWhenThatIsOnNone)
{
    struct Case {
        shell::TwipPoint saved;
        bool kept;
    };
    // One place is on screen at 1500 twips, or 100 pixels at 15 per pixel. The other two are far
    // off in opposite directions.
    const Case cases[] = {{{1500, 1500}, true}, {{900000, 900000}, false}, {{-900000, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.left << ',' << c.saved.top);
        DebugContext t;
        debug::WatchList list;
        shell::save_place(t.ctx.settings, debug::AddVariableDialog::form_number, c.saved);
        debug::AddVariableDialog d(t.ctx, list, nullptr);
        const QPoint at = d.frameGeometry().topLeft();
        if (c.kept) {
            // Only a reachable place is used as saved. In every case the frame's centre must lie
            // on some screen.
            EXPECT_EQ(at, QPoint(c.saved.left / shell::twips_per_pixel,
                                 c.saved.top / shell::twips_per_pixel));
        }
        EXPECT_NE(QGuiApplication::screenAt(d.frameGeometry().center()), nullptr);
    }
}

}   // namespace
