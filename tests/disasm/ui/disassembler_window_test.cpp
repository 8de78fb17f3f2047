/*
 * Qt tests of DisassemblerWindow driven through its menu actions, with the scripted file and
 * message dialogs, settings store and ScriptPacer that TestContext provides. Each test loads files
 * into the window's image, triggers Open, Disassemble, Save, Print or auto load, and checks the
 * image, the path labels, the listing view, the stored settings and the dialogs shown. ScriptPacer
 * runs a test's callback from each dispatch, so a test can look at the window or trigger actions
 * while a long disassembly yields. The window gets a function that returns simulator_program, read
 * when the window opens with auto load on.
 */
#include "disasm/disassembler_join.h"
#include "disasm/disasm_command_ids.h"
#include "disasm/disassembler_window.h"
#include "asm/assembler.h"
#include "shell/command_ids.h"
#include "shell/files/intel_hex.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>

namespace {

using platform::Answer;
using platform::FileChoice;
using platform::MsgStyle;

// Yields run the next scripted action, so a test can act while a command yields.
struct ScriptPacer : shell::Pacer {
    // Callback run on each dispatch; tests set it before a long command and clear it afterwards.
    std::function<void()> during_yield;
    // Counts dispatches alongside the base class's own counter.
    long yields = 0;
    void dispatch() override
    {
        ++yields;
        ++m_dispatches;
        if (during_yield) during_yield();
    }
    // Sleeps return at once and the time of day is always 0.
    void sleep_ms(int) override {}
    double seconds_since_midnight() override { return 0; }
};

// JP, JR and CALL give three labels; 0007h lies inside LD HL,1234H.
const QByteArray program("\xC3\x07\x00\x18\x04\x00\x21\x34\x12\xCD\x00\x00\x76", 13);

struct DisassemblerFixture : testing::Test, TestContext<ScriptPacer> {
    QString simulator_program;
    std::unique_ptr<disasm::DisassemblerWindow> w;

    // The window gets a lambda rather than a copy of simulator_program, so a test may set the path
    // after construction and before open_window.
    DisassemblerFixture()
    {
        options.last_path = dir.path() + QStringLiteral("/");
        w = std::make_unique<disasm::DisassemblerWindow>(ctx, windows,
                                                         [this] { return simulator_program; });
    }
    // Writes bytes to name inside the test directory and returns the full path; a failed open is
    // reported but the path is still returned.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "no file " << f.fileName().toStdString();
        return f.readAll();
    }
    // Places bytes at address at in a zeroed 64K memory and passes at+size-1 as the last address,
    // so for program at 0010h the HEX text covers 0000h to 001Ch.
    QByteArray hex_of(const QByteArray& bytes, int at)
    {
        std::vector<std::uint8_t> memory(0x10000, 0);
        std::copy(bytes.begin(), bytes.end(), memory.begin() + at);
        return QByteArray::fromStdString(
            shell::intel_hex_text(memory.data(), at + bytes.size() - 1));
    }
    // Scripts one file choice of path and filter index, then triggers Open, which takes that
    // choice from the dialog.
    void load(const QString& path, int filter)
    {
        dialogs.script_files({FileChoice{path, filter}});
        w->action(disasm::cmd::menuopen)->trigger();
    }
    // True only when all three menus are enabled, the state each finished command must leave.
    bool menus_enabled() const
    {
        for (const char* name : {disasm::cmd::menu1, disasm::cmd::menu2, disasm::cmd::menu3})
            if (!w->menu(QString::fromLatin1(name))->menuAction()->isEnabled()) return false;
        return true;
    }
    QString listing() const { return w->listing_view()->toPlainText(); }
};

