/*
 * Tests the breakpoints manager through a fixture that replaces its program file, program size,
 * run state and command runner with members the tests set between calls. Fixture programs and
 * listings are copied into the context's private folder, or listings are written there, before
 * open_window reads them. The tests then check the window's rows, the breakpoint slots it edits,
 * its notices, the commands its keys send and how it follows the program counter during a run.
 */
#include "debug_ui_support.h"

#include "debug/breakpoints_window.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using debug::empty_slot;

struct BreakpointsFixture : testing::Test {
    DebugContext t;
    // Declared before w because members are initialised in declaration order, and w is built from
    // t and bp; the tests read bp directly to see what the window stored.
    std::array<int, 10> bp{};
    debug::BreakpointsWindow w{t.ctx, t.windows, bp, nullptr};
    QString program;
    int size = 12;
    bool running = false;
    QStringList commands;

    BreakpointsFixture()
    {
        // bp{} leaves zeros, so every slot is set to empty_slot before the window first reads the
        // array.
        bp.fill(empty_slot);
        // Each callback captures this, so a test can change program, size or running at any time
        // and the window sees the new value at its next call.
        w.program_file = [this] { return program.toStdString(); };
        w.program_size = [this] { return size; };
        w.run_active = [this] { return running; };
        // Commands are only recorded, never run, so KeysRunTheMainWindowsCommands can compare the
        // exact sequence.
        w.run_command = [this](const QString& c) { commands << c; };
        w.resize(900, w.height());
    }
    // A copy of a fixture file in the private folder.
    QString copy(const QString& from, const QString& to)
    {
        const QString source = QStringLiteral(CORVANTIS_FIXTURES "/") + from;
        // A missing fixture is reported, but the copy still goes ahead, so the test's later checks
        // also fail.
        EXPECT_TRUE(QFile::exists(source)) << "fixture missing: " << source.toStdString();
        // Makes the destination's parent folder first, for example prog for prog/count.obj,
        // because QFile::copy does not create folders.
        QDir().mkpath(QFileInfo(t.path(to)).path());
        QFile::copy(source, t.path(to));
        return t.path(to);
    }
    // The image's bytes from address 0, as a load puts them.
    void load_into_memory(const QString& image)
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << image.toStdString();
        const QByteArray obj = f.readAll();
        // The raw image is copied from address 0, so memory holds what a load would place there
        // and a listing made from memory has real instructions.
        std::copy(obj.begin(), obj.end(), t.machine->memory.begin());
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(t.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        f.write(bytes);
    }
};

TEST_F(BreakpointsFixture, ClickingAnInstructionRowSetsAndRemovesItsBreakpoint)
{
    program = copy(QStringLiteral("asm/count.obj"), QStringLiteral("prog/count.obj"));
    copy(QStringLiteral("asm/count.lst"), QStringLiteral("prog/count.lst"));
    w.open_window();
    EXPECT_TRUE(t.dialogs.messages().isEmpty());
    EXPECT_EQ(w.listing_location(), t.path(QStringLiteral("prog/count.lst")));
    EXPECT_TRUE(w.row_text(6).startsWith("0003   0000 3E 00       START:  LD A,0"));
    EXPECT_TRUE(w.row_text(16).isEmpty());   // past a short listing
    // A short listing fits the window, so the bar is disabled; the wheel turn below still moves
    // its value to 1.
    EXPECT_FALSE(w.scroll_bar()->isEnabled());
    w.mouse_wheel(0, -120, 0, 0);
    EXPECT_EQ(w.scroll_bar()->value(), 1);
    w.click_row(11);   // 000A HALT
    w.click_row(7);    // 0002 INC A
    w.click_row(4);    // a comment: nothing
    // 000A was clicked before 0002, yet 0002 is listed first: the list follows address order
    // rather than click order.
    EXPECT_EQ(w.list_label(0), "0002");
    EXPECT_EQ(w.list_label(1), "000A");
    EXPECT_EQ(w.list_label(2), "");
    EXPECT_TRUE(w.row_marked(7));
    EXPECT_FALSE(w.row_marked(4));
    w.click_row(7);
    // After 0002 is removed, 000A is in slot 0, so the remaining breakpoint moved up to the first
    // slot.
    EXPECT_EQ(bp[0], 0x000A);
    EXPECT_FALSE(w.row_marked(7));
    w.clear_all();
    EXPECT_EQ(bp[0], empty_slot);
}

