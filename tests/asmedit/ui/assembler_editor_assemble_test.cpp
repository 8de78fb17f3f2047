#include "asm/assembly_listing.h"
#include "assembler_editor_test_support.h"
#include "asmedit/asmedit_command_ids.h"
#include "platform/file_read.h"
#include "tests/platform/ui/listing_marks.h"

#include <QMenu>
#include <malloc.h>
#include <QTimer>
#include <QTest>

namespace {

using testing::ElementsAre;

// Errors on lines 2, 4 and 5: an unknown mnemonic, a bad operand, an undefined label.
const QByteArray faulty = "\tLD A,1\r\n\tFOO\r\n\tNOP\r\n\tLD A,(HL\r\n\tJP nowhere\r\n\tHALT\r\n";
const QByteArray good = "start:\tLD A,5\r\n\tJR start\r\n";
const QStringList outputs = {QStringLiteral("p.lst"), QStringLiteral("p.obj"),
                             QStringLiteral("p.hex")};

TEST_F(EditorFixture, AssembleWithErrorsMarksBothPanesAndLeavesNoOutputs)
{
    write(QStringLiteral("p.asm"), faulty);
    open(QStringLiteral("p.asm"));
    for (const QString& f : outputs) write(f, "stale");
    dialogs.script_messages({platform::Answer::ok});
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_THAT(
        dialogs.messages(),
        ElementsAre("Assembly was not successful.\r\nYour assembler source contains 3 errors."));
    for (const QString& f : outputs) EXPECT_FALSE(exists(f)) << f.toStdString();
    const auto a = w->shown_listing();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(source().marker_lines(platform::SourceEditor::error_line),
              (std::vector<int>{2, 4, 5}));
    std::vector<int> rows;
    for (int line : {2, 4, 5}) rows.push_back(assembler::error_row(*a, line));
    EXPECT_EQ(corvantis_test::reached_marks(listing()), rows);
    for (int row : rows)
        EXPECT_TRUE(listing().line_text(row).contains(QStringLiteral("Error"))) << row;
    EXPECT_EQ(source().caret_line(), 2);   // both panes show the first error
    EXPECT_EQ(listing().caret_line(), rows[0]);
    EXPECT_TRUE(w->action(asmedit::cmd::menu5)->isVisible());
    EXPECT_TRUE(w->progress_frame()->isHidden());
    EXPECT_TRUE(w->menu(asmedit::cmd::menu1)->menuAction()->isEnabled());

    // Go To Next Error walks both panes; after a line is inserted above, the listing
    // moves on from the same number to its next error row.
    w->action(asmedit::cmd::menu5)->trigger();
    EXPECT_EQ(source().caret_line(), 4);
    EXPECT_EQ(listing().caret_line(), rows[1]);
    source().goto_line(1);
    source().insert_text(QStringLiteral("\tNOP\r\n"));
    source().goto_line(1);
    w->action(asmedit::cmd::menu5)->trigger();
    EXPECT_EQ(source().caret_line(), 3);   // the first error, one line down
    EXPECT_EQ(listing().caret_line(), rows[0]);

    // A successful assembly hides the command again and shows no message.
    type_source(good);
    trigger(asmedit::cmd::menuassemble);
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_FALSE(w->action(asmedit::cmd::menu5)->isVisible());
    for (const QString& f : outputs) EXPECT_TRUE(exists(f)) << f.toStdString();
    EXPECT_EQ(read(QStringLiteral("p.obj")), QByteArray("\x3E\x05\x18\xFC", 4));
    EXPECT_TRUE(listing().editor_text().startsWith(QStringLiteral("-----")));
    EXPECT_EQ(listing().caret_line(), listing().lines());   // caret at the end
}

// A source of more lines than a source may have is not assembled: the box says why,
// and no count of errors follows, as no line has one.
// A closed window is hidden, not destroyed: it held its listing and its error marks
// for good. Closing it lets them go, whenever it closes: after an assembly, while one
// runs (whose listing then came into the closed window), or while the box of its errors
// shows. The address tables stay, as they describe the program loaded, for code
// tracking once it opens again.
TEST_F(EditorFixture, ClosingTheWindowLetsItsListingGoWheneverItCloses)
{
    store.save_setting_long("Assembler Code Tracking", 1);
    w->close();
    w->open_window();
    enum class When { after, while_assembling, at_the_error_box };
    struct Case {
        const char* name;
        QByteArray text;
        When when;
    };
    const Case cases[] = {
        {"after, with errors", faulty, When::after},
        {"after, without errors", good, When::after},
        {"while it assembles, with errors", faulty, When::while_assembling},
        {"while it assembles, without errors", good, When::while_assembling},
        {"at the box of its errors", faulty, When::at_the_error_box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type_source(c.text);
        dialogs.clear_script();
        dialogs.script_files({{folder + QStringLiteral("p.asm"), 1}});
        dialogs.script_messages({platform::Answer::yes, platform::Answer::ok});
        std::weak_ptr<const assembler::AssemblyListing> shown;
        bool was_shown = c.when == When::while_assembling;   // none to see before the end
        const auto close_now = [&] {
            shown = w->shown_listing();
            was_shown = was_shown || !shown.expired();
            w->close();
        };
        if (c.when == When::while_assembling)
            pacer.then([&] { return w->progress_frame()->isVisible(); }, close_now);
        if (c.when == When::at_the_error_box)
            dialogs.on_message = [&](const QString& text) {
                if (text.startsWith(QStringLiteral("Assembly was not"))) close_now();
            };
        trigger(asmedit::cmd::menuassemble);
        dialogs.on_message = nullptr;
        if (c.when == When::after) close_now();
        EXPECT_TRUE(was_shown);
        EXPECT_FALSE(w->is_loaded());
        EXPECT_TRUE(shown.expired());
        EXPECT_EQ(w->shown_listing(), nullptr);
        EXPECT_TRUE(listing().is_empty());
        EXPECT_TRUE(source().error_lines().empty());
        EXPECT_FALSE(w->action(asmedit::cmd::menu5)->isVisible());
        EXPECT_EQ(w->last_tables().asm_tracking_valid, c.text == good);
        w->open_window();
    }
}

// What the process has allocated and not freed.
std::size_t bytes_in_use()
{
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Nothing of an assembly stays allocated once its window closed, the storage of its
// error marks included, whenever it closed: a source with an error on each of 100,000
// lines (the marks list alone 400 KB).
TEST_F(EditorFixture, ClosingTheWindowFreesAllItsAssemblyHeld)
{
    QByteArray text;
    for (int i = 0; i < 100000; ++i) text += "\tFOO\r\n";
    write(QStringLiteral("big.asm"), text);
    write(QStringLiteral("p.asm"), faulty);
    const auto assemble_and_close = [&](const QString& name, bool while_assembling) {
        open(name);
        dialogs.script_messages({platform::Answer::ok});
        if (while_assembling)
            pacer.then([&] { return w->progress_frame()->isVisible(); }, [&] { w->close(); });
        trigger(asmedit::cmd::menuassemble);
        w->close();
        w->open_window();
    };
    // What a first use makes and keeps, then what the control keeps of a text it showed.
    assemble_and_close(QStringLiteral("p.asm"), false);
    open(QStringLiteral("big.asm"));
    w->close();
    w->open_window();
    for (const bool while_assembling : {false, true}) {
        SCOPED_TRACE(while_assembling ? "closed while it assembles" : "closed after");
        const std::size_t before = bytes_in_use();
        assemble_and_close(QStringLiteral("big.asm"), while_assembling);
        const std::size_t after = bytes_in_use();
        EXPECT_LT(after, before + 200000) << "bytes held: " << (after - before);
    }
}

// F7 again lets the listing it shows go before it assembles: the window held the old
// assembly, listing and all, until the new one was made, two at once.
TEST_F(EditorFixture, AssembleAgainLetsTheShownListingGoFirst)
{
    write(QStringLiteral("p.asm"), faulty);
    open(QStringLiteral("p.asm"));
    dialogs.script_messages({platform::Answer::ok});
    trigger(asmedit::cmd::menuassemble);
    std::weak_ptr<const assembler::AssemblyListing> first = w->shown_listing();
    ASSERT_FALSE(first.expired());
    bool gone_while_assembling = false;
    pacer.then([&] { return w->progress_frame()->isVisible(); },
               [&] { gone_while_assembling = first.expired(); });
    dialogs.script_messages({platform::Answer::ok});
    trigger(asmedit::cmd::menuassemble);
    EXPECT_TRUE(gone_while_assembling);
    EXPECT_NE(w->shown_listing(), nullptr);
}

// The question before an assembly saves over its file changed elsewhere: Cancel (or
// Escape) emptied the listing pane and dropped the error marks and Go To Next Error,
// which the command cleared before it asked. Every pane stays as it was.
TEST_F(EditorFixture, CancelAtTheChangedElsewhereQuestionLeavesEveryPaneAsItWas)
{
    struct Case {
        const char* what;
        const char* command;
        bool escape;
    };
    const Case cases[] = {
        {"Assemble, Cancel", asmedit::cmd::menuassemble, false},
        {"Assemble, Escape", asmedit::cmd::menuassemble, true},
        {"Assemble & Load, Cancel", asmedit::cmd::menuassembleload, false},
    };
    write(QStringLiteral("p.asm"), faulty);
    open(QStringLiteral("p.asm"));
    dialogs.script_messages({platform::Answer::ok});
    trigger(asmedit::cmd::menuassemble);
    const std::shared_ptr<const assembler::AssemblyListing> shown = w->shown_listing();
    ASSERT_NE(shown, nullptr);
    const QString text = listing().editor_text();
    const std::vector<int> rows = corvantis_test::reached_marks(listing());
    ASSERT_EQ(rows.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(QStringLiteral("p.asm"), faulty + "\tNOP ; written elsewhere\r\n");
        source().goto_line(1);
        dialogs.clear_shown();
        if (c.escape) dialogs.script_escape();
        else dialogs.script_messages({platform::Answer::cancel});
        trigger(c.command);
        ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("changed outside")));
        EXPECT_EQ(w->shown_listing(), shown);
        EXPECT_EQ(listing().editor_text(), text);
        EXPECT_EQ(corvantis_test::reached_marks(listing()), rows);
        EXPECT_EQ(source().marker_lines(platform::SourceEditor::error_line),
                  (std::vector<int>{2, 4, 5}));
        ASSERT_TRUE(w->action(asmedit::cmd::menu5)->isVisible());
        w->action(asmedit::cmd::menu5)->trigger();
        EXPECT_EQ(source().caret_line(), 2);
        EXPECT_EQ(listing().caret_line(), rows[0]);
        EXPECT_THAT(shell_calls.calls, testing::Not(testing::Contains("clear_memory")));
    }
}

TEST_F(EditorFixture, AssembleOfASourcePastTheBoundOnLinesSaysWhyWithNoErrorCount)
{
    write(QStringLiteral("p.asm"),
          QByteArray(static_cast<qsizetype>(*platform::source_bound.line_limit), '\n') + "\tNOP");
    open(QStringLiteral("p.asm"));
    for (const QString& f : outputs) write(f, "stale");
    trigger(asmedit::cmd::menuassemble);
    EXPECT_EQ(dialogs.messages().join(QStringLiteral(" | ")).toStdString(),
              (QStringLiteral("The file ") + folder
               + QStringLiteral("p.asm has 1000001 lines, more than the 1000000 lines a source "
                                "may have, and is not assembled."))
                  .toStdString());
    for (const QString& f : outputs) EXPECT_FALSE(exists(f)) << f.toStdString();
    EXPECT_FALSE(w->action(asmedit::cmd::menu5)->isVisible());
}

// F7 saves the text with its marks line, after a line end of its own, and makes every
// line end CR LF: a source opened within the bounds was refused as one line or 45 bytes
// over them, and Reload refused the window's own save. What counts is the text as the
// user sees it; a line or a byte more is refused naming the user's count.
TEST_F(EditorFixture, AssembleThroughTheEditorsSaveCountsTheUsersText)
{
    const auto limit = static_cast<qsizetype>(platform::source_bound.limit);
    const auto lines = static_cast<qsizetype>(*platform::source_bound.line_limit);
    // Exactly 16 MB in comment lines of 4 KB, with bare LF line ends that the editor
    // makes CR LF.
    const QByteArray comment = "; " + QByteArray(4093, 'x') + "\n";
    const QByteArray sixteen = comment.repeated(limit / comment.size());
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray typed;      // at the end before the second F7
        const char* refusal;   // of the second F7; %1 the file's size as it saved it
    };
    const Case cases[] = {
        {"1,000,000 lines ending in a line end", QByteArray(lines, '\n'), "\r\n",
         " has 1000001 lines, more than the 1000000 lines a source may have, and is not "
         "assembled."},
        {"16 MB", sixteen, "x",
         " has %1 bytes, 16777217 as a source counts them, more than the 16 MB a source may "
         "have, and is not assembled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(QStringLiteral("p.asm"), c.file);
        open(QStringLiteral("p.asm"));
        source().toggle_bookmark(1);   // the marks line holds a mark
        dialogs.clear_shown();
        trigger(asmedit::cmd::menuassemble);
        EXPECT_TRUE(read(QStringLiteral("p.asm")).endsWith("info:1,1|"));
        EXPECT_TRUE(dialogs.shown().empty())
            << dialogs.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(exists(QStringLiteral("p.obj")));
        // Its own save, past 16 MB on disk, is read back with its marks.
        const QByteArray text = source().editor_bytes();
        trigger(asmedit::cmd::menureload);
        EXPECT_TRUE(dialogs.shown().empty())
            << dialogs.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(source().editor_bytes(), text);
        EXPECT_EQ(source().marker_lines(platform::SourceEditor::bookmark), std::vector<int>{1});
        source().set_caret_position(platform::SourceEditor::caret_end);
        source().insert_text(QString::fromLatin1(c.typed));
        trigger(asmedit::cmd::menuassemble);
        QString refusal = QString::fromLatin1(c.refusal);
        if (refusal.contains(QStringLiteral("%1")))
            refusal = refusal.arg(QFileInfo(folder + QStringLiteral("p.asm")).size());
        EXPECT_EQ(dialogs.messages().join(QStringLiteral(" | ")).toStdString(),
                  (QStringLiteral("The file ") + folder + QStringLiteral("p.asm") + refusal)
                      .toStdString());
        EXPECT_FALSE(exists(QStringLiteral("p.obj")));
    }
}

TEST_F(EditorFixture, AssembleRefusesAnEmptyEditorAndStopsSilentlyWithoutAName)
{
    trigger(asmedit::cmd::menuassemble);
    EXPECT_THAT(dialogs.popups(), ElementsAre("The editor is empty."));
    type_source(good);
    dialogs.clear_shown();
    trigger(asmedit::cmd::menuassemble);   // Save As cancelled
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, platform::ScriptedDialogService::Shown::Kind::save_file);
    EXPECT_EQ(w->shown_listing(), nullptr);
    EXPECT_TRUE(listing().is_empty());
}