// The report gives kilobytes cut to three decimals: 13/1024 = 0.0127 gives ".012", 29/1024 gives
// ".028" and 65536 gives "64K". A HEX load sets dis_size to its highest address plus one, 0010h+13
// = 29. Filter 3 is the all-files filter.
TEST_F(DisassemblerFixture, LoadsRawAndHexFilesByFilterAndExtension)
{
    const QByteArray hex = hex_of(program, 0x10);
    struct Case {
        const char* name;
        QByteArray bytes;
        int filter;
        int size;   // dis_size after the load
        const char* report;
    } cases[] = {
        {"full.obj", QByteArray(0x10000, '\x01'), 3, 65536, "Total 65536 (64K) bytes loaded."},
        {"p.obj", program, 1, 13, "Total 13 (.012K) bytes loaded."},
        // The extension forces the HEX reader under the all-files filter...
        {"P.HEX", hex, 3, 0x10 + 13, "Total 29 (.028K) bytes loaded."},
        // ...another extension is read as raw bytes there, and as HEX under filter 2.
        {"p.txt", hex, 3, int(hex.size()), nullptr},
        {"q.txt", hex, 2, 0x10 + 13, "Total 29 (.028K) bytes loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear_shown();
        const QString path = file(QString::fromLatin1(c.name), c.bytes);
        load(path, c.filter);
        EXPECT_EQ(w->image().dis_size, c.size);
        EXPECT_EQ(w->path_label()->text(), path);
        ASSERT_EQ(dialogs.popups().size(), 1);
        EXPECT_TRUE(dialogs.popups()[0].startsWith(QStringLiteral("Operation completed.\r\n")));
        if (c.report) {
            EXPECT_TRUE(dialogs.popups()[0].endsWith(QString::fromLatin1(c.report)));
        }
        EXPECT_TRUE(menus_enabled());
    }
    // The HEX data lie at 0010h, and nothing else of the earlier raw loads is left.
    EXPECT_EQ(w->image().dis_image[0x10], 0xC3);
    EXPECT_EQ(w->image().dis_image[0x00], 0x00);
    // The filter index of the last load, 2 for q.txt, is stored.
    EXPECT_EQ(store.get_setting_long("File Load Filter Index", 0), 2);
}

// Each refused load, whether too big, empty, malformed HEX or a vanished file, must keep the path,
// size and bytes of good.obj and leave the menus enabled.
TEST_F(DisassemblerFixture, RefusedLoadsKeepThePreviousProgram)
{
    const QString good = file(QStringLiteral("good.obj"), program);
    load(good, 1);
    dialogs.clear_shown();
    struct Case {
        const char* name;
        QByteArray bytes;
        int filter;
        const char* text;
        bool box;
    } cases[] = {
        {"big.obj", QByteArray(0x10001, '\x01'), 1,
         "The size of the selected file is greater than 64K.", false},
        {"empty.obj", QByteArray(), 1, "The size of the selected file is zero.", false},
        {"bad.hex", QByteArray(":10000000ZZ\r\n"), 2, nullptr, true},
        {"gone.obj", QByteArray(), 1, "The file do not exist any more.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear_shown();
        QString path = file(QString::fromLatin1(c.name), c.bytes);
        // The file is chosen after it is removed, so Open meets a path that no longer exists.
        if (QByteArray(c.name) == "gone.obj") QFile::remove(path);
        load(path, c.filter);
        // Malformed HEX gets an error message box; the other refusals get exactly one popup with
        // their text.
        if (c.box) {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.shown().back().style, MsgStyle::error);
        } else {
            EXPECT_EQ(dialogs.popups(), QStringList{QString::fromLatin1(c.text)});
        }
        EXPECT_EQ(w->path_label()->text(), good);
        EXPECT_EQ(w->image().dis_size, 13);
        EXPECT_EQ(w->image().dis_image[0], 0xC3);
        EXPECT_TRUE(menus_enabled());
    }
}

TEST_F(DisassemblerFixture, DisassembleShowsTheListingInTheChosenForm)
{
    // Disassemble without a program only shows a popup and leaves the view empty.
    w->action(disasm::cmd::menudisassemble)->trigger();
    EXPECT_EQ(dialogs.popups(), QStringList{QStringLiteral("Please load program file first.")});
    EXPECT_TRUE(listing().isEmpty());

    // Without a program the option is only stored.
    w->action(disasm::cmd::menunoopcodes)->trigger();
    EXPECT_EQ(store.get_setting("Listing Without Opcodes", ""), "ON");
    EXPECT_TRUE(listing().isEmpty());
    w->action(disasm::cmd::menunoopcodes)->trigger();
    EXPECT_EQ(store.get_setting("Listing Without Opcodes", ""), "OFF");

    load(file(QStringLiteral("p.obj"), program), 1);
    w->set_yield_budget_ms(0);   // a yield after every row
    QStringList progress;
    // Records the two progress lines once, the first time the frame is visible with text in it,
    // which at a budget of 0 is on row 1.
    pacer.during_yield = [&] {
        if (w->progress_frame()->isVisibleTo(w.get()) && progress.isEmpty()
            && !w->progress_line(1)->text().isEmpty())
            progress << w->progress_line(1)->text() << w->progress_line(2)->text();
    };
    w->action(disasm::cmd::menudisassemble2)->trigger();
    EXPECT_EQ(progress,
              (QStringList{QStringLiteral("Performing pass 1."), QStringLiteral("Line  1")}));
    // After the run the progress frame is hidden and its first line cleared.
    EXPECT_FALSE(w->progress_frame()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->progress_line(1)->text().isEmpty());
    // The view separates rows with '\n', not CRLF.
    const QStringList rows = listing().split(QLatin1Char('\n'));
    EXPECT_THAT(rows,
                testing::Contains(QStringLiteral("0001   0000 C3 07 00    L0003:  JP L0001")));
    EXPECT_THAT(rows,
                testing::Contains(QStringLiteral("0005   0009 CD 00 00    L0002:  CALL L0003")));

    // Switching the form lists again at once.
    w->action(disasm::cmd::menunoopcodes)->trigger();
    // The .EQU line shows that the view now holds the source form.
    EXPECT_THAT(listing().split(QLatin1Char('\n')),
                testing::Contains(QStringLiteral("L0001:  .EQU 0007H")));
    EXPECT_TRUE(menus_enabled());

    // A load empties the listing; the next one comes with Disassemble.
    load(file(QStringLiteral("q.obj"), program), 1);
    EXPECT_TRUE(listing().isEmpty());
}

TEST_F(DisassemblerFixture, NoDisassemblyStartsWhileOneRuns)
{
    // Auto load is off so open_window loads nothing over the chosen file.
    store.save_setting_long("Disassembler Auto Load", 0);
    w->open_window();
    // 300 zero bytes give 300 NOP rows and at least one yield per row.
    load(file(QStringLiteral("p.obj"), QByteArray(300, '\0')), 1);
    dialogs.clear_shown();
    w->set_yield_budget_ms(0);   // a yield after every row
    int nested = 0;
    // While the run is busy the menus are disabled, and triggering Disassemble or Open again must
    // start nothing; any dialog they showed fails the test below.
    pacer.during_yield = [&] {
        if (!w->busy()) return;
        EXPECT_FALSE(menus_enabled());
        ++nested;
        w->action(disasm::cmd::menudisassemble2)->trigger();   // stays enabled
        w->action(disasm::cmd::menuopen)->trigger();
        if (nested == 10) {   // closed and opened again meanwhile: the listing still comes
            w->close();
            w->open_window();
        }
    };
    w->action(disasm::cmd::menudisassemble)->trigger();
    pacer.during_yield = nullptr;
    // More than 300 nested yields show the callback ran on every row of the run.
    EXPECT_GT(nested, 300);
    for (const auto& shown : dialogs.shown()) ADD_FAILURE() << shown.text.toStdString();
    // One listing of 300 NOP rows, not two.
    EXPECT_EQ(listing().count(QStringLiteral("NOP")), 300);
    // The path label still shows the file after the close and reopen during the run.
    EXPECT_FALSE(w->path_label()->text().isEmpty());
    EXPECT_FALSE(w->busy());
}

TEST_F(DisassemblerFixture, SavesBothFormsUnderTheirExtension)
{
    load(file(QStringLiteral("p.obj"), program), 1);
    w->action(disasm::cmd::menudisassemble)->trigger();
    // The saved file holds CRLF line ends, so the view's text is converted before comparing.
    const QByteArray lst = listing().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLatin1();
    dialogs.clear_shown();
    dialogs.script_files({FileChoice{dir.filePath(QStringLiteral("out.LST")), 1}});
    w->action(disasm::cmd::menusave)->trigger();
    // The chosen "out.LST" is saved as "out.lst", its extension in lower case.
    EXPECT_EQ(read(QStringLiteral("out.lst")), lst);
    EXPECT_TRUE(lst.startsWith("--------------------------------------------------\r\n"));
    EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Save Disassembler Listing As"));
    EXPECT_EQ(dialogs.popups(),
              QStringList{QStringLiteral("File ") + dir.filePath(QStringLiteral("out.lst"))
                          + QStringLiteral(" saved.")});

    // In the source form the file always ends in ".asm": "test.lst" becomes "test.lst.asm" and
    // "TEST.ASM" becomes "TEST.asm", both with the same text.
    w->action(disasm::cmd::menunoopcodes)->trigger();
    for (const char* chosen : {"test.lst", "TEST.ASM"}) {
        dialogs.script_files({FileChoice{dir.filePath(QString::fromLatin1(chosen)), 1}});
        w->action(disasm::cmd::menusave)->trigger();
    }
    // The second save ends with its saved popup.
    EXPECT_EQ(dialogs.shown().back().kind, platform::ScriptedDialogService::Shown::Kind::popup);
    const QByteArray source = read(QStringLiteral("test.lst.asm"));
    EXPECT_EQ(read(QStringLiteral("TEST.asm")), source);
    // The source form assembles back to the image.
    assembler::AssembleOptions opt;
    // Default options; the object output must be the 13 program bytes.
    const assembler::Assembly a = assembler::assemble_text(source.toStdString(), opt);
    EXPECT_EQ(a.error_count, 0) << source.toStdString();
    ASSERT_EQ(a.obj.size(), 13u);
    EXPECT_TRUE(std::equal(a.obj.begin(), a.obj.end(), program.begin(),
                           [](std::uint8_t x, char y) { return x == std::uint8_t(y); }));
}

TEST_F(DisassemblerFixture, SaveRefusalsWriteNothing)
{
    // Save with nothing listed shows only a popup.
    w->action(disasm::cmd::menusave)->trigger();
    EXPECT_EQ(dialogs.popups(), QStringList{QStringLiteral("There is no listing to save.")});
    load(file(QStringLiteral("p.obj"), program), 1);
    w->action(disasm::cmd::menudisassemble)->trigger();
    file(QStringLiteral("old.lst"), "old");
    dialogs.clear_shown();
    // Answering no to the overwrite question leaves the old file as it was and shows no saved
    // popup.
    dialogs.script_messages({Answer::no});
    dialogs.script_files({FileChoice{dir.filePath(QStringLiteral("old.lst")), 1}});
    w->action(disasm::cmd::menusave)->trigger();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Do you want to overwrite existing file ")
                          + dir.filePath(QStringLiteral("old.lst")) + QLatin1Char('?')});
    EXPECT_EQ(read(QStringLiteral("old.lst")), QByteArray("old"));
    EXPECT_TRUE(dialogs.popups().isEmpty());
}