TEST_F(BreakpointsFixture, TheHeaderAndTheLocationCaptionReadExactly)
{
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
    // The header's words stand over the listing's columns 1, 8, 13, 25 and 33.
    EXPECT_TRUE(texts.contains(QStringLiteral("Line   Addr Opcode      Label   Instruction")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Listing location")));
}

TEST_F(BreakpointsFixture, EleventhBreakpointIsRefusedWithANotice)
{
    program = copy(QStringLiteral("asm/count.obj"), QStringLiteral("count.obj"));
    copy(QStringLiteral("asm/count.lst"), QStringLiteral("count.lst"));
    // Fills all ten slots with 0x100 to 0x109, so a click on an instruction row would need an
    // eleventh slot.
    for (int i = 0; i < 10; ++i) bp[i] = 0x100 + i;
    w.open_window();
    w.click_row(6);
    EXPECT_EQ(t.dialogs.popups(), QStringList{"You can not define more than 10 breakpoints."});
    // The refused click leaves the last slot as it was.
    EXPECT_EQ(bp[9], 0x109);
}

TEST_F(BreakpointsFixture, MissingListingIsMadeBesideTheProgramNotTakenFromTheLastFolder)
{
    // Another program's listing of the same name in the last folder must not be used.
    t.options.last_path = t.path(QStringLiteral("last/"));
    QDir().mkpath(t.options.last_path);
    write(QStringLiteral("last/count.lst"), "0001   0000 C3 00 00            JP 0\r\n");
    // The upper-case name checks that the made listing keeps the base name COUNT and takes the
    // extension .lst.
    program = copy(QStringLiteral("asm/count.obj"), QStringLiteral("prog/COUNT.OBJ"));
    // No listing is copied, so the window must build one, and it reads the program from memory.
    load_into_memory(program);
    w.open_window();
    ASSERT_EQ(t.dialogs.messages().size(), 1);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith(
        "Breakpoints Manager could not find corresponding listing file \n"
        + t.path(QStringLiteral("prog/COUNT.lst"))));
    EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("prog/COUNT.lst"))));
    EXPECT_EQ(w.listing_location(), t.path(QStringLiteral("prog/COUNT.lst")));
    int rows = 0;
    for (int n = 1; n <= w.listing().listing_count(); ++n)
        rows += debug::instruction_row_address(w.listing().line(n)) >= 0;
    EXPECT_GE(rows, 6);
    // first_line_of_address maps address 0 to the line that holds it, and that line's address must
    // read back as 0.
    EXPECT_EQ(w.listing().row_address(w.listing().first_line_of_address[0]), 0);
}

// A listing within its bytes but of more lines than a listing may have (bare line
// ends cost a place in the table each) is refused in a box naming its line count,
// and the manager shows the listing it makes from memory; one line fewer is read.
TEST_F(BreakpointsFixture, AListingOfTooManyLinesIsRefusedInABoxNamingItsLines)
{
    program = copy(QStringLiteral("asm/count.obj"), QStringLiteral("many.obj"));
    load_into_memory(program);
    const QString listing = t.path(QStringLiteral("many.lst"));
    const std::int64_t limit = *shell::listing_bound.line_limit;
    // limit + 1 bare line ends, each of which counts as one line, in a file of only limit + 1
    // bytes.
    write(QStringLiteral("many.lst"), QByteArray(limit + 1, '\n'));
    w.open_window();
    EXPECT_EQ(t.dialogs.messages(),
              QStringList{QStringLiteral("The file %1 has %2 lines, more than the %3 lines a "
                                         "listing may have, and is not read.")
                              .arg(listing)
                              .arg(limit + 1)
                              .arg(limit)});
    EXPECT_EQ(QFileInfo(listing).size(), limit + 1);   // not written over
    // The refused file is not shown; the rows come from the listing made from memory, which
    // contains LD A,.
    EXPECT_NE(w.listing().rows.bytes().find("LD A,"), std::string::npos);
    w.close();
    // Closing and clearing the recorded dialogs let the second opening start with no notices.
    t.dialogs.clear_shown();
    write(QStringLiteral("many.lst"), QByteArray(limit, '\n'));
    w.open_window();
    EXPECT_TRUE(t.dialogs.messages().isEmpty());
    // Exactly limit lines is still accepted and read in full.
    EXPECT_EQ(w.listing().listing_count(), limit);
}

