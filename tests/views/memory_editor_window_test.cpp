/*
 * Drives the real memory editor, ports editor and view windows with Qt test events on a ViewsRig.
 * Clicks, typing, arrows, Enter and Escape must write the right bytes and move the entry box as
 * the model functions do. The MemoryEditor helper fills memory with each address's low byte and
 * opens the window. Expected lines come from memory_grid_text on the window's own snapshot. The
 * last test checks that each window saves its Always On Top box under its form number and restores
 * it when reopened.
 */
#include "views_test_rig.h"

#include "views/memory_editor_grid_widget.h"
#include "views/memory_editor_window.h"
#include "views/ports_editor_window.h"
#include "views/ports_editor_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace views;

namespace {

// The pixel centre of a byte cell, using the widget's own geometry, so the clicks follow any
// layout. The x value is grid_left + column × cell_width + cell_width / 2, and y is taken the same
// way from the row height.
QPoint cell_centre(const ByteGridWidget& g, int row, int column)
{
    const GridGeometry& c = g.geometry_cells();
    return {c.grid_left + column * c.cell_width + c.cell_width / 2,
            row * c.row_height + c.row_height / 2};
}

// Types the text into the entry box and presses Return, which writes the byte and advances like
// Enter in the model.
void type_entry(ByteGridWidget& g, const char* text)
{
    QTest::keyClicks(g.entry_box(), QString::fromLatin1(text));
    QTest::keyClick(g.entry_box(), Qt::Key_Return);
}

struct MemoryEditor : ViewsRig {
    MemoryEditorWindow w{ctx, windows, run, shell::Form::memory_editor, nullptr};
    MemoryEditor()
    {
        // Each byte equals its address's low byte, so a written value stands out from its
        // neighbours.
        for (int a = 0; a < 0x10000; ++a) m.memory[static_cast<std::size_t>(a)] = a & 0xFF;
        w.open_window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    QStringList expected_lines(bool ascii)
    {
        // Splits the model's CR LF text into lines to compare with the widget's lines() one by
        // one.
        return shown_text(memory_grid_text(w.snapshot(), ascii)).split(QStringLiteral("\r\n"));
    }
};

}   // namespace

TEST(MemoryEditorWindow, PaintsItsSnapshotWithTheStackPointerMarker)
{
    MemoryEditor e;
    e.m.reg_sp = 0x0023;
    e.w.memorijaprint();
    EXPECT_TRUE(e.ctx.window_open[shell::Form::memory_editor]);
    EXPECT_EQ(e.w.windowTitle(), QStringLiteral("Memory Editor"));
    EXPECT_EQ(e.w.grid()->lines(), e.expected_lines(true));
    EXPECT_EQ(e.w.grid()->lines()[1].left(10), QStringLiteral("0010: 10 1"));
    EXPECT_EQ(e.w.grid()->marker(), (Cell{2, 3}));
    // Memory changed since the redraw does not show until the next one.
    e.m.memory[0x10] = 0xEE;
    QTest::qWait(30);
    EXPECT_EQ(e.w.grid()->lines()[1].left(10), QStringLiteral("0010: 10 1"));
    e.w.memorijaprint();
    EXPECT_EQ(e.w.grid()->lines()[1].left(10), QStringLiteral("0010: EE 1"));
    e.m.reg_sp = 0x0100;   // outside the view: no marker
    e.w.memorijaprint();
    EXPECT_FALSE(e.w.grid()->marker());
    // Without the character column the window narrows and the lines end in a blank.
    const int wide = e.w.width();
    // load() re-reads the options, so turning the character column off takes effect without
    // reopening.
    e.options.opt_show_ascii = false;
    e.w.load();
    EXPECT_LT(e.w.width(), wide);
    EXPECT_EQ(e.w.grid()->lines(), e.expected_lines(false));
}

TEST(MemoryEditorWindow, EntryWritesOneByteAndMovesOn)
{
    MemoryEditor e;
    ByteGridWidget& g = *e.w.grid();
    // Row 2, column 5 of the first view is address 25h.
    QTest::mouseClick(&g, Qt::LeftButton, {}, cell_centre(g, 2, 5));
    ASSERT_TRUE(g.entering());
    EXPECT_EQ(e.w.entry_address(), 0x25);
    type_entry(g, "a7");
    EXPECT_EQ(e.m.memory[0x25], 0xA7);
    EXPECT_EQ(e.m.memory[0x24], 0x24);
    EXPECT_EQ(e.w.entry_address(), 0x26);
    EXPECT_TRUE(g.entering());
    EXPECT_TRUE(g.entry_box()->text().isEmpty());
    // Column 5 on the grid starts after the 6-character address and 5 three-character cells.
    EXPECT_EQ(e.w.grid()->lines()[2].mid(6 + 5 * 3, 2), QStringLiteral("A7"));
    type_entry(g, "");   // an empty box writes 00
    EXPECT_EQ(e.m.memory[0x26], 0x00);
    // The blank entry wrote 26h and moved to 27h, so Up lands on 17h.
    QTest::keyClick(g.entry_box(), Qt::Key_Up);
    EXPECT_EQ(e.w.entry_address(), 0x17);
    type_entry(g, "1G");   // not a byte: nothing written, the box closes
    EXPECT_EQ(e.m.memory[0x17], 0x17);
    EXPECT_FALSE(g.entering());
    // The address and character columns start nothing.
    QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint(2, 5));
    // One cell width past where a 17th column would start lies inside the character column.
    QTest::mouseClick(&g, Qt::LeftButton, {},
                      cell_centre(g, 0, 16) + QPoint(g.geometry_cells().cell_width, 0));
    EXPECT_FALSE(g.entering());
}

