// What Start asks of a window holding a log the run writes, and what the window takes at
// Stop.
#include "tests/editor/windows/every_editor.h"

#include "shell/run/run_control.h"

#include <unistd.h>

namespace {

using namespace every_editor_test;

// The second BASIC editor, open, and a run that logs both files into the test's folder.
struct RunLogs : EveryEditor {
    editor::SourceFileWindow* second = open_editor(Form::basic_editor_2);
    RunLogs()
    {
        // The test's files are the logs' folder, the data folder the run control was made
        // with: its port lines go to the io.txt it named then.
        folder = ctx.data_folder;
        options.last_path = folder;
        options.opt_logging = true;
        options.opt_log_io = true;
    }
};

// A window holding io.txt with unsaved edits was asked "The simulation will write a new
// file over ...io.txt", but the run adds its port lines to that file; and where io.txt
// has other names or is a link, which the run replaces by a new file, it was asked
// "will add to". The question says what the run does to the held log: it adds to an
// io.txt of one name, it writes a new io.txt over one with other names or a link, it
// writes log.txt anew.
TEST_F(RunLogs, StartAsksAWindowHoldingALogWhatTheRunDoesToIt)
{
    ASSERT_NE(second, nullptr);
    enum class Stands { file, other_names, link };
    struct Case {
        const char* what;
        const char* log;
        Stands stands;
        const char* does;
    };
    const Case cases[] = {
        {"io.txt", "io.txt", Stands::file, " will add to "},
        {"io.txt with another name", "io.txt", Stands::other_names, " will write a new file over "},
        {"io.txt the user's link", "io.txt", Stands::link, " will write a new file over "},
        {"log.txt", "log.txt", Stands::file, " will write a new file over "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window holds the log by its name; its bytes are another name's too, or the
        // file the user's link there leads to.
        const QString held = folder + QString::fromLatin1(c.log);
        const QString notes = folder + QStringLiteral("notes.txt");
        QFile::remove(held);
        QFile::remove(notes);
        if (c.stands == Stands::file) write(QString::fromLatin1(c.log), "an older log\r\n");
        else write(QStringLiteral("notes.txt"), "an older log\r\n");
        if (c.stands == Stands::other_names) {
            ASSERT_EQ(
                ::link(QFile::encodeName(notes).constData(), QFile::encodeName(held).constData()),
                0);
        }
        if (c.stands == Stands::link) {
            ASSERT_TRUE(QFile::link(notes, held));
        }
        open_file(*second, held);
        second->source_pane()->insert_text(QStringLiteral("typed "));
        dialogs.clear_shown();
        dialogs.script_messages({Answer::cancel});
        window->action(QString::fromLatin1(shell::cmd::menustart))->trigger();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("The simulation") + QString::fromLatin1(c.does)
                              + QDir::toNativeSeparators(held)
                              + QStringLiteral(", which has unsaved edits here.\r\n"
                                               "Do you want to save the edits under another "
                                               "name first?")
                              + named_file(every_editor[2], held)});
        EXPECT_FALSE(run.state.sim_running);
        EXPECT_EQ(read(held), "an older log\r\n");
        dialogs.clear_script();
    }
}

