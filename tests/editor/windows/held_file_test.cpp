// A window knows the file it shows and the links on its way by what a new file given
// one of their numbers cannot have: a removed file's number, or a removed link's, comes
// back for a new entry, and that entry is not taken for the window's.
#include "tests/editor/windows/writing_commands.h"

#include "platform/file_identity.h"
#include "shell/run/run_control.h"
#include "tests/support/as_another_user.h"
#include "tests/support/number_reuse.h"
#include "tests/support/temp_folder.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

struct RemovedFile : WritingCommands {
    // The run's logs, beside the removed file.
    enum class Log { none, log_txt, io_txt };

    // A removed number comes back for the rows: as root on an image of the test's own,
    // where the rows' folders are.
    corvantis_test::NumberReuseRows reuse;
    corvantis_test::TempFolder rows_folder;
    RemovedFile()
    {
        folder = shell::qt_path(rows_folder.path().string()) + QStringLiteral("/");
        options.last_path = folder;
    }

    void run_row(const WritingCommand* c, Log log);
};

// The second BASIC editor held notes.txt, unedited; another program removed it, and a
// command's new file took its number: the window showed the command's output, still
// titled notes.txt, nothing asked or told, its Undo emptied, and a Save wrote the output
// as notes.txt. The number comes back (nothing holds the file), but the new file was
// born later: the window keeps its text, title and Undo through every command, and its
// next Save makes notes.txt anew with its text.
void RemovedFile::run_row(const WritingCommand* c, Log log)
{
    new_row();
    fs::path was;   // the current folder, for a run's rows
    const QString target = c ? at(QString::fromLatin1(c->target).replace("%1", "prog")) : QString();
    if (c) {
        if (editor::SourceFileWindow* w = commanding(*c)) {
            const QString source = QString::fromLatin1(c->source);
            open_file(*w, put(source,
                              source.endsWith(QStringLiteral(".asm")) ? asm_source : basic_source));
            if (c->cmd == Cmd::autosave)
                w->source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
        }
    } else {
        // The port lines go to io.txt as the run was made to name it (in the current
        // folder), Stop's to the data folder's: both are the row's.
        ctx.data_folder = row;
        was = fs::current_path();
        fs::current_path(shell::byte_path(row));
        options.opt_logging = log == Log::log_txt;
        options.opt_log_io = log == Log::io_txt;
        // LD A,5; OUT (1),A: a port line for io.txt.
        const std::uint8_t program[] = {0x3E, 0x05, 0xD3, 0x01};
        std::copy(std::begin(program), std::end(program), m.memory.begin());
    }
    // The window's notes, typed and saved: its text is the file's, its Undo holds the
    // typing.
    const QString notes = put(QStringLiteral("notes.txt"), "someone's notes\r\n");
    open_file(*second, notes);
    second->source_pane()->insert_text(QStringLiteral("typed "));
    command(*second, editor::cmd::menusave);
    ASSERT_FALSE(second->modified());
    const QByteArray text = second->source_pane()->editor_bytes();
    ASSERT_EQ(read(notes), text);
    // Another program removes it; the number comes back.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(notes).constData(), &st), 0);
    ASSERT_TRUE(QFile::remove(notes));
    const corvantis_test::NumberReuse back =
        reuse.bring_back(shell::byte_path(row), st.st_ino,
                         [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "probe"; });
    if (!back.came_back) {
        if (!was.empty()) fs::current_path(was);
        return;
    }
    // The number free again, for the command's first new file.
    fs::remove(back.made);

    if (c) {
        if (!c->program_named) dialogs.script_files({{target, 1}});
        dialogs.clear_shown();
        run(*c);
    } else {
        dialogs.clear_shown();
        window->action(QString::fromLatin1(shell::cmd::menustart))->trigger();
        shell::RunControl& control = EveryEditor::run;   // the run, not the command
        control.step();
        control.step();
        control.stop();
        fs::current_path(was);
    }
    dialogs.clear_script();
    // The number came back for a new file above; the command's first new file in the
    // row's folder, where it writes one, takes it.

    EXPECT_EQ(second->source_pane()->editor_bytes(), text);
    EXPECT_EQ(second->file_path(), notes);
    EXPECT_TRUE(second->windowTitle().endsWith(QStringLiteral("notes.txt")))
        << second->windowTitle().toStdString();
    EXPECT_TRUE(second->source_pane()->isUndoAvailable());
    EXPECT_FALSE(second->modified());
    EXPECT_FALSE(QFileInfo::exists(notes));

    // Its next Save makes the file anew, with the window's text.
    command(*second, editor::cmd::menusave);
    EXPECT_EQ(read(notes), text);
    EXPECT_FALSE(second->modified());
    dialogs.clear_script();
}

