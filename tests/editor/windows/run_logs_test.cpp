// What Start asks of a window holding a log the run writes.
#include "tests/editor/windows/every_editor.h"

namespace {

using namespace every_editor_test;

// A window holding io.txt with unsaved edits was asked "The simulation will write a new
// file over ...io.txt", but the run adds its port lines to that file. The question says
// what the run does to the held log: it adds to io.txt, it writes log.txt anew.
TEST_F(EveryEditor, StartAsksAWindowHoldingALogWhatTheRunDoesToIt)
{
    editor::SourceFileWindow* second = open_editor(Form::basic_editor_2);
    ASSERT_NE(second, nullptr);
    ctx.data_folder = folder;
    options.opt_logging = true;
    options.opt_log_io = true;
    struct Case {
        const char* log;
        const char* does;
    };
    const Case cases[] = {
        {"io.txt", " will add to "},
        {"log.txt", " will write a new file over "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const QString held = write(QString::fromLatin1(c.log), "an older log\r\n");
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