TEST_F(BreakpointsFixture, KeysRunTheMainWindowsCommands)
{
    program = copy(QStringLiteral("asm/count.obj"), QStringLiteral("count.obj"));
    copy(QStringLiteral("asm/count.lst"), QStringLiteral("count.lst"));
    w.open_window();
    QTest::keyClick(&w, Qt::Key_F2);                        // no run: nothing
    QTest::keyClick(&w, Qt::Key_F2, Qt::ControlModifier);   // always
    QTest::keyClick(&w, Qt::Key_F1);
    running = true;
    QTest::keyClick(&w, Qt::Key_F1);   // a run: nothing
    QTest::keyClick(&w, Qt::Key_F2);
    QTest::keyClick(&w, Qt::Key_F3, Qt::ShiftModifier);   // modifiers must match
    QTest::keyClick(&w, Qt::Key_F3);
    QTest::keyClick(&w, Qt::Key_F6, Qt::ControlModifier);
    // Only five keys produce commands: Ctrl+F2 at any time, F1 only with no run, F2 and F3 only
    // during a run and without extra modifiers, and Ctrl+F6.
    EXPECT_EQ(commands,
              (QStringList{shell::cmd::menuspeed2, shell::cmd::menustart, shell::cmd::menustep,
                           shell::cmd::menustop, shell::cmd::menuspeed6}));
}

TEST_F(BreakpointsFixture, HoldPcFollowsARunThroughTheListing)
{
    QByteArray lst = "----\r\nLISTING\r\nLine   Addr Opcode      Label   Instruction\r\n----\r\n";
    for (int i = 5; i <= 80; ++i)
        lst += QStringLiteral("%1   %2 00                  NOP\r\n")
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(i - 5, 4, 16, QLatin1Char('0'))
                   .toUpper()
                   .toLatin1();
    write(QStringLiteral("p.lst"), lst);
    program = t.path(QStringLiteral("p.hex"));
    w.open_window();
    EXPECT_EQ(w.scroll_bar()->maximum(), 61);
    t.machine->reg_pc = 0;   // line 5, on the fifth row: in view
    running = true;
    w.drawlines();
    // The counter's line is already visible at scroll value 1, so the view does not move.
    EXPECT_EQ(w.scroll_bar()->value(), 1);
    w.scroll_bar()->setValue(30);
    w.drawlines();
    EXPECT_EQ(w.scroll_bar()->value(), 2);   // line 5 on the fourth row
    w.paint_now();
    EXPECT_EQ(w.pc_marker_row(), 3);
    t.machine->reg_pc = 40;   // line 45
    w.drawlines();
    EXPECT_EQ(w.scroll_bar()->value(), 42);
    t.machine->reg_pc = 0x5000;   // in no line: the view stays, no marker
    w.drawlines();
    EXPECT_EQ(w.scroll_bar()->value(), 42);
    EXPECT_EQ(w.pc_marker_row(), -1);
    running = false;
    t.machine->reg_pc = 0;
    w.drawlines();
    EXPECT_EQ(w.scroll_bar()->value(), 42);   // only during a run
}

}   // namespace