TEST_F(RemovedFile, AWindowKeepsItsRemovedFilesTextThroughEveryCommandThatWritesANewFile)
{
    ASSERT_TRUE(assembler && basic && second && interactive && disassembler && log_viewer);
    for (const WritingCommand& c : writing_commands)
        reuse.run(c.what, [&] { run_row(&c, Log::none); });
    EveryEditor::run.select_rate(shell::SimRate::step_by_step);
    reuse.run("Start and Stop, log.txt", [&] { run_row(nullptr, Log::log_txt); });
    reuse.run("Start and Stop, io.txt", [&] { run_row(nullptr, Log::io_txt); });
    reuse.end();
}

// The second BASIC editor held old/out.obj, typed and saved; another program moved the
// file out, removed old and made folders until one had old's number: Save Memory As into
// that folder, and Assemble's prog.lst there, showed the command's file under the
// window's title, not modified, its Undo emptied; with an unsaved edit it asked whether
// to save the edits of a file it would not write. Which window holds an output is decided
// by the window's path as it leads now: a folder with the removed one's number at another
// name holds none of the window's files. Made again at the window's own path, it holds
// the window's name: the window is asked over its edits, or takes the command's file.
TEST_F(RemovedFile, AFolderWithTheRemovedFoldersNumberHoldsTheWindowsFileOnlyAtItsPath)
{
    ASSERT_TRUE(assembler && second);
    struct Case {
        const char* what;
        Cmd cmd;
        const char* name;   // the window's file, and the command's output in the new folder
        bool unsaved;
        bool at_its_path;   // the new folder is named old, as the removed one was
    };
    const Case cases[] = {
        {"Save Memory As", Cmd::save_memory, "out.obj", false, false},
        {"Save Memory As, an unsaved edit", Cmd::save_memory, "out.obj", true, false},
        {"Assemble", Cmd::assemble, "prog.lst", false, false},
        {"Assemble, an unsaved edit", Cmd::assemble, "prog.lst", true, false},
        {"Save Memory As, at its path", Cmd::save_memory, "out.obj", false, true},
        {"Assemble, an unsaved edit, at its path", Cmd::assemble, "prog.lst", true, true},
    };
    reuse.run_each(cases, [&](const Case& c) {
        new_row();
        const QString name = QString::fromLatin1(c.name);
        QDir().mkpath(at(QStringLiteral("old")));
        const QString held = put(QStringLiteral("old/") + name, "someone's notes\r\n");
        open_file(*second, held);
        second->source_pane()->insert_text(QStringLiteral("typed "));
        command(*second, editor::cmd::menusave);
        ASSERT_FALSE(second->modified());
        if (c.unsaved) second->source_pane()->insert_text(QStringLiteral("more "));
        const QByteArray text = second->source_pane()->editor_bytes();
        const fs::path old = shell::byte_path(row + QStringLiteral("old"));
        struct stat st {};
        ASSERT_EQ(::stat(old.c_str(), &st), 0);
        fs::rename(old / c.name, shell::byte_path(row + QStringLiteral("moved.txt")));
        fs::remove(old);
        const corvantis_test::NumberReuse back = reuse.bring_back(
            shell::byte_path(row), st.st_ino, [](const fs::path& p) { fs::create_directory(p); });
        if (!back.came_back) return;
        const QString folder = c.at_its_path ? QStringLiteral("old") : QStringLiteral("other");
        fs::rename(back.made, shell::byte_path(row + folder));
        const QString output = at(folder + QStringLiteral("/") + name);

        dialogs.clear_shown();
        if (c.unsaved && c.at_its_path) dialogs.script_messages({Answer::no});
        if (c.cmd == Cmd::assemble) {
            open_file(*assembler, put(folder + QStringLiteral("/prog.asm"), asm_source));
            run(writing_commands[0]);
        } else {
            dialogs.script_files({{output, 1}});
            run(writing_commands[8]);
        }
        dialogs.clear_script();
        ASSERT_TRUE(QFileInfo::exists(output)) << "the command wrote no " << c.name;
        const QStringList asked = dialogs.messages().filter(QStringLiteral("unsaved edits here"));
        EXPECT_EQ(asked.size(), c.unsaved && c.at_its_path ? 1 : 0)
            << dialogs.messages().join('|').toStdString();
        EXPECT_EQ(second->file_path(), held);
        EXPECT_TRUE(second->windowTitle().endsWith(name)) << second->windowTitle().toStdString();
        if (c.at_its_path) {
            // Its name's new file, the command's: taken where the edits gave way.
            EXPECT_EQ(second->source_pane()->editor_bytes(), read(held));
            EXPECT_FALSE(second->modified());
            return;
        }
        EXPECT_EQ(second->source_pane()->editor_bytes(), text);
        EXPECT_TRUE(second->source_pane()->isUndoAvailable());
        EXPECT_EQ(second->modified(), c.unsaved);
        if (c.unsaved) second->source_pane()->undo();
    });
    reuse.end();
}