// Start asked a window holding log.txt (or io.txt) with unsaved edits, and No let them
// go; but Start's own command ended at once and took the answer with it, so at Stop the
// window kept its old edited text, marked modified, beside the run's log. The answer
// holds until Stop hands the log over: the window shows the run's output, unmodified.
// Cancel keeps the edits and runs nothing.
TEST_F(RunLogs, EditsLetGoAtStartGoWhenStopHandsTheLogsOver)
{
    ASSERT_NE(second, nullptr);
    run.select_rate(shell::SimRate::step_by_step);
    struct Case {
        const char* log;
        Answer answer;
    };
    const Case cases[] = {{"log.txt", Answer::no},
                          {"io.txt", Answer::no},
                          {"log.txt", Answer::cancel},
                          {"io.txt", Answer::cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.log) + (c.answer == Answer::no ? " No" : " Cancel"));
        const QString held = write(QString::fromLatin1(c.log), "an older log\r\n");
        open_file(*second, held);
        second->source_pane()->insert_text(QStringLiteral("typed "));
        // LD A,5; OUT (1),A: a port line for io.txt.
        const std::uint8_t program[] = {0x3E, 0x05, 0xD3, 0x01};
        std::copy(std::begin(program), std::end(program), m.memory.begin());
        dialogs.clear_shown();
        dialogs.script_messages({c.answer});
        window->action(QString::fromLatin1(shell::cmd::menustart))->trigger();
        run.step();
        run.step();
        run.stop();
        dialogs.clear_script();
        ASSERT_FALSE(run.state.sim_running);
        if (c.answer == Answer::cancel) {
            EXPECT_EQ(read(held), "an older log\r\n");
            EXPECT_TRUE(second->modified());
            EXPECT_TRUE(second->source_pane()->editor_bytes().startsWith("typed "));
            continue;
        }
        const QByteArray written = read(held);
        EXPECT_NE(written, "an older log\r\n");
        EXPECT_EQ(second->source_pane()->editor_bytes(), written);
        EXPECT_FALSE(second->modified());
    }
}

// Enable Logging on, the second BASIC editor holding log.txt, saved during the run (Yes
// to "changed outside"): at Stop it was told the file was no longer the command's output
// and that its text was no longer the file's, though the file there was its own save,
// and the next Save asked over it; with No at Start and edits saved since, it was left
// marked modified. A window's own save is its file at Stop: no box, not modified, its
// text the file's (io.txt's with the run's lines added to that save), and the next Save
// writes with no question.
TEST_F(RunLogs, AWindowsOwnSaveDuringTheRunIsItsFileAtStop)
{
    ASSERT_NE(second, nullptr);
    run.select_rate(shell::SimRate::step_by_step);
    options.opt_confirmations = false;   // the run's report a pop-up: every box is a fault
    struct Case {
        const char* log;
        bool no_at_start;   // edited before Start, and No to its question
    };
    const Case cases[] = {
        {"log.txt", false}, {"log.txt", true}, {"io.txt", false}, {"io.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.log) + (c.no_at_start ? ", No at Start" : ", unedited"));
        const QString held = write(QString::fromLatin1(c.log), "an older log\r\n");
        open_file(*second, held);
        SourceEditor& pane = *second->source_pane();
        if (c.no_at_start) pane.insert_text(QStringLiteral("typed "));
        // LD A,5; OUT (1),A; OUT (1),A: port lines before the save and after it.
        const std::uint8_t program[] = {0x3E, 0x05, 0xD3, 0x01, 0xD3, 0x01};
        std::copy(std::begin(program), std::end(program), m.memory.begin());
        dialogs.clear_shown();
        dialogs.script_messages({Answer::no});
        window->action(QString::fromLatin1(shell::cmd::menustart))->trigger();
        dialogs.clear_script();
        ASSERT_TRUE(run.state.sim_running);
        run.step();
        run.step();
        pane.set_caret_position(0);
        pane.insert_text(QStringLiteral("mine "));
        const QByteArray saved = pane.editor_bytes();
        dialogs.clear_shown();
        dialogs.script_messages({Answer::yes});
        command(*second, editor::cmd::menusave);
        dialogs.clear_script();
        // The run changed the file since the window read it: the question is true.
        EXPECT_EQ(dialogs.messages(),
                  QStringList{changed_elsewhere_question(every_editor[2], held)});
        ASSERT_TRUE(read(held).startsWith(saved));
        run.step();
        dialogs.clear_shown();
        run.stop();
        ASSERT_FALSE(run.state.sim_running);
        EXPECT_EQ(dialogs.messages(), QStringList{});
        EXPECT_FALSE(second->modified());
        const QByteArray file = read(held);
        EXPECT_TRUE(file.startsWith(saved));
        EXPECT_EQ(pane.editor_bytes(), file);
        pane.set_caret_position(0);
        pane.insert_text(QStringLiteral("more "));
        dialogs.clear_shown();
        command(*second, editor::cmd::menusave);
        EXPECT_EQ(dialogs.messages(), QStringList{});
        EXPECT_EQ(read(held), "more " + file);
        EXPECT_FALSE(second->modified());
    }
}

}   // namespace