TEST_F(EditorFixture, AssembleAndLoadFillsMemoryThroughTheShellsLoader)
{
    options.obj_load_offset = 0x8000;
    type_source(good);
    dialogs.script_files({{folder + QStringLiteral("p"), 1}});
    m.memory[0x1234] = 0x55;   // cleared by the load
    QTest::keyClick(w.get(), Qt::Key_F8);
    EXPECT_THAT(shell_calls.calls, ElementsAre("disable_main_menus", "clear_memory",
                                               "load_program_file p.obj", "enable_main_menus"));
    EXPECT_EQ(m.memory[0x8000], 0x3E);
    EXPECT_EQ(m.memory[0x8003], 0xFC);
    EXPECT_EQ(m.memory[0x1234], 0);
    EXPECT_EQ(read(QStringLiteral("p.asm")).left(good.size()), good);

    // With errors nothing is loaded.
    shell_calls.calls.clear();
    type_source(faulty);
    dialogs.script_messages({platform::Answer::ok});
    trigger(asmedit::cmd::menuassembleload);
    EXPECT_TRUE(shell_calls.calls.empty());
    EXPECT_EQ(m.memory[0x8000], 0x3E);
}

// Assemble & Load waited for its load's notices in an event loop of its own, holding
// its folder and its hold, and a press meanwhile ran inside it and held it longer still.
// Nothing follows its load: the command ends with it, whatever notices still show.
TEST_F(EditorFixture, AssembleAndLoadEndsWithItsLoad)
{
    type_source(good);
    dialogs.script_files({{folder + QStringLiteral("p.asm"), 1}});
    shell_calls.notices_showing = true;
    trigger(asmedit::cmd::menuassembleload);
    EXPECT_EQ(shell_calls.loads, 1u);
    EXPECT_EQ(m.memory[0], 0x3E);
    EXPECT_EQ(shell_calls.notice_looks, 0);
    EXPECT_FALSE(ctx.commands_under_way.any());
}