// Where the file system gives no birth time, a new file given a removed file's number
// cannot be told from it by any number kept. A command holds what it wrote until its
// hand-over: the window takes the command's file at its name, and a file another program
// put at the name before the hand-over is no longer the command's output.
TEST_F(RemovedFile, WithoutBirthTimesAWindowTakesTheCommandsFileAndNoOther)
{
    ASSERT_TRUE(second);
    corvantis_test::set_no_birth_times(true);
    const corvantis_test::NoBirthTimesEnd seam_ends;
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another file at the name at the hand-over" : "the command's file");
        new_row();
        const QString notes = put(QStringLiteral("out.obj"), "someone's notes\r\n");
        open_file(*second, notes);
        second->source_pane()->insert_text(QStringLiteral("typed "));
        command(*second, editor::cmd::menusave);
        ASSERT_FALSE(second->modified());
        const QByteArray text = second->source_pane()->editor_bytes();
        ASSERT_TRUE(QFile::remove(notes));
        HandOverHook hook{holders};
        ctx.file_holders = &hook;
        if (replaced)
            hook.before = [&] {
                const QString other = put(QStringLiteral("other.obj"), "another program's\r\n");
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(notes).constData()),
                          0);
            };
        dialogs.clear_shown();
        dialogs.script_files({{notes, 1}});
        run(writing_commands[8]);   // Save Memory As out.obj
        dialogs.clear_script();
        ctx.file_holders = &holders;
        ASSERT_TRUE(QFileInfo::exists(notes));
        EXPECT_EQ(second->file_path(), notes);
        if (!replaced) {
            EXPECT_EQ(second->source_pane()->editor_bytes(), read(notes));
            EXPECT_FALSE(second->modified());
            continue;
        }
        // Told once; the text stays, no longer the file's, so a Save asks first.
        EXPECT_EQ(dialogs.messages().filter(QStringLiteral("no longer")).size(), 1)
            << dialogs.messages().join('|').toStdString();
        EXPECT_EQ(second->source_pane()->editor_bytes(), text);
        dialogs.clear_shown();
        dialogs.script_messages({Answer::no});
        command(*second, editor::cmd::menusave);
        dialogs.clear_script();
        EXPECT_FALSE(dialogs.messages().filter(QStringLiteral("Save over it?")).isEmpty())
            << dialogs.messages().join('|').toStdString();
        EXPECT_EQ(read(notes), "another program's\r\n");
    }
}