TEST(MemoryEditorWindow, LastCellWrapsToLineZeroOfTheLastView)
{
    MemoryEditor e;
    ByteGridWidget& g = *e.w.grid();
    e.w.scroll_bar()->setValue(max_top_row);
    QTest::mouseClick(&g, Qt::LeftButton, {}, cell_centre(g, 15, 15));
    type_entry(g, "5");
    EXPECT_EQ(e.m.memory[0xFFFF], 0x05);
    EXPECT_EQ(e.m.memory[0x0004], 0x04);   // nothing written round to the start
    EXPECT_EQ(e.w.entry_address(), 0xFF00);
    EXPECT_EQ(e.w.scroll_bar()->value(), max_top_row);
    QTest::keyClick(g.entry_box(), Qt::Key_Up);   // line 0 scrolls the view up
    EXPECT_EQ(e.w.scroll_bar()->value(), max_top_row - 1);
    EXPECT_EQ(e.w.entry_address(), 0xFEF0);
}

TEST(MemoryEditorWindow, FocusSpAndWheelScroll)
{
    MemoryEditor e;
    e.m.reg_sp = 0x0118;
    QTest::mouseClick(e.w.focus_sp_label(), Qt::LeftButton);
    EXPECT_EQ(e.w.scroll_bar()->value(), 10);
    EXPECT_EQ(e.w.grid()->marker(), (Cell{7, 8}));
    // A delta of -120 scrolls three rows down, from 10 to 13, and the snapshot follows the scroll
    // bar.
    e.w.mouse_wheel(0, -120, 0, 0);
    EXPECT_EQ(e.w.scroll_bar()->value(), 13);
    EXPECT_EQ(e.w.snapshot().top_row, 13);
    // With the setting off, a real wheel event over the grid leaves the view where it was.
    e.store.save_setting_long("Mouse Wheel Enabled", 0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.w.grid(), &wheel);
    EXPECT_EQ(e.w.scroll_bar()->value(), 13);
}

TEST(MemoryEditorWindow, CloseHidesAndSavesThePlace)
{
    MemoryEditor e;
    e.options.opt_save_positions = true;
    e.w.close();
    EXPECT_FALSE(e.ctx.window_open[shell::Form::memory_editor]);
    EXPECT_FALSE(e.w.isVisible());
    EXPECT_NE(e.store.get_setting("Window2 Left", "none"), "none");
    e.w.open_window();
    EXPECT_TRUE(e.ctx.window_open[shell::Form::memory_editor]);
}

