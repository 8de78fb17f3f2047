
/*
 * Tests the interactive assembler editor window, offscreen: a Z80 instruction is built by choosing
 * an instruction group, clicking a template, picking operands in the picker cells and typing
 * values on the keypad. Each built instruction is then appended, updated, inserted or deleted in a
 * numbered, labelled listing. Scripted dialog answers stand in for the user in file dialogs and
 * questions. The saved source is assembled and run to check that it works. Fixture helpers look up
 * widgets by name, caption or text, so a renamed caption or template makes a helper fail or click
 * nothing.
 */
#include "asmedit/interactive_editor_join.h"
#include "asmedit/asmedit_command_ids.h"
#include "asmedit/interactive_editor_window.h"
#include "interactive_test_support.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

namespace {

using asmedit::InteractiveEditorWindow;
using platform::FileChoice;
namespace key = asmedit::key;
using platform::Answer;
using platform::MsgStyle;

// Each test opens a fresh window with no main window behind it, and the temporary directory as the
// last path.
struct InteractiveFixture : testing::Test, TestContext<> {
    std::unique_ptr<InteractiveEditorWindow> w;

    InteractiveFixture()
    {
        options.last_path = dir.path() + QStringLiteral("/");
        w = std::make_unique<InteractiveEditorWindow>(ctx, windows, nullptr);
        w->open_window();
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    QPushButton* button(const char* name) const { return w->button(QString::fromLatin1(name)); }
    void press(const char* name) { click(button(name)); }
    // Selects the group and then emits activated itself, since setCurrentIndex alone does not emit
    // activated, which signals a user choice.
    void group(const char* name)
    {
        const int index = w->group_list()->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        w->group_list()->setCurrentIndex(index);
        emit w->group_list()->activated(index);
    }
    // Scans the eight picker cells and clicks the first whose text matches; no match records a
    // failure and the test continues.
    void pick(const char* choice)
    {
        for (int i = 0; i < 8; ++i)
            if (w->picker_cell(i)->text() == QString::fromLatin1(choice))
                return click(w->picker_cell(i));
        ADD_FAILURE() << "no picker cell " << choice;
    }
    // Keys by caption, "ACCEPT" included.
    void keys(std::initializer_list<const char*> captions)
    {
        for (const char* c : captions)
            for (int k = 0; k < key::count; ++k)
                if (w->key(k)->text() == QString::fromLatin1(c)) click(w->key(k));
    }
    // A template of a group, then its picker choices and keypad keys in turn.
    void build(const char* group_name, const char* templ,
               std::initializer_list<const char*> choices = {},
               std::initializer_list<const char*> typed = {})
    {
        group(group_name);
        QLabel* cell = w->template_cell(QString::fromLatin1(templ));
        ASSERT_NE(cell, nullptr) << templ;
        click(cell);
        for (const char* c : choices) pick(c);
        keys(typed);
    }
    // The label holding the instruction under construction; it is empty when nothing is being
    // built.
    QString lininst() const { return w->lininst_label()->text(); }
    std::string instruction(int n) const { return w->listing().line(n).instruction; }
    QByteArray read(const QString& name)
    {
        QFile f(dir.filePath(name));
        // A missing file is a non-fatal failure, so the check goes on with empty content.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "no file " << f.fileName().toStdString();
        return f.readAll();
    }
};

TEST_F(InteractiveFixture, FreshWindowShowsThirtyEmptyLines)
{
    EXPECT_TRUE(ctx.window_open[InteractiveEditorWindow::form_number]);
    EXPECT_EQ(w->row_label(0)->text(), QStringLiteral("L001"));
    EXPECT_EQ(w->row_label(19)->text(), QStringLiteral("L020"));
    EXPECT_TRUE(w->row_instruction(0)->text().isEmpty());
    // Thirty lines need the scroll bar to reach the last ten.
    EXPECT_TRUE(w->scroll_bar()->isEnabled());
    // With 20 rows shown and 30 lines, the top line can be 1 to 11: 30 - 20 + 1 = 11.
    EXPECT_EQ(w->scroll_bar()->maximum(), 11);
    EXPECT_FALSE(button("command_append")->isVisibleTo(w.get()));
    EXPECT_FALSE(button("command_cancel")->isVisibleTo(w.get()));
    press("command_add");
    EXPECT_EQ(w->listing().line_count(), 40);
    EXPECT_TRUE(w->scroll_bar()->isEnabled());
    // After Add, 40 lines: 40 - 20 + 1 = 21; the value stays 1, so the view does not move.
    EXPECT_EQ(w->scroll_bar()->maximum(), 21);
    EXPECT_EQ(w->scroll_bar()->value(), 1);
    EXPECT_EQ(w->row_label(0)->text(), QStringLiteral("L001"));
}

TEST_F(InteractiveFixture, InstructionsAreBuiltByClicks)
{
    struct Case {
        const char* group;
        const char* templ;
        std::initializer_list<const char*> choices, typed;
        const char* result;
    } cases[] = {
        {"8-Bit Load Group", "LD r, n", {"B"}, {"5", "ACCEPT"}, "LD B, 05H"},
        {"8-Bit Load Group", "LD r, n", {"B"}, {"F", "F", "ACCEPT"}, "LD B, 0FFH"},
        {"16-Bit Load Group",
         "LD dd, nn",
         {"HL"},
         {"DEC", "1", "0", "0", "0", "ACCEPT"},
         "LD HL, 1000"},
        {"8-Bit Load Group", "LD  (nn), A", {}, {"1", "2", "3", "4", "ACCEPT"}, "LD  (1234H), A"},
        {"8-Bit Load Group",
         "LD (IY+d), n",
         {},
         {"-", "8", "0", "ACCEPT", "7", "ACCEPT"},
         "LD (IY-80H), 07H"},
        {"8-Bit Arithmetic and Logical Group",
         "ADD A, s",
         {"(IX+d)"},
         {"0", "5", "ACCEPT"},
         "ADD A, (IX+05H)"},
        {"Jump Group", "JR e", {}, {"-", "7", "E", "ACCEPT"}, "JR $-7EH"},
        {"Jump Group", "JP cc, nn", {"NZ"}, {"L", "0", "1", "2", "ACCEPT"}, "JP NZ, L012"},
        {"Exchange, Block Transfer, Block Search Groups", "EX AF, AF'", {}, {}, "EX AF, AF'"},
        {"General Purpose Arithmetic, CPU Control Groups", "IM 1", {}, {}, "IM 1"},
    };
    // Each case starts from idle, because the Cancel at the end of the previous case clears the
    // construction.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        build(c.group, c.templ, c.choices, c.typed);
        EXPECT_EQ(lininst(), QString::fromLatin1(c.result));
        EXPECT_TRUE(button("command_append")->isVisibleTo(w.get()));
        EXPECT_TRUE(button("command_update")->isVisibleTo(w.get()));
        // Frame 13 holds the keypad; it hides once the last operand is accepted.
        EXPECT_FALSE(w->frame(13)->isVisibleTo(w.get()));
        EXPECT_FALSE(w->group_list()->isEnabled());
        press("command_cancel");
        EXPECT_TRUE(lininst().isEmpty());
        EXPECT_TRUE(button("command_delete")->isEnabled());
    }
    EXPECT_TRUE(w->listing().line(12).label_used);   // chosen on the keypad
    EXPECT_FALSE(w->listing().line(11).label_used);
}

TEST_F(InteractiveFixture, KeypadRefusalsKeepTheEntryAndItsPlaceholder)
{
    // 80H is above 7FH, too large for a displacement, so the entry is refused: it keeps "80" and
    // the template keeps its d.
    build("8-Bit Load Group", "LD (IX+d), n", {}, {"8", "0", "ACCEPT"});   // above 7FH
    EXPECT_EQ(lininst(), QStringLiteral("LD (IX+d), n"));
    EXPECT_EQ(w->keypad_entry()->text(), QStringLiteral("80"));
    EXPECT_TRUE(w->frame(13)->isVisibleTo(w.get()));
    keys({"CLR", "L", "0", "0", "1", "ACCEPT"});   // no label for an index displacement
    EXPECT_EQ(w->keypad_entry()->text(), QStringLiteral("L001"));
    // As a signed decimal, -128 fits the displacement, and the keypad moves on to the n operand.
    keys({"CLR", "DEC", "-", "1", "2", "8", "ACCEPT"});
    EXPECT_EQ(lininst(), QStringLiteral("LD (IX-128), n"));
    EXPECT_EQ(w->keypad_argument()->text(), QStringLiteral("n"));
    EXPECT_TRUE(w->keypad_entry()->text().isEmpty());
    // A double click on a key is two presses.
    click(w->key(9));
    QTest::mouseDClick(w->key(9), Qt::LeftButton);
    EXPECT_EQ(w->keypad_entry()->text(), QStringLiteral("99"));
}

// The worked example: LD B,05H; DJNZ to its own label; HALT; saved and assembled.
TEST_F(InteractiveFixture, SavedListingMatchesTheExampleAndRuns)
{
    build("8-Bit Load Group", "LD r, n", {"B"}, {"5", "ACCEPT"});
    press("command_append");
    build("Jump Group", "DJNZ e", {}, {"L", "0", "0", "2", "ACCEPT"});
    press("command_append");
    build("General Purpose Arithmetic, CPU Control Groups", "HALT");
    press("command_append");
    EXPECT_EQ(w->row_instruction(1)->text(), QStringLiteral("DJNZ L002"));

    dialogs.script_files({FileChoice{dir.filePath(QStringLiteral("PROG.ASM")), 1}});
    press("command_save");
    const QByteArray saved = read(QStringLiteral("PROG.asm"));
    // Only a label that is used is written, each line starts with a tab and ".END" closes the
    // file; the name was chosen as PROG.ASM but is written with a lowercase ".asm".
    EXPECT_EQ(saved, QByteArray("\tLD B, 05H\r\nL002:\tDJNZ L002\r\n\tHALT\r\n\t.END\r\n"));
    EXPECT_EQ(dialogs.popups(),
              QStringList{QStringLiteral("File ") + dir.filePath(QStringLiteral("PROG.asm"))
                          + QStringLiteral(" saved.")});
    EXPECT_EQ(store.get_setting("Last Path", ""), dir.path().toStdString() + "/");
    const assembler::Assembly a = interactive_test::assemble(saved.toStdString());
    ASSERT_EQ(a.error_count, 0) << interactive_test::errors_of(a);
    core::Machine run;
    ASSERT_TRUE(interactive_test::run_to_halt(a, run));
    // DJNZ jumps to its own line, so it loops, taking B from 5 down to 0 before HALT is reached.
    EXPECT_EQ(run.reg_b, 0);
}

TEST_F(InteractiveFixture, SaveRefusalsLeaveEverythingAsItWas)
{
    press("command_save");
    EXPECT_EQ(dialogs.popups(),
              QStringList{QStringLiteral("Interactive Assembler Editor is empty.")});
    // An empty listing is refused before any file dialog opens.
    EXPECT_TRUE(dialogs.shown().size() == 1);   // no file dialog

    build("General Purpose Arithmetic, CPU Control Groups", "NOP");
    press("command_append");
    QFile old(dir.filePath(QStringLiteral("old.asm")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    dialogs.clear_shown();
    dialogs.script_messages({Answer::no});
    // The chosen name has no extension; ".asm" is added, and that finds the existing file and asks
    // before overwriting.
    dialogs.script_files({FileChoice{dir.filePath(QStringLiteral("old")), 1}});
    press("command_save");
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Do you want to overwrite existing file ")
                          + dir.filePath(QStringLiteral("old.asm")) + QLatin1Char('?')});
    EXPECT_EQ(read(QStringLiteral("old.asm")), QByteArray("old"));
    // No file is scripted, so the dialog cancels and the old file stays as it was.
    press("command_save");   // the dialog cancelled
    EXPECT_EQ(read(QStringLiteral("old.asm")), QByteArray("old"));
    EXPECT_TRUE(button("command_save")->isEnabled());
}

// Deleting the line of a used label used to leave a jump to nowhere in the file.
TEST_F(InteractiveFixture, SaveRefusesAReferenceToADeletedLabel)
{
    build("Jump Group", "JP nn", {}, {"L", "0", "0", "3", "ACCEPT"});
    press("command_append");
    press("command_delete");
    click(w->row_label(2));
    EXPECT_EQ(w->listing().line(3).label, "L004");
    dialogs.script_files({FileChoice{dir.filePath(QStringLiteral("p.asm")), 1}});
    press("command_save");
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("The instruction of line 1 refers to the label L003, "
                                         "which is no longer in the listing.")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.asm"))));
}

TEST_F(InteractiveFixture, AppendFillsOrExtendsTheListing)
{
    build("General Purpose Arithmetic, CPU Control Groups", "NOP");
    press("command_append");
    EXPECT_EQ(instruction(1), "NOP");
    // Append fills the first empty line rather than adding one, so the count stays at 30.
    EXPECT_EQ(w->listing().line_count(), 30);
    EXPECT_EQ(w->scroll_bar()->value(), 1);
    // The last line taken: a new line at the end, and the view goes there.
    press("command_add");
    build("General Purpose Arithmetic, CPU Control Groups", "HALT");
    // Update does not change a line at once: it waits for a line to be clicked, and meanwhile the
    // listing buttons are disabled.
    press("command_update");
    EXPECT_TRUE(w->prompt()->isVisibleTo(w.get()));
    for (const char* name :
         {"command_delete", "command_insert", "command_clear", "command_save", "command_add"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    w->scroll_bar()->setValue(w->scroll_bar()->maximum());
    click(w->row_instruction(19));   // line 40
    EXPECT_EQ(instruction(40), "HALT");
    EXPECT_TRUE(lininst().isEmpty());
    w->scroll_bar()->setValue(1);
    build("General Purpose Arithmetic, CPU Control Groups", "EI");
    press("command_append");
    EXPECT_EQ(w->listing().line_count(), 41);
    EXPECT_EQ(w->listing().line(41).label, "L041");
    EXPECT_EQ(w->scroll_bar()->value(), 22);
    EXPECT_EQ(w->row_instruction(19)->text(), QStringLiteral("EI"));
}

TEST_F(InteractiveFixture, LineOperationsWaitForAClickOnALine)
{
    press("command_insert");
    EXPECT_FALSE(w->group_list()->isEnabled());
    click(w->row_label(0));
    // The inserted line takes the next unused number, L031, not one of the numbers below it.
    EXPECT_EQ(w->listing().line(1).label, "L031");
    EXPECT_TRUE(w->group_list()->isEnabled());
    EXPECT_FALSE(w->prompt()->isVisibleTo(w.get()));

    // Down to one line; a click on an empty row is ignored and the delete waits.
    while (w->listing().line_count() > 1) {
        press("command_delete");
        click(w->row_label(0));
    }
    build("General Purpose Arithmetic, CPU Control Groups", "NOP");
    press("command_append");
    press("command_delete");
    // Row 5 shows no line when only one exists, so the click is ignored and the delete still
    // waits.
    click(w->row_label(5));
    EXPECT_TRUE(w->prompt()->isVisibleTo(w.get()));
    EXPECT_EQ(instruction(1), "NOP");
    click(w->row_instruction(0));
    // Deleting the only line leaves one empty line with a label rather than an empty listing.
    EXPECT_EQ(w->listing().line_count(), 1);
    EXPECT_EQ(instruction(1), "");
    EXPECT_FALSE(w->listing().line(1).label.empty());
}

TEST_F(InteractiveFixture, ClearWhileBuildingReturnsToIdle)
{
    // The condition is chosen but the address is not, so the keypad is still open and line
    // operations are blocked.
    build("Jump Group", "JP cc, nn", {"Z"});
    EXPECT_FALSE(button("command_delete")->isEnabled());
    EXPECT_TRUE(w->frame(13)->isVisibleTo(w.get()));
    press("command_clear");
    EXPECT_TRUE(lininst().isEmpty());
    EXPECT_TRUE(button("command_delete")->isEnabled());
    EXPECT_TRUE(button("command_insert")->isEnabled());
    EXPECT_TRUE(w->group_list()->isEnabled());
    // Clear also empties the group choice, so the next build picks a group again.
    EXPECT_EQ(w->group_list()->currentIndex(), -1);
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(w->frame(i)->isVisibleTo(w.get())) << i;
    EXPECT_FALSE(button("command_cancel")->isVisibleTo(w.get()));
}

// Closing the window, quitting and Clear Listing threw the listing away unasked.
TEST_F(InteractiveFixture, AListingChangedSinceItsSaveIsOfferedForSavingFirst)
{
    const QString question = QStringLiteral(
        "Interactive Assembler Editor listing has been modified.\r\nDo you want to save it?");
    struct Case {
        const char* what;
        std::function<void()> script;
        bool kept;    // the window and its listing stay
        bool saved;   // the file was written
    };
    const QString file = dir.filePath(QStringLiteral("kept.asm"));
    const Case cases[] = {
        {"Escape", [&] { dialogs.script_escape(); }, true, false},
        {"Yes, Save As cancelled", [&] { dialogs.script_messages({Answer::yes}); }, true, false},
        {"No", [&] { dialogs.script_messages({Answer::no}); }, false, false},
        {"Yes, saved",
         [&] {
             dialogs.script_messages({Answer::yes});
             dialogs.script_files({FileChoice{file, 1}});
         },
         false, true},
    };
    // Each of the three commands is tried with each of the four answers; a closed window is
    // reopened and a lost NOP is rebuilt before the next run.
    for (const char* command : {"close", "command_clear", "quit"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command) + ", " + c.what);
            QFile::remove(file);
            if (!ctx.window_open[InteractiveEditorWindow::form_number]) w->open_window();
            if (instruction(1).empty()) {
                build("General Purpose Arithmetic, CPU Control Groups", "NOP");
                press("command_append");
            }
            dialogs.clear_shown();
            c.script();
            const std::string cmd = command;
            if (cmd == "close") w->close();
            else if (cmd == "quit") windows.unload_all_windows();
            else press(command);
            ASSERT_FALSE(dialogs.messages().isEmpty());
            EXPECT_EQ(dialogs.messages()[0], question);
            EXPECT_EQ(dialogs.shown()[0].style, MsgStyle::yes_no_cancel);
            // Clear Listing never closes the window, so for it only the listing shows whether the
            // answer kept the work.
            if (cmd == "command_clear") EXPECT_EQ(instruction(1), c.kept ? "NOP" : "");
            else EXPECT_EQ(ctx.window_open[InteractiveEditorWindow::form_number], c.kept);
            if (c.kept) {
                EXPECT_EQ(instruction(1), "NOP");
            }
            EXPECT_EQ(QFile::exists(file), c.saved);
        }
    }
}

TEST_F(InteractiveFixture, NothingIsAskedWhenTheListingHoldsNoUnsavedWork)
{
    // Adding empty lines and clearing them raises no question.
    press("command_add");   // empty lines are no work
    press("command_clear");
    build("General Purpose Arithmetic, CPU Control Groups", "NOP");
    press("command_append");
    dialogs.script_files({FileChoice{dir.filePath(QStringLiteral("p.asm")), 1}});
    press("command_save");
    dialogs.clear_shown();
    w->close();   // saved as it is
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(ctx.window_open[InteractiveEditorWindow::form_number]);
}

TEST_F(InteractiveFixture, WheelScrollsThreeLinesWithinTheRange)
{
    press("command_add");
    w->scroll_bar()->setValue(20);
    // A negative delta moves down three lines, from 20 to 23, but the maximum for 40 lines stops
    // it at 21.
    w->mouse_wheel(0, -120, 0, 0);   // towards the user
    EXPECT_EQ(w->scroll_bar()->value(), 21);
    EXPECT_EQ(w->row_label(0)->text(), QStringLiteral("L021"));
    w->mouse_wheel(0, 120, 0, 0);
    // A positive delta moves up three lines: 21 - 3 = 18.
    EXPECT_EQ(w->scroll_bar()->value(), 18);
}

TEST_F(InteractiveFixture, ReopenedWindowStartsEmptyAndKeepsOnTop)
{
    build("General Purpose Arithmetic, CPU Control Groups", "NOP");
    press("command_append");
    click(w->on_top_box());
    // The on-top choice is stored at once, and reopening reads it back while the listing starts
    // empty.
    EXPECT_EQ(store.get_setting("On Top 17", ""), "1");
    dialogs.script_messages({Answer::no});   // the listing is not kept
    w->close();
    EXPECT_FALSE(ctx.window_open[InteractiveEditorWindow::form_number]);
    w->open_window();
    EXPECT_EQ(instruction(1), "");
    EXPECT_TRUE(w->on_top_box()->isChecked());
    EXPECT_TRUE(w->always_on_top_ticked());
}

}   // namespace

namespace {

TEST_F(InteractiveFixture, ToolsItemOpensTheWindow)
{
    store.save_setting_long("Tips", 1);
    shell::RunControl run(ctx);
    shell::WheelHook wheel(store);
    shell::MainWindow main(ctx, run, windows, wheel);
    w->close();
    // The main window's own menu entry must open the window once it is installed.
    asmedit::install_interactive_editor(ctx, windows, main, wheel);
    QAction* item = main.action(shell::cmd::menuinteractive);
    ASSERT_TRUE(item->isVisible());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    item->trigger();
    auto* opened = dynamic_cast<InteractiveEditorWindow*>(
        windows.window(InteractiveEditorWindow::form_number));
    ASSERT_NE(opened, nullptr);
    // The menu entry opens a new window, not the fixture's closed one.
    EXPECT_NE(opened, w.get());
    EXPECT_EQ(opened->row_label(0)->text(), QStringLiteral("L001"));
}

}   // namespace