// Another user's folder ddir held their link cur to their 0777 folder dshare; the
// assembler opened ddir/cur/x.asm (their link in their own folder, which may be
// followed). That user removed cur and made links to the user's private 0700 folder until
// one had cur's number, and put it in cur's place: Ctrl+S wrote the window's text into
// the private folder, over a file there or as a new one, with no question. The same with
// their link at the file's own name. The window knows the links it passed by their birth
// time and text, which the new link does not share, and the save is refused with the
// reason, no question first, the private folder untouched.
TEST_F(EveryEditor, ASaveFollowsNoLinkOfAnotherUserMadeAgainWithTheOldLinksNumber)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    editor::SourceFileWindow* assembler = open_editor(Form::assembler_editor);
    ASSERT_NE(assembler, nullptr);
    store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
    struct Case {
        const char* what;
        bool at_name;   // the link stands at x.asm itself, not on the way to it
        bool target;    // the private file the new link leads to exists
    };
    const Case cases[] = {
        {"their folder link on the way, to a private file", false, true},
        {"their folder link on the way, to no file", false, false},
        {"their link at the name, to a private file", true, true},
        {"their link at the name, to no file", true, false},
    };
    corvantis_test::NumberReuseRows reuse;
    reuse.run_each(cases, [&](const Case& c) {
        const corvantis_test::TempFolder place;
        const fs::path& base = place.path();
        const fs::path ddir = base / "ddir", dshare = base / "dshare", mine = base / "private";
        fs::create_directories(ddir);
        fs::create_directories(dshare);
        fs::create_directories(mine);
        ::chmod(dshare.c_str(), 0777);
        ::chmod(mine.c_str(), 0700);
        const auto give = [](const fs::path& p) { ASSERT_EQ(::lchown(p.c_str(), 4242, 4242), 0); };
        std::ofstream(dshare / "x.asm", std::ios::binary) << "\tNOP\r\n";
        fs::path link, opened, to;
        if (c.at_name) {
            link = ddir / "x.asm";
            fs::create_symlink(dshare / "x.asm", link);
            opened = link;
            to = mine / "any_name";
        } else {
            link = ddir / "cur";
            fs::create_directory_symlink(dshare, link);
            opened = link / "x.asm";
            to = mine;
        }
        const fs::path written = c.at_name ? to : mine / "x.asm";
        if (c.target) std::ofstream(written, std::ios::binary) << "private\r\n";
        give(link);
        give(ddir);
        open_file(*assembler, QString::fromStdString(opened.string()));
        struct stat old {};
        ASSERT_EQ(::lstat(link.c_str(), &old), 0);
        const std::optional<platform::FileIdentity>& held = assembler->file_record().identity();
        ASSERT_TRUE(held && !held->links.empty());
        fs::remove(link);
        const corvantis_test::NumberReuse back =
            reuse.bring_back(ddir, old.st_ino, [&](const fs::path& p) {
                if (c.at_name) fs::create_symlink(to, p);
                else fs::create_directory_symlink(to, p);
                give(p);
            });
        if (!back.came_back) return;
        fs::rename(back.made, link);
        assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
        dialogs.clear_shown();
        dialogs.script_messages({Answer::ok});
        command(*assembler, editor::cmd::menusave);
        dialogs.clear_script();
        ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(dialogs.messages()[0].contains(
            QStringLiteral(" on its way is not what stood there when this window last read or "
                           "wrote the file, and another user could have changed it; it was not "
                           "written.")))
            << dialogs.messages()[0].toStdString();
        EXPECT_TRUE(assembler->modified());
        if (c.target) {
            EXPECT_EQ(read(QString::fromStdString(written.string())), "private\r\n");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(written)));
        }
    });
    reuse.end();
}