TEST(PortsEditorWindow, EntryReachesThePortAndItsInDevices)
{
    ViewsRig r;
    PortsEditorWindow w{r.ctx, r.windows, r.run, nullptr};
    std::vector<int> refreshed;
    // Records which devices the window asks to redraw after an entry.
    w.refresh_device = [&](int n) { refreshed.push_back(n); };
    r.ctx.port_devices.devices[0] = {true, true, 0xFF, 1, -1};
    r.ctx.port_devices.devices[2] = {true, true, 0xFF, 3, -1};
    r.ctx.window_open[shell::Form::devices] = true;
    r.m.io_ports[0x12] = 0x34;
    w.open_window();
    EXPECT_EQ(w.grid()->lines()[1].left(12), QStringLiteral("10h:  00 00 "));
    EXPECT_EQ(w.grid()->lines()[1].mid(6 + 2 * 3, 2), QStringLiteral("34"));
    ByteGridWidget& g = *w.grid();
    QTest::mouseClick(&g, Qt::LeftButton, {}, cell_centre(g, 15, 15));
    EXPECT_EQ(w.entry_port(), 0xFF);
    type_entry(g, "7");
    EXPECT_EQ(r.m.io_ports[0xFF], 0x07);
    EXPECT_EQ(r.ctx.port_devices.devices[0].value, 7);
    EXPECT_EQ(r.ctx.port_devices.devices[2].value, 7);
    // Both on, IN devices on port FFh get the byte, and one redraw is asked for each of them.
    EXPECT_EQ(refreshed, (std::vector<int>{1, 3}));
    EXPECT_EQ(w.entry_port(), 0x00);              // FFh wraps to 00h
    QTest::keyClick(g.entry_box(), Qt::Key_Up);   // no scrolling: stays on line 0
    EXPECT_EQ(w.entry_port(), 0x00);
    QTest::keyClick(g.entry_box(), Qt::Key_Escape);
    EXPECT_FALSE(g.entering());
    EXPECT_EQ(w.grid()->lines()[15].right(3), QStringLiteral("07 "));
}

// Each view window keeps its "Always On Top" choice under its own form number and
// takes it back when it is opened again.
TEST(ViewWindows, AlwaysOnTopBoxIsKeptPerWindow)
{
    // Each case gives the form number, a way to reach that window in a fresh Program, and a way to
    // open it.
    struct Case {
        shell::Form form;
        std::function<QWidget&(Program&)> window;
        std::function<void(Program&)> open;
    };
    const Case cases[] = {
        {shell::Form::memory_editor_2,
         [](Program& p) -> QWidget& { return p.join.memory_editor(shell::Form::memory_editor_2); },
         [](Program& p) { p.join.memory_editor(shell::Form::memory_editor_2).open_window(); }},
        {shell::Form::ports_editor, [](Program& p) -> QWidget& { return p.join.ports_editor(); },
         [](Program& p) { p.join.ports_editor().open_window(); }},
        {shell::Form::devices, [](Program& p) -> QWidget& { return p.join.devices(); },
         [](Program& p) { p.join.devices().open_window(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        Program p;
        c.open(p);
        QWidget& w = c.window(p);
        auto* box = w.findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        box->click();
        // The setting key is "On Top " followed by the form's number.
        const std::string key = "On Top " + std::to_string(static_cast<int>(c.form));
        EXPECT_EQ(p.store.get_setting(key, ""), "1");
        EXPECT_TRUE(dynamic_cast<shell::ProgramWindow&>(w).always_on_top_ticked());
        w.close();
        // Unticking the box by hand while closed proves that opening again restores it from the
        // store.
        box->setChecked(false);
        c.open(p);
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(p.store.get_setting(key, ""), "1");
        // Unticking while open saves "0", and the next open restores the box unticked.
        box->click();
        EXPECT_EQ(p.store.get_setting(key, ""), "0");
        w.close();
        c.open(p);
        EXPECT_FALSE(box->isChecked());
    }
}
