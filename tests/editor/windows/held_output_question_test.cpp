// What a window holding a command's output with unsaved edits is asked, by what stands at
// the output's name: only where the command will write there, and what it will do there.
#include "tests/editor/windows/writing_commands.h"

#include "shell/run/run_control.h"

#include <cerrno>
#include <cstring>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;

// What another program left at the output's name after the window read it.
enum class Stands { folder, fifo, read_only, others_file, gone, link_to_missing, file };

// The commands, the output each writes at a name the window holds.
enum class Writes { assemble, assemble_load, tasm, compile, start_log, start_io };

struct HeldOutput : WritingCommands {
    QString logs = ctx.data_folder;

    // The command run as the user runs it; Start runs two steps of OUT (1),A and stops.
    void run_command(Writes w)
    {
        switch (w) {
        case Writes::assemble: return run(writing_commands[0]);
        case Writes::assemble_load: return run(writing_commands[1]);
        case Writes::tasm: return run(writing_commands[2]);
        case Writes::compile: return run(writing_commands[3]);
        case Writes::start_log:
        case Writes::start_io: break;
        }
        shell::RunControl& control = MainFixture::run;
        control.select_rate(shell::SimRate::step_by_step);
        const std::uint8_t program[] = {0x3E, 0x05, 0xD3, 0x01};   // LD A,5; OUT (1),A
        std::copy(std::begin(program), std::end(program), m.memory.begin());
        window->action(QString::fromLatin1(shell::cmd::menustart))->trigger();
        if (!control.state.sim_running) return;
        control.step();
        control.step();
        control.stop();
    }
    // The output the window holds, its source in place and open in its window.
    QString prepare(Writes w)
    {
        new_row();
        options.opt_logging = w == Writes::start_log;
        options.opt_log_io = w == Writes::start_io;
        switch (w) {
        case Writes::assemble:
        case Writes::assemble_load:
        case Writes::tasm:
            open_file(*assembler, put(QStringLiteral("prog.asm"), asm_source));
            return at(QStringLiteral("prog.lst"));
        case Writes::compile:
            open_file(*basic, put(QStringLiteral("prog.bas"), basic_source));
            return at(QStringLiteral("prog.asm"));
        case Writes::start_log: return logs + QStringLiteral("log.txt");
        case Writes::start_io: break;
        }
        return logs + QStringLiteral("io.txt");
    }
};

// What a write at the name does, as the question must say it; empty where it writes
// nothing there and nothing may be asked.
QString question_says(Writes w, Stands s)
{
    switch (s) {
    case Stands::folder:
    case Stands::fifo:
    case Stands::read_only: return {};
    // The outputs never replace another user's file; the port log adds to one it may
    // write.
    case Stands::others_file:
        return w == Writes::start_io ? QStringLiteral(" will add to ") : QString();
    case Stands::gone: return QStringLiteral(" will write a new file at ");
    // The link is replaced, never written through.
    case Stands::link_to_missing: return QStringLiteral(" will write a new file over ");
    case Stands::file:
        return w == Writes::start_io ? QStringLiteral(" will add to ")
                                     : QStringLiteral(" will write a new file over ");
    }
    return {};
}

// The writer's reason where it refuses, after the output's name.
QString refusal_of(Stands s)
{
    switch (s) {
    case Stands::folder:
    case Stands::fifo: return QStringLiteral(" is not a regular file; it was not written.");
    case Stands::read_only: return QStringLiteral(" is read-only; it was not written.");
    case Stands::others_file:
        return QStringLiteral(" was not replaced: it is another user's file.");
    default: return {};
    }
}