TEST_F(DisassemblerFixture, PrintsTheListingToTheChosenPrinter)
{
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    int asked = 0;
    bool cancel = true;
    // The printer callback counts calls, sends output to a PDF file in the test directory and
    // returns false while cancel is set.
    dialogs.on_choose_printer = [&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return !cancel;
    };
    // With an empty view the printer is never asked for.
    w->action(disasm::cmd::menuprint)->trigger();
    EXPECT_EQ(dialogs.popups(), QStringList{QStringLiteral("The viewer is empty.")});
    EXPECT_EQ(asked, 0);

    load(file(QStringLiteral("p.obj"), program), 1);
    w->action(disasm::cmd::menudisassemble)->trigger();
    dialogs.clear_shown();
    w->action(disasm::cmd::menuprint)->trigger();   // cancelled: nothing, no word
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    cancel = false;
    dialogs.clear_shown();
    // An accepted print shows only the printer dialog and writes a PDF file.
    w->action(disasm::cmd::menuprint)->trigger();
    EXPECT_EQ(dialogs.shown().size(), 1u);   // the print dialog alone
    EXPECT_EQ(dialogs.messages(), QStringList());
    EXPECT_EQ(dialogs.popups(), QStringList());
    EXPECT_TRUE(read(QStringLiteral("listing.pdf")).startsWith("%PDF"));
}