TEST_F(EditorFixture, MenusAndPanesAreLockedWhileAssemblingAndCommandsWait)
{
    write(QStringLiteral("p.asm"), faulty);
    open(QStringLiteral("p.asm"));
    bool menus = true, source_editable = true, popup_shown = true;
    pacer.then(
        [&] { return w->progress_frame()->isVisible(); },
        [&] {
            menus = w->menu(asmedit::cmd::menu1)->menuAction()->isEnabled()
                    || w->menu(asmedit::cmd::menu3)->menuAction()->isEnabled();
            source_editable = !source().isReadOnly();
            trigger(asmedit::cmd::menuassemble);   // the running assembly is not entered again
            trigger(asmedit::cmd::menunew);        // nor is the source changed under it
            // The right button's Edit menu is refused as the menu bar's is.
            QTest::mousePress(source().viewport(), Qt::RightButton, {}, QPoint(60, 10));
            popup_shown = w->menu(asmedit::cmd::menu2)->isVisible();
        });
    dialogs.script_messages({platform::Answer::ok});
    trigger(asmedit::cmd::menuassemble);
    EXPECT_FALSE(menus);
    EXPECT_FALSE(source_editable);
    EXPECT_FALSE(popup_shown);
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(source().editor_bytes(), faulty);
    EXPECT_FALSE(w->assembling());
    EXPECT_TRUE(w->menu(asmedit::cmd::menu1)->menuAction()->isEnabled());
    EXPECT_TRUE(source().editing_enabled());
}

