// What Start asks of a window holding a log the run writes.
#include "tests/editor/windows/every_editor.h"

#include <unistd.h>

namespace {

using namespace every_editor_test;

// A window holding io.txt with unsaved edits was asked "The simulation will write a new
// file over ...io.txt", but the run adds its port lines to that file; and where io.txt
// has other names or is a link, which the run replaces by a new file, it was asked
// "will add to". The question says what the run does to the held log: it adds to an
// io.txt of one name, it writes a new io.txt over one with other names or a link, it
// writes log.txt anew.
TEST_F(EveryEditor, StartAsksAWindowHoldingALogWhatTheRunDoesToIt)
{
    editor::SourceFileWindow* second = open_editor(Form::basic_editor_2);
    ASSERT_NE(second, nullptr);
    ctx.data_folder = folder;
    options.opt_logging = true;
    options.opt_log_io = true;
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
        if (c.stands == Stands::other_names)
            ASSERT_EQ(
                ::link(QFile::encodeName(notes).constData(), QFile::encodeName(held).constData()),
                0);
        if (c.stands == Stands::link) ASSERT_TRUE(QFile::link(notes, held));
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

}   // namespace