TEST_F(DisassemblerFixture, OpeningLoadsTheSimulatorProgramWhenAutoLoadIsOn)
{
    // The simulator program is a HEX file while the stored filter is 1, so opening with auto load
    // on must read it as HEX and store filter 2.
    simulator_program = file(QStringLiteral("sim.HEX"), hex_of(program, 0));
    store.save_setting_long("File Load Filter Index", 1);
    w->open_window();
    EXPECT_TRUE(ctx.window_open[disasm::DisassemblerWindow::form_number]);
    EXPECT_EQ(w->path_label()->text(), simulator_program);
    EXPECT_EQ(w->image().dis_size, 13);
    // Auto load fills the image but does not list it.
    EXPECT_TRUE(listing().isEmpty());   // loaded, not listed
    EXPECT_EQ(store.get_setting_long("File Load Filter Index", 0), 2);
    EXPECT_TRUE(w->action(disasm::cmd::menuautoload)->isChecked());

    // Closed and reopened with auto load off: empty, the image kept.
    w->action(disasm::cmd::menuautoload)->trigger();
    EXPECT_EQ(store.get_setting_long("Disassembler Auto Load", 1), 0);
    w->close();
    EXPECT_FALSE(ctx.window_open[disasm::DisassemblerWindow::form_number]);
    w->open_window();
    EXPECT_TRUE(w->path_label()->text().isEmpty());
    EXPECT_EQ(w->image().dis_image[0], 0xC3);
    w->close();
}

