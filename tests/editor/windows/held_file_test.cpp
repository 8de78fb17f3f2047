// A window holds the file it shows and the links on its way: a removed file's number,
// or a removed link's, goes to no other while the window holds it.
#include "tests/editor/windows/writing_commands.h"

#include "platform/file_identity.h"
#include "shell/run/run_control.h"
#include "tests/support/number_reuse.h"

#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

// Where an entry numbered `number` stands in `folder` or below it; empty for none.
QString entry_numbered(const QString& folder, ino_t number)
{
    std::error_code ec;
    for (const fs::directory_entry& e :
         fs::recursive_directory_iterator(shell::byte_path(folder), ec)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && st.st_ino == number)
            return QString::fromStdString(e.path().string());
    }
    return {};
}

struct RemovedFile : WritingCommands {
    // The run's logs, beside the removed file.
    enum class Log { none, log_txt, io_txt };

    void run_row(const char* what, const WritingCommand* c, Log log, bool& skipped);
};

// The second BASIC editor held notes.txt, unedited; another program removed it, and a
// command's new file took its number: the window showed the command's output, still
// titled notes.txt, nothing asked or told, its Undo emptied, and a Save wrote the output
// as notes.txt. The window holds its file while it shows it, so no new file takes its
// number: it keeps its text, title and Undo through every command, and its next Save
// makes notes.txt anew with its text.
void RemovedFile::run_row(const char* what, const WritingCommand* c, Log log, bool& skipped)
{
    SCOPED_TRACE(what);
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
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(notes).constData(), &st), 0);
    const ino_t number = st.st_ino;

    // Another program removes it; the number comes back, or the window holds it.
    ASSERT_TRUE(QFile::remove(notes));
    const std::optional<platform::FileIdentity> held = second->held_identity();
    const int holding = held && held->file ? held->file.held->fd() : -1;
    const corvantis_test::NumberReuse back = corvantis_test::bring_number_back(
        shell::byte_path(row), number, holding,
        [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "probe"; });
    if (back.fate == corvantis_test::NumberFate::neither) {
        skipped = true;
        return;
    }
    // The number free again, for the command's first new file.
    if (back.fate == corvantis_test::NumberFate::came_back) fs::remove(back.made);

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
    const QString taken = entry_numbered(row, number);
    if (back.fate == corvantis_test::NumberFate::held) {
        EXPECT_TRUE(taken.isEmpty()) << "the held number went to " << taken.toStdString();
    } else if (taken.isEmpty() || (c && taken == at(QString::fromLatin1(c->source)))) {
        skipped = true;   // no output took the number (the source's save took it first)
        return;
    }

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
    bool skipped = false;
    for (const WritingCommand& c : writing_commands) run_row(c.what, &c, Log::none, skipped);
    EveryEditor::run.select_rate(shell::SimRate::step_by_step);
    run_row("Start and Stop, log.txt", nullptr, Log::log_txt, skipped);
    run_row("Start and Stop, io.txt", nullptr, Log::io_txt, skipped);
    if (skipped) GTEST_SKIP() << "a removed file's number neither came back nor was held";
}

// Another user's folder ddir held their link cur to their 0777 folder dshare; the
// assembler opened ddir/cur/x.asm (their link in their own folder, which may be
// followed). That user removed cur and made links to the user's private 0700 folder until
// one had cur's number, and put it in cur's place: Ctrl+S wrote the window's text into
// the private folder, over a file there or as a new one, with no question. The same with
// their link at the file's own name. The window holds the links it passed, so no new link
// has the old one's number, and the save is refused with the reason, the private folder
// untouched.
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
    bool skipped = false;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base =
            fs::path(shell::byte_path(folder)) / ("links" + std::to_string(++row));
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
        const std::optional<platform::FileIdentity> held = assembler->held_identity();
        ASSERT_TRUE(held && !held->links.empty());
        const int holding = held->links.back().link ? held->links.back().link.held->fd() : -1;
        fs::remove(link);
        const corvantis_test::NumberReuse back =
            corvantis_test::bring_number_back(ddir, old.st_ino, holding, [&](const fs::path& p) {
                if (c.at_name) fs::create_symlink(to, p);
                else fs::create_directory_symlink(to, p);
                give(p);
            });
        if (back.fate == corvantis_test::NumberFate::neither) {
            skipped = true;
            continue;
        }
        if (back.fate == corvantis_test::NumberFate::came_back) {
            fs::rename(back.made, link);
        } else if (c.at_name) {
            fs::create_symlink(to, link);
            give(link);
        } else {
            fs::create_directory_symlink(to, link);
            give(link);
        }
        assembler->source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
        dialogs.clear_shown();
        // Over a private file, or a link at the name (one to no file is something there,
        // not a file gone), "... changed outside ... Save over it?" comes first: Yes.
        if (c.target || c.at_name) dialogs.script_messages({Answer::yes});
        dialogs.script_messages({Answer::ok});
        command(*assembler, editor::cmd::menusave);
        dialogs.clear_script();
        EXPECT_EQ(dialogs.messages()
                      .filter(QStringLiteral("now leads through another user's link that was not "
                                             "on its way when it was read here; it was not "
                                             "written."))
                      .size(),
                  1)
            << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(assembler->modified());
        if (c.target) {
            EXPECT_EQ(read(QString::fromStdString(written.string())), "private\r\n");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(written)));
        }
        fs::remove_all(base);
    }
    if (skipped) GTEST_SKIP() << "a removed link's number neither came back nor was held";
}

}   // namespace