// A window held prog.lst (or a compile's prog.asm, or log.txt) with unsaved edits, and
// another program made the name a folder, a FIFO or a read-only file: F7 asked "... will
// write a new file over ...", where it then wrote nothing ("... is not a regular file; it
// was not written."), and Yes led through a Save As for nothing. The same for a link to a
// missing file, taken for nothing at the name ("at"), which the command replaces. Asked
// only where the command writes, saying at, over or add to as it then does; where it
// writes nothing, no question, the writer's reason, and the window keeps its edits and
// what stands there stays.
TEST_F(HeldOutput, AWindowIsAskedOnlyWhereTheCommandWritesAndHearsWhatItDoes)
{
    ASSERT_TRUE(assembler && basic && second);
    const std::pair<const char*, Writes> commands[] = {
        {"Assemble", Writes::assemble},        {"Assemble & Load", Writes::assemble_load},
        {"Assemble With TASM", Writes::tasm},  {"Compile", Writes::compile},
        {"Start, log.txt", Writes::start_log}, {"Start, io.txt", Writes::start_io},
    };
    const std::pair<const char*, Stands> stands[] = {
        {"a folder", Stands::folder},
        {"a FIFO", Stands::fifo},
        {"a read-only file", Stands::read_only},
        {"another user's file", Stands::others_file},
        {"nothing (gone)", Stands::gone},
        {"a link to a missing file", Stands::link_to_missing},
        {"a file", Stands::file},
    };
    std::set<std::string> not_run;
    for (const auto& [command, w] : commands) {
        for (const auto& [what, s] : stands) {
            if (s == Stands::others_file && ::geteuid() != 0) {
                not_run.insert(std::string(what) + ": only root may give a file to another user");
                continue;
            }
            SCOPED_TRACE(std::string(command) + ", " + what);
            const QString held = prepare(w);
            const std::string name = shell::byte_path(held);
            const QString missing = at(QStringLiteral("missing.txt"));
            {
                QFile f(held);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
                f.write("an older file\r\n");
            }
            open_file(*second, held);
            second->source_pane()->insert_text(QStringLiteral("typed "));
            ASSERT_TRUE(QFile::remove(held));
            switch (s) {
            case Stands::folder:
                ASSERT_EQ(::mkdir(name.c_str(), 0755), 0) << std::strerror(errno);
                break;
            case Stands::fifo:
                ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0) << std::strerror(errno);
                break;
            case Stands::read_only:
            case Stands::others_file:
            case Stands::file: {
                QFile f(held);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("theirs\r\n");
                f.close();
                if (s == Stands::read_only) {
                    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
                }
                if (s == Stands::others_file) {
                    ASSERT_TRUE(give_to_another_user(held));
                }
                break;
            }
            case Stands::gone: break;
            case Stands::link_to_missing: link(held, missing); break;
            }
            const QString says = question_says(w, s);
            // No lets the edits go: the command then writes as it said.
            if (!says.isEmpty()) dialogs.script_messages({Answer::no});
            dialogs.clear_shown();
            run_command(w);
            dialogs.clear_script();
            const QString told = dialogs.messages().join('|');
            const QStringList questions =
                dialogs.messages().filter(QStringLiteral(", which has unsaved edits here."));
            if (says.isEmpty()) {
                EXPECT_EQ(questions, QStringList{}) << told.toStdString();
                const QString reason = QDir::toNativeSeparators(held) + refusal_of(s);
                EXPECT_EQ(dialogs.messages().filter(reason).size(), 1) << told.toStdString();
                // Nothing lost: the window's edits, and what stands at the name.
                EXPECT_TRUE(second->modified());
                EXPECT_TRUE(second->source_pane()->editor_bytes().startsWith("typed "));
                EXPECT_EQ(second->file_path(), held);
                struct stat st {};
                ASSERT_EQ(::lstat(name.c_str(), &st), 0);
                if (s == Stands::folder) {
                    EXPECT_TRUE(S_ISDIR(st.st_mode));
                }
                if (s == Stands::fifo) {
                    EXPECT_TRUE(S_ISFIFO(st.st_mode));
                }
                if (s == Stands::read_only || s == Stands::others_file) {
                    EXPECT_EQ(read(held), "theirs\r\n");
                }
            } else {
                const QString question =
                    (w == Writes::compile     ? QStringLiteral("The compilation")
                     : w == Writes::tasm      ? QStringLiteral("The TASM assembly")
                     : w == Writes::start_log ? QStringLiteral("The simulation")
                     : w == Writes::start_io  ? QStringLiteral("The simulation")
                                              : QStringLiteral("The assembly"))
                    + says + QDir::toNativeSeparators(held)
                    + QStringLiteral(
                        ", which has unsaved edits here.\r\n"
                        "Do you want to save the edits under another name first?")
                    + named_file(every_editor[2], held);
                EXPECT_EQ(questions, QStringList{question}) << told.toStdString();
                // What it said it did: a new file at the name, never through the link,
                // or the run's lines added to the file there.
                EXPECT_FALSE(QFileInfo(held).isSymLink());
                EXPECT_TRUE(QFileInfo(held).isFile());
                EXPECT_FALSE(QFileInfo::exists(missing));
                const QByteArray now = read(held);
                if (says == QStringLiteral(" will add to ")) {
                    EXPECT_TRUE(now.startsWith("theirs\r\n")) << now.toStdString();
                    EXPECT_GT(now.size(), 8);
                } else {
                    EXPECT_FALSE(now.contains("theirs")) << now.toStdString();
                }
            }
            // The next row's files start afresh.
            if (s == Stands::folder) ::rmdir(name.c_str());
            else ::unlink(name.c_str());
        }
    }
    if (!not_run.empty()) {
        std::string rows;
        for (const std::string& r : not_run) rows += "\n  " + r;
        GTEST_SKIP() << "rows not run:" << rows;
    }
}

}   // namespace