TEST_F(DisassemblerFixture, ToolsItemOpensTheWindowOnTheSimulatorProgram)
{
    // The main window loads sim.obj as the simulator program; install adds the Tools item, whose
    // trigger opens the window registered under form_number with that program loaded.
    store.save_setting_long("Tips", 1);
    shell::RunControl run(ctx);
    shell::WheelHook wheel(store);
    shell::MainWindow main(ctx, run, windows, wheel);
    const QString path = file(QStringLiteral("sim.obj"), program);
    ASSERT_TRUE(main.load_program_file(path));
    disasm::install(ctx, windows, main);
    QAction* item = main.action(shell::cmd::menudisassembler);
    ASSERT_TRUE(item->isVisible());
    item->trigger();
    auto* opened = dynamic_cast<disasm::DisassemblerWindow*>(
        windows.window(disasm::DisassemblerWindow::form_number));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->path_label()->text(), path);
    EXPECT_EQ(opened->image().dis_size, 13);
}

TEST_F(DisassemblerFixture, LongPathShowsItsLastCharacters)
{
    // At 55 characters the short path label stays hidden; at 56 it shows "... " and the last 55
    // characters.
    for (int length : {55, 56}) {
        SCOPED_TRACE(length);
        const QString folder = dir.path() + QLatin1Char('/');
        // The x padding makes the whole path exactly length characters, with 4 for ".obj".
        const QString path =
            folder + QString(length - folder.size() - 4, QLatin1Char('x')) + QStringLiteral(".obj");
        ASSERT_EQ(path.size(), length);
        load(file(path.mid(folder.size()), program), 1);
        EXPECT_EQ(!w->path_label_short()->isHidden(), length >= 56);
        if (length >= 56) {
            EXPECT_EQ(w->path_label_short()->text(), QStringLiteral("... ") + path.right(55));
        }
    }
}

}   // namespace