// A window's save takes the way to its file as the window last read or wrote it. The
// user's own links stood in another user's shared folder ddir (0777, not sticky): the
// assembler opened ddir/x.asm (a link to work/x.asm) or ddir/proj/x.asm (proj a link to
// work/); that user renamed another of the user's links, to the private 0700 folder,
// onto x.asm or proj (mv -fT). Ctrl+S wrote private/chosen.asm, F7 put x.asm and its
// outputs in the private folder, no box. Both are refused with the reason, nothing made
// or changed there; where only the user could have renamed (their own folder) the window
// asks, naming where the name now leads, and Cancel or Escape writes nothing.
TEST_F(EveryEditor, ASaveTakesTheWayToItsFileAsTheWindowLastHadIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may act as a second user";
    constexpr uid_t other = 65534;
    editor::SourceFileWindow* assembler = open_editor(Form::assembler_editor);
    ASSERT_NE(assembler, nullptr);
    store.save_setting_long("Assembler Save Bookmarks And Breakpoints", 0);
    const char* save = editor::cmd::menusave;
    const char* f7 = asmedit::cmd::menuassemble;
    struct Case {
        const char* what;
        const char* item;
        bool on_way;          // a folder link on the way, not the link at the file's name
        bool target;          // the private file the renamed link leads to exists
        bool others_folder;   // ddir is the other user's, who renames; else the user's own
        std::optional<Answer> answer;   // the question's, in the user's own folder; none: Escape
    };
    const Case cases[] = {
        {"Ctrl+S, their rename at the name, to no file", save, false, false, true, {}},
        {"Ctrl+S, their rename at the name, to a file", save, false, true, true, {}},
        {"Ctrl+S, their rename on the way, to no file", save, true, false, true, {}},
        {"Ctrl+S, their rename on the way, to a file", save, true, true, true, {}},
        {"F7, their rename at the name, to no file", f7, false, false, true, {}},
        {"F7, their rename at the name, to a file", f7, false, true, true, {}},
        {"F7, their rename on the way, to no file", f7, true, false, true, {}},
        {"F7, their rename on the way, to a file", f7, true, true, true, {}},
        {"Ctrl+S, own folder, at the name, Cancel", save, false, false, false, Answer::cancel},
        {"Ctrl+S, own folder, on the way, Escape", save, true, true, false, std::nullopt},
        {"F7, own folder, on the way, Cancel", f7, true, false, false, Answer::cancel},
        {"F7, own folder, at the name, Escape", f7, false, true, false, std::nullopt},
    };
    // The other user passes through to ddir.
    const fs::path src = shell::byte_path(folder);
    for (const fs::path& f : {src, src.parent_path().parent_path()})
        ASSERT_EQ(::chmod(f.c_str(), 0755), 0) << f;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = src / ("way" + std::to_string(++row));
        const fs::path ddir = base / "ddir", work = base / "work", mine = base / "private";
        for (const fs::path& f : {base, ddir, work, mine}) fs::create_directories(f);
        ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
        if (c.others_folder) {
            ASSERT_EQ(::chown(ddir.c_str(), other, other), 0);
            ASSERT_EQ(::chmod(ddir.c_str(), 0777), 0);
        }
        std::ofstream(work / "x.asm", std::ios::binary) << "\tNOP\r\n";
        fs::path opened, moved, onto, written;
        if (c.on_way) {
            onto = ddir / "proj";
            opened = onto / "x.asm";
            fs::create_directory_symlink(work, onto);
            moved = ddir / "p2";
            written = mine / "x.asm";
            fs::create_directory_symlink(mine, moved);
        } else {
            opened = onto = ddir / "x.asm";
            fs::create_symlink(work / "x.asm", opened);
            moved = ddir / "notes.asm";
            written = mine / "chosen.asm";
            fs::create_symlink(written, moved);
        }
        if (c.target) std::ofstream(written, std::ios::binary) << "private\r\n";
        const QString p = QString::fromStdString(opened.string());
        open_file(*assembler, p);
        const auto rename = [&] {
            return std::string(::rename(moved.c_str(), onto.c_str()) == 0 ? "renamed"
                                                                          : std::strerror(errno));
        };
        const std::optional<std::string> done = c.others_folder
                                                    ? corvantis_test::in_child_as(other, rename)
                                                    : std::optional<std::string>(rename());
        ASSERT_EQ(done.value_or("no child"), "renamed");
        assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
        dialogs.clear_shown();
        if (c.others_folder) dialogs.script_messages({Answer::ok});
        else if (c.answer) dialogs.script_messages({*c.answer});
        else dialogs.script_escape();
        command(*assembler, c.item);
        dialogs.clear_script();
        const QString leads =
            QStringLiteral(" now leads to ") + QString::fromStdString(written.string());
        ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
        const QString box = dialogs.messages()[0];
        if (c.others_folder) {
            EXPECT_TRUE(box.startsWith(QStringLiteral("Can not write the file ") + p))
                << box.toStdString();
            EXPECT_TRUE(box.contains(p + leads + QStringLiteral(": what stands at ")));
            EXPECT_TRUE(
                box.contains(QStringLiteral("another user could have changed it; it "
                                            "was not written.")));
        } else {
            EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
            EXPECT_TRUE(box.startsWith(p + leads
                                       + QStringLiteral(", not the way it led when "
                                                        "this window last read or "
                                                        "wrote it. ")));
            EXPECT_TRUE(box.contains(c.target ? QStringLiteral("Save over the file there?")
                                              : QStringLiteral("Save a new file there?")));
        }
        EXPECT_TRUE(assembler->modified());
        // Nothing made or changed where the name now leads, nor where it led.
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(mine))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, c.target ? std::vector<std::string>{written.filename().string()}
                                  : std::vector<std::string>{});
        if (c.target) {
            EXPECT_EQ(read(QString::fromStdString(written.string())), "private\r\n");
        }
        EXPECT_EQ(read(QString::fromStdString((work / "x.asm").string())), "\tNOP\r\n");
        fs::remove_all(base);
    }
}