TEST_F(EditorFixture, OutputOptionsAreReadAtLoad)
{
    struct Case {
        int copy;
        const char* ext;
        const char* hex;
        const char* caption;
        const char* ext_after;
        bool copy_after;
        bool hex_checked;
    };
    const Case cases[] = {
        {0, "hex", "OFF", "Generate OBJ File Copy (Set Extension)", "bin", false, false},
        {1, "z80", "ON", "Generate OBJ File Copy (Z80 Extension)", "z80", true, true},
        // A stored extension the prompt refuses switches the copy off.
        {1, "hex", "ON", "Generate OBJ File Copy (Set Extension)", "bin", false, true},
        {1, "asm", "ON", "Generate OBJ File Copy (Set Extension)", "bin", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        w->close();
        store.save_setting_long("Generate OBJ File Copy", c.copy);
        store.save_setting("Generate OBJ File Copy Extension", c.ext);
        store.save_setting("Generate HEX File Also", c.hex);
        w->open_window();
        EXPECT_EQ(w->action(asmedit::cmd::menuobjcopy)->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(w->action(asmedit::cmd::menuobjcopy)->isChecked(), c.copy_after);
        EXPECT_EQ(store.get_setting("Generate OBJ File Copy Extension", ""), c.ext_after);
        EXPECT_EQ(store.get_setting_long("Generate OBJ File Copy", -1), c.copy_after ? 1 : 0);
        EXPECT_EQ(w->action(asmedit::cmd::menusavehex)->isChecked(), c.hex_checked);
    }
}

// With "asm" stored as the copy's extension, Assemble deleted the source it had just
// saved, as a stale copy. Such an extension makes no copy and deletes nothing.
TEST_F(EditorFixture, StoredCopyExtensionOfTheSourceNeverDeletesTheSource)
{
    write(QStringLiteral("p.asm"), good);
    open(QStringLiteral("p.asm"));
    for (const char* ext : {"asm", "ASM", "lst"}) {
        SCOPED_TRACE(ext);
        store.save_setting_long("Generate OBJ File Copy", 1);   // edited while the window is open
        store.save_setting("Generate OBJ File Copy Extension", ext);
        trigger(asmedit::cmd::menuassemble);
        EXPECT_TRUE(read(QStringLiteral("p.asm")).startsWith(good));   // then the marks line
        EXPECT_TRUE(listing().editor_text().startsWith(QStringLiteral("-----")));
        EXPECT_TRUE(exists(QStringLiteral("p.lst")));
        EXPECT_TRUE(exists(QStringLiteral("p.obj")));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(EditorFixture, AssembleAndLoadDuringARunStopsItAndLoadsOnTheRetry)
{
    type_source(good);
    dialogs.script_files({{folder + QStringLiteral("p.asm"), 1}});
    trigger(asmedit::cmd::menusaveas);
    shell_calls.running = true;
    trigger(asmedit::cmd::menuassembleload);
    EXPECT_THAT(shell_calls.calls, ElementsAre("stop"));
    EXPECT_TRUE(w->retry_armed());
    EXPECT_FALSE(exists(QStringLiteral("p.obj")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.memory[0] == 0x3E; }, 2000));
    EXPECT_THAT(shell_calls.calls, ElementsAre("stop", "disable_main_menus", "clear_memory",
                                               "load_program_file p.obj", "enable_main_menus"));
    EXPECT_FALSE(w->retry_armed());
}

TEST_F(EditorFixture, AssembleAndLoadWithoutStoppingAssemblesButLoadsNothing)
{
    store.save_setting_long("Assemble and Load Stops Simulation", 0);
    type_source(good);
    dialogs.script_files({{folder + QStringLiteral("p.asm"), 1}});
    trigger(asmedit::cmd::menusaveas);
    dialogs.clear_shown();
    shell_calls.running = true;
    trigger(asmedit::cmd::menuassembleload);
    EXPECT_TRUE(shell_calls.calls.empty());
    EXPECT_THAT(dialogs.popups(), ElementsAre("Please stop the simulation first."));
    EXPECT_TRUE(exists(QStringLiteral("p.obj")));
    EXPECT_EQ(m.memory[0], 0);
}

TEST_F(EditorFixture, EditMenuRunCommandsGoToTheShellOrAreRefused)
{
    EXPECT_FALSE(w->action(asmedit::cmd::menustop)->isVisible());
    trigger(asmedit::cmd::menustart);
    shell_calls.rate = shell::SimRate::fast;
    trigger(asmedit::cmd::menustep);
    trigger(asmedit::cmd::menustart);
    w->prepare_assembler_edit_menu();
    EXPECT_TRUE(w->action(asmedit::cmd::menustop)->isVisible());
    EXPECT_TRUE(w->action(asmedit::cmd::menuresume6)->isVisible());
    trigger(asmedit::cmd::menuresume6);
    shell_calls.rate = shell::SimRate::step_by_step;
    trigger(asmedit::cmd::menustep);
    trigger(asmedit::cmd::menustop);
    EXPECT_THAT(shell_calls.calls, ElementsAre("start", "select_rate 6", "step", "stop"));
    EXPECT_THAT(dialogs.popups(), ElementsAre("Simulation is not in Step By Step mode...",
                                              "Simulation already running..."));
}

TEST_F(EditorFixture, OutputOptionsAreAskedCheckedAndStored)
{
    QAction* copy = w->action(asmedit::cmd::menuobjcopy);
    struct Case {
        const char* answer;
        bool accepted;
        const char* caption;
    };
    const Case cases[] = {
        {"ab", false, "Generate OBJ File Copy (Set Extension)"},
        {"a_cd", false, "Generate OBJ File Copy (Set Extension)"},
        {"HEX", false, "Generate OBJ File Copy (Set Extension)"},   // would replace the HEX file
        {".BIN", true, "Generate OBJ File Copy (BIN Extension)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.script_inputs({{QString::fromLatin1(c.answer)}});
        copy->trigger();
        EXPECT_EQ(copy->isChecked(), c.accepted);
        EXPECT_EQ(copy->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(store.get_setting_long("Generate OBJ File Copy", -1), c.accepted ? 1 : 0);
    }
    EXPECT_EQ(dialogs.popups()[0], QStringLiteral("Incorrect file extension entered 'ab'."));
    EXPECT_EQ(store.get_setting("Generate OBJ File Copy Extension", ""), "bin");
    copy->trigger();   // off again
    EXPECT_FALSE(copy->isChecked());

    dialogs.script_inputs({{QStringLiteral("f")}, {QStringLiteral("FFF")}, {QString(), true}});
    for (int i = 0; i < 3; ++i) trigger(asmedit::cmd::menuobjfill);
    EXPECT_EQ(store.get_setting_long("OBJ File Fill Value", -1), 15);
    EXPECT_EQ(dialogs.popups().last(), QStringLiteral("Incorrect value entered 'FFF'."));

    dialogs.script_inputs({{QStringLiteral("100")}, {QStringLiteral("abcde")}});
    trigger(asmedit::cmd::menuoffset);
    trigger(asmedit::cmd::menuoffset);
    EXPECT_EQ(store.get_setting_long("Starting Address For OBJ Files Creation", -1), 0x100);
    EXPECT_EQ(dialogs.popups().last(), QStringLiteral("Wrong entry!"));

    trigger(asmedit::cmd::menusavehex);
    EXPECT_EQ(store.get_setting("Generate HEX File Also", ""), "OFF");
}

TEST_F(EditorFixture, SplitterKeepsThePanesBetweenAQuarterAndThreeQuarters)
{
    w->resize(600, 700);
    QWidget* bar = w->splitter();
    const int h = w->centralWidget()->height();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, -2000), bar->mapToGlobal(QPointF(10, -2000)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 2));
    EXPECT_EQ(store.get_setting_long("Assembler Line Position", 0), 2500);
    EXPECT_NEAR(bar->y(), h / 4, 1);
    store.save_setting_long("Assembler Line Position", 9000);   // out of range: corrected
    w->resize(620, 700);
    EXPECT_EQ(store.get_setting_long("Assembler Line Position", 0), 7500);
    EXPECT_EQ(source().height(), bar->y() - 7 - source().y());
    EXPECT_EQ(listing().y(), bar->y() + 8);
}

}   // namespace