// What the question before a save says is what changed at the name: a link there whose
// file was removed was asked about as "… has been changed outside this window …", though
// nothing was there to save over; the link turned into a file (sed -i) was said to lead
// to itself; and a link made again with the same text to lead where it led. Each says what
// stands there now, and Cancel writes nothing. The question over a file changed elsewhere
// names where the user's own link at the name leads, as the question before a save over
// a chosen name does.
TEST_F(EveryEditor, TheQuestionBeforeASaveSaysWhatChangedAtTheName)
{
    enum class Then { changed_elsewhere, target_removed, link_made_a_file, link_made_again };
    struct Row {
        const char* what;
        Then then;
    };
    const Row rows[] = {
        {"the file the link at the name leads to changed elsewhere", Then::changed_elsewhere},
        {"the file the link at the name led to removed", Then::target_removed},
        {"the link at the name made a file", Then::link_made_a_file},
        {"the link at the name made again, with its text", Then::link_made_again},
    };
    for (const EditorCase& e : every_editor)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(e.name) + ", " + r.what);
            editor::SourceFileWindow* w = open_editor(e.form);
            ASSERT_NE(w, nullptr);
            const QString real = write(QStringLiteral("real") + e.extension, "10 REM\r\n");
            const QString p = folder + QStringLiteral("named") + e.extension;
            QFile::remove(p);
            ASSERT_TRUE(QFile::link(real, p));
            open_file(*w, p);
            QTest::keyClicks(w->source_pane(), "mine ");
            const std::string name = shell::byte_path(p);
            switch (r.then) {
            case Then::changed_elsewhere:
                write(QStringLiteral("real") + e.extension, "20 REM\r\n");
                break;
            case Then::target_removed: ASSERT_TRUE(QFile::remove(real)); break;
            case Then::link_made_a_file: {
                // As sed -i leaves it: a new file renamed over the link.
                const QString made = write(QStringLiteral("made.tmp"), "10 REM\r\n");
                ASSERT_EQ(::rename(shell::byte_path(made).c_str(), name.c_str()), 0);
                break;
            }
            case Then::link_made_again:
                corvantis_test::wait_past_a_tick();
                ASSERT_TRUE(QFile::remove(p));
                ASSERT_TRUE(QFile::link(real, p));
                break;
            }
            const QByteArray in_place = read(p);
            dialogs.clear_shown();
            dialogs.script_messages({Answer::cancel});
            command(*w, editor::cmd::menusave);
            dialogs.clear_script();
            const QString named = QDir::toNativeSeparators(p);
            const QString to = QDir::toNativeSeparators(real);
            QString asked;
            switch (r.then) {
            case Then::changed_elsewhere:
                asked = named + QStringLiteral(" (a link to ") + to
                        + QStringLiteral(
                            ") has been changed outside this window since it was "
                            "opened. Save over it?");
                break;
            case Then::target_removed:
                asked = named + QStringLiteral(" is a link to ") + to
                        + QStringLiteral(", where no file is now. Save a new file there?");
                break;
            case Then::link_made_a_file:
                asked = named
                        + QStringLiteral(
                            " is a file now, not the link this window last read or "
                            "wrote it through. Save over it?");
                break;
            case Then::link_made_again:
                asked = named + QStringLiteral(" leads to ") + to + QStringLiteral(" through ")
                        + named
                        + QStringLiteral(
                            ", a link made again since this window last read or "
                            "wrote it. Save over the file there?");
                break;
            }
            // A link made again is told by its birth time only where the file system
            // gives one; where not, the same text at the same place leads where it led,
            // and nothing is asked.
            const bool told =
                r.then != Then::link_made_again || platform::file_id_at(AT_FDCWD, name).born_known;
            if (!told) {
                EXPECT_TRUE(dialogs.messages().isEmpty())
                    << dialogs.messages().join('|').toStdString();
                EXPECT_FALSE(w->modified());
                continue;
            }
            ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
            EXPECT_EQ(dialogs.messages()[0], asked + named_file(e, p));
            EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
            EXPECT_EQ(read(p), in_place);
            EXPECT_TRUE(w->modified());
        }
}

}   // namespace
