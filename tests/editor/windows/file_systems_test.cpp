// A window's save and a command's hand-over over the file systems and folders a file's
// way passes: a folder on the way that is another folder now (swapped, or a file
// system unmounted there), a folder whose group has no member but the user, a file
// system that numbers its files anew, another user's file at the window's name, and a
// file system that gives no birth time.
#include "tests/editor/windows/writing_commands.h"

#include "tests/support/as_another_user.h"
#include "tests/support/fake_accounts.h"
#include "tests/support/fs_image.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_acts_as.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

constexpr uid_t other_user = 65534;   // another user, who acts in a child (in_child_as)
constexpr uid_t test_user = 4242;     // the user the program runs as, where not root

const EditorCase& assembler_case = every_editor[0];

QString q(const fs::path& p)
{
    return shell::qt_path(p.string());
}

std::string bytes_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<missing " + p.string() + ">";
    return {std::istreambuf_iterator<char>(in), {}};
}

void put_file(const fs::path& p, const std::string& bytes, mode_t mode, uid_t owner = 0)
{
    std::ofstream(p, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
    ASSERT_EQ(::lchown(p.c_str(), owner, owner), 0) << p;
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The rows of a table a test could not run, named at the test's end while the other
// rows still run.
class RowsNotRun {
public:
    void add(const std::string& row, const std::string& why) { m_rows.push_back(row + ": " + why); }
    // Skips the test, naming the rows, where any could not run: its last statement.
    void skip_if_any() const
    {
        if (m_rows.empty()) return;
        std::string all;
        for (const std::string& r : m_rows) all += (all.empty() ? "" : "; ") + r;
        GTEST_SKIP() << "rows not run: " << all;
    }

private:
    std::vector<std::string> m_rows;
};

// A folder of the test's own in TMPDIR that another user may pass through.
struct PassableFolder : corvantis_test::TempFolder {
    PassableFolder() { ::chmod(path().c_str(), 0755); }
};

// The refusal of a save whose way changed where another user could have changed it.
QString refused_way(const QString& p, const fs::path& leads, const fs::path& place)
{
    return p + QStringLiteral(" now leads to ") + q(leads) + QStringLiteral(": what stands at ")
           + q(place)
           + QStringLiteral(
               " on its way is not what stood there when this window last read or wrote the "
               "file, and another user could have changed it; it was not written.");
}

// The question before a save where a folder on the way is another folder now.
QString another_folder_question(const QString& p, const fs::path& folder, bool file_there)
{
    return p + QStringLiteral(" now leads to ") + p
           + QStringLiteral(", in another folder than when this window last read or wrote it: ")
           + q(folder)
           + QStringLiteral(
               " is another folder now (a file system mounted or unmounted there, or another "
               "folder put in its place). ")
           + (file_there ? QStringLiteral("Save over the file there?")
                         : QStringLiteral("Save a new file there?"))
           + named_file(assembler_case, p);
}

struct FileSystems : WritingCommands {
    HandOverHook hand_over{holders};
    FileSystems() { ctx.file_holders = &hand_over; }
    ~FileSystems() override { ctx.file_holders = &holders; }

    static void type_line(editor::SourceFileWindow& w)
    {
        w.source_pane()->insert_text(QStringLiteral("\tNOP ; typed\r\n"));
    }
    // The next box answered `answer`; none: left with Escape.
    void answer(std::optional<Answer> a)
    {
        if (a) dialogs.script_messages({*a});
        else dialogs.script_escape();
    }
    QString told() const { return dialogs.messages().join('|'); }
};

// Where the way to x.asm changes between its read and the save.
enum class Change {
    their_folder,    // another user renames the user's proj in their 0777 folder, puts theirs
    own_folder,      // the user puts their own private folder in proj's place, in their folder
    own_with_file,   // the same, a private x.asm in it
    unmounted,       // the tmpfs x.asm stood on is unmounted
};

// In another user's 0777 folder (not sticky) stood the user's own proj holding x.asm,
// open in the assembler; that user renamed proj and made a folder of theirs, open to
// everyone, in its place: a save by the path would put the window's text, and F7 its
// outputs, in their folder. A folder on the way that is another folder now is a changed
// way: where
// another user could have made the change it is refused with the reason, one box, and
// nothing is written; where only the user could have (their own folder; a file system
// unmounted under a folder of root's) the window asks, naming the folder, and Cancel or
// Escape writes nothing anywhere, while Yes saves there.
TEST_F(FileSystems, AFolderOnTheWayThatIsAnotherFolderNowIsRefusedOrAsked)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may act as a second user and mount";
    const char* save = editor::cmd::menusave;
    const char* f7 = asmedit::cmd::menuassemble;
    struct Case {
        const char* what;
        const char* item;
        Change change;
        std::optional<Answer> answer;   // the question's; none: Escape
    };
    const Case cases[] = {
        {"Ctrl+S, their folder now", save, Change::their_folder, Answer::ok},
        {"F7, their folder now", f7, Change::their_folder, Answer::ok},
        {"Ctrl+S, own folder now, Escape", save, Change::own_folder, std::nullopt},
        {"Ctrl+S, own folder now, Cancel", save, Change::own_folder, Answer::cancel},
        {"F7, own folder now, Escape", f7, Change::own_folder, std::nullopt},
        {"F7, own folder with a file now, Cancel", f7, Change::own_with_file, Answer::cancel},
        {"Ctrl+S, own folder with a file now, Yes", save, Change::own_with_file, Answer::yes},
        {"Ctrl+S, unmounted, Escape", save, Change::unmounted, std::nullopt},
        {"F7, unmounted, Cancel", f7, Change::unmounted, Answer::cancel},
        {"Ctrl+S, unmounted, Yes", save, Change::unmounted, Answer::yes},
    };
    const std::string old_text = "\tNOP\r\n", private_text = "\tNOP ; private\r\n";
    RowsNotRun not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PassableFolder base;
        std::unique_ptr<corvantis_test::FsImage> image;
        fs::path proj, moved;   // the folder x.asm is in; where the old one went
        if (c.change == Change::unmounted) {
            image =
                std::make_unique<corvantis_test::FsImage>(corvantis_test::FileSystem::tmpfs, false);
            if (!image->made()) {
                not_run.add(c.what, image->why());
                continue;
            }
            proj = image->path();
        } else {
            const fs::path in = base.path() / "ddir";
            fs::create_directory(in);
            if (c.change == Change::their_folder) {
                ASSERT_EQ(::chown(in.c_str(), other_user, other_user), 0);
                ASSERT_EQ(::chmod(in.c_str(), 0777), 0);
            }
            proj = in / "proj";
            moved = in / "proj.old";
            fs::create_directory(proj);
            ASSERT_EQ(::chmod(proj.c_str(), 0755), 0);
        }
        const fs::path file = proj / "x.asm";
        put_file(file, old_text, 0600);
        const QString p = q(file);
        open_file(*assembler, p);
        switch (c.change) {
        case Change::their_folder: {
            const std::optional<std::string> done = corvantis_test::in_child_as(other_user, [&] {
                const bool swapped = ::rename(proj.c_str(), moved.c_str()) == 0
                                     && ::mkdir(proj.c_str(), 0777) == 0
                                     && ::chmod(proj.c_str(), 0777) == 0;
                return std::string(swapped ? "swapped" : std::strerror(errno));
            });
            ASSERT_EQ(done.value_or("no child"), "swapped");
            break;
        }
        case Change::own_folder:
        case Change::own_with_file: {
            const fs::path mine = proj.parent_path() / "private";
            fs::create_directory(mine);
            ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
            if (c.change == Change::own_with_file) put_file(mine / "x.asm", private_text, 0600);
            fs::rename(proj, moved);
            fs::rename(mine, proj);
            break;
        }
        case Change::unmounted:
            // Nothing of the window's holds the file system: it goes at once.
            ASSERT_TRUE(image->unmount()) << image->why();
            ASSERT_TRUE(names_in(proj).empty());
            break;
        }
        type_line(*assembler);
        const QByteArray text = assembler->source_pane()->editor_bytes();
        dialogs.clear_shown();
        answer(c.answer);
        command(*assembler, c.item);
        dialogs.clear_script();
        ASSERT_FALSE(dialogs.messages().isEmpty()) << "nothing asked or told";
        EXPECT_EQ(dialogs.messages().size(), 1) << told().toStdString();
        const QString box = dialogs.messages()[0];
        const bool file_there = c.change == Change::own_with_file;
        if (c.change == Change::their_folder) {
            EXPECT_TRUE(box.startsWith(QStringLiteral("Can not write the file ") + p))
                << box.toStdString();
            EXPECT_TRUE(box.contains(refused_way(p, file, proj))) << box.toStdString();
        } else {
            EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
            EXPECT_EQ(box, another_folder_question(p, proj, file_there));
        }
        // The folder x.asm was read from keeps it as it was.
        if (c.change != Change::unmounted) {
            EXPECT_EQ(names_in(moved), std::vector<std::string>{"x.asm"});
            EXPECT_EQ(bytes_of(moved / "x.asm"), old_text);
        }
        if (c.answer == Answer::yes) {
            EXPECT_EQ(bytes_of(file), text.toStdString());
            EXPECT_FALSE(assembler->modified());
            continue;
        }
        // Nothing written where the name leads now: no x.asm, no output of F7.
        EXPECT_EQ(names_in(proj),
                  file_there ? std::vector<std::string>{"x.asm"} : std::vector<std::string>{})
            << told().toStdString();
        if (file_there) {
            EXPECT_EQ(bytes_of(file), private_text);
        }
        EXPECT_TRUE(assembler->modified());
        EXPECT_EQ(assembler->source_pane()->editor_bytes(), text);
    }
    not_run.skip_if_any();
}

// The user's own link cur -> v1, in a folder of theirs open to its group (0775), stood on
// the way to x.asm; the user pointed it at v2. Whether another user could have changed the
// link is whether another user may write that folder: a group with no member but the user
// (no other user lists it or has it as their own group, as where each user has a group of
// their own) is the user's, and the window asks; a group with another member, or a member
// no user answers to, is other users', and the save is refused with the reason. The rows
// run as a user made for the test (this thread acting as them) and as root, with the
// accounts the rows name seen by this thread alone.
TEST_F(FileSystems, AFolderOpenToAGroupWithNoMemberButTheUserIsTheUsers)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make accounts and act as a user";
    constexpr gid_t shared_group = 4545;   // root's rows: a group no account has, unless listed
    const std::string me = "corvtest:x:4242:4242::/nonexistent:/usr/sbin/nologin";
    const std::string other = "corvother:x:4343:4343::/nonexistent:/usr/sbin/nologin";
    const std::string other_in_mine = "corvother:x:4343:4242::/nonexistent:/usr/sbin/nologin";
    struct Case {
        const char* what;
        uid_t user;                                // the program's user: test_user, or root
        std::vector<std::string> passwd, groups;   // the accounts added for the row
        bool refused;
    };
    const Case cases[] = {
        {"the user's own group, no member", test_user, {me}, {"corvtest:x:4242:"}, false},
        {"the user's own group, listing the user",
         test_user,
         {me},
         {"corvtest:x:4242:corvtest"},
         false},
        {"the user's group, listing another user",
         test_user,
         {me, other},
         {"corvtest:x:4242:corvother"},
         true},
        {"the user's group, another user's own group too",
         test_user,
         {me, other_in_mine},
         {"corvtest:x:4242:"},
         true},
        {"the user's group, listing a name no user answers to",
         test_user,
         {me},
         {"corvtest:x:4242:nobody-here"},
         true},
        {"root, a group no account has", 0, {}, {}, false},
        {"root, a group listing another user", 0, {me}, {"corvshare:x:4545:corvtest"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const corvantis_test::FakeAccounts accounts(c.passwd, c.groups);
        ASSERT_TRUE(accounts.made()) << accounts.why();
        const gid_t group = c.user == 0 ? shared_group : test_user;
        const PassableFolder base;
        const fs::path share = base.path() / "share", v1 = share / "v1", v2 = share / "v2";
        for (const fs::path& f : {share, v1, v2}) {
            fs::create_directory(f);
            ASSERT_EQ(::chown(f.c_str(), c.user, group), 0);
        }
        ASSERT_EQ(::chmod(share.c_str(), 0775), 0);
        put_file(v1 / "x.asm", "\tNOP ; v1\r\n", 0644, c.user);
        put_file(v2 / "x.asm", "\tNOP ; v2\r\n", 0644, c.user);
        const fs::path cur = share / "cur";
        fs::create_directory_symlink("v1", cur);
        ASSERT_EQ(::lchown(cur.c_str(), c.user, group), 0);
        const QString p = q(cur / "x.asm");
        std::optional<corvantis_test::ThreadActsAs> user;
        if (c.user != 0) {
            user.emplace(c.user, group);
            ASSERT_TRUE(user->acting()) << user->why();
        }
        open_file(*assembler, p);
        // ln -sfn v2 cur, as the user.
        fs::remove(cur);
        fs::create_directory_symlink("v2", cur);
        type_line(*assembler);
        dialogs.clear_shown();
        dialogs.script_messages({c.refused ? Answer::ok : Answer::cancel});
        command(*assembler, editor::cmd::menusave);
        dialogs.clear_script();
        ASSERT_EQ(dialogs.messages().size(), 1) << told().toStdString();
        const QString box = dialogs.messages()[0];
        if (c.refused) {
            EXPECT_TRUE(box.startsWith(QStringLiteral("Can not write the file ") + p))
                << box.toStdString();
            EXPECT_TRUE(box.contains(refused_way(p, v2 / "x.asm", cur))) << box.toStdString();
        } else {
            EXPECT_EQ(dialogs.shown()[0].style, platform::MsgStyle::yes_no_cancel);
            EXPECT_EQ(box, p + QStringLiteral(" now leads to ") + q(v2 / "x.asm")
                               + QStringLiteral(", not the way it led when this window last "
                                                "read or wrote it. Save over the file there?")
                               + named_file(assembler_case, p));
        }
        EXPECT_TRUE(assembler->modified());
        EXPECT_EQ(bytes_of(v1 / "x.asm"), "\tNOP ; v1\r\n");
        EXPECT_EQ(bytes_of(v2 / "x.asm"), "\tNOP ; v2\r\n");
    }
}

// The kinds of rows over a file system that numbers its files anew.
enum class Renumbered {
    assemble_over_edits,   // F7 writes the listing a window holds with an unsaved edit
    assemble,              // the same, the window unedited
    save,                  // the window holding the file saves it
};

// exFAT through FUSE, mounted as a desktop mounts a stick (everything the user's, nothing
// open to others), gives a file and a folder a new number each time the kernel meets them
// again after it let them go, as under memory pressure. The second BASIC editor held
// prog.lst through the user's link on the disk (work -> <stick>/proj), the assembler
// prog.asm beside it by its own path; the kernel let every cached inode go in between.
// F7's listing still reaches the window (its question over unsaved edits, then the new
// listing), and the window's own save through the link asks nothing: no number kept tells
// the folder apart, and no one else could have put another in its place.
TEST_F(FileSystems, AFileSystemThatNumbersFilesAnewKeepsTheWindowsFileBehindALink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may mount an image and drop the kernel's cached inodes";
    const corvantis_test::FsImage stick(corvantis_test::FileSystem::exfat_fuse, false, "umask=077");
    if (!stick.made()) GTEST_SKIP() << stick.why();
    struct Case {
        const char* what;
        Renumbered step;
    };
    const Case cases[] = {
        {"F7, the listing's window with an unsaved edit", Renumbered::assemble_over_edits},
        {"F7, the listing's window unedited", Renumbered::assemble},
        {"Ctrl+S in the listing's window", Renumbered::save},
    };
    const corvantis_test::TempFolder disk;
    const std::string older = "an older listing\r\n";
    RowsNotRun not_run;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(++n);
        const fs::path proj = stick.path() / ("proj" + name), work = disk.path() / ("work" + name);
        fs::create_directory(proj);
        std::ofstream(proj / "prog.asm", std::ios::binary) << asm_source.toStdString();
        std::ofstream(proj / "prog.lst", std::ios::binary) << older;
        fs::create_directory_symlink(proj, work);
        open_file(*assembler, q(proj / "prog.asm"));
        const QString lst = q(work / "prog.lst");
        open_file(*second, lst);
        if (c.step != Renumbered::assemble) second->source_pane()->insert_text("typed ");
        const QByteArray text = second->source_pane()->editor_bytes();
        const std::optional<platform::FileIdentity>& held = second->file_record().identity();
        ASSERT_TRUE(held && held->exists && !held->folders.empty() && !held->links.empty());
        ASSERT_EQ(held->folders.back().shown, proj);
        const std::uint64_t file_was = held->file.inode, folder_was = held->folders.back().id.inode;

        // The kernel lets the inodes go; FUSE's daemon forgets them as it reads the kernel's
        // word, a moment later: a look before that finds the old numbers again.
        bool renumbered = false;
        for (int attempt = 0; attempt < 10 && !renumbered; ++attempt) {
            std::string why;
            ASSERT_TRUE(corvantis_test::drop_cached_inodes(&why)) << why;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            struct stat file_now {};
            struct stat folder_now {};
            ASSERT_EQ(::stat((proj / "prog.lst").c_str(), &file_now), 0);
            ASSERT_EQ(::stat(proj.c_str(), &folder_now), 0);
            renumbered = file_now.st_ino != file_was && folder_now.st_ino != folder_was;
        }
        if (!renumbered)
            not_run.add(c.what, "the numbers of " + proj.string()
                                    + " and its prog.lst did not change: the row proves nothing");

        dialogs.clear_shown();
        if (c.step == Renumbered::save) {
            command(*second, editor::cmd::menusave);
            EXPECT_TRUE(dialogs.messages().isEmpty()) << told().toStdString();
            EXPECT_EQ(bytes_of(proj / "prog.lst"), text.toStdString());
            EXPECT_FALSE(second->modified());
            continue;
        }
        if (c.step == Renumbered::assemble_over_edits) dialogs.script_messages({Answer::no});
        run(writing_commands[0]);   // Assemble
        dialogs.clear_script();
        const QStringList asked =
            dialogs.messages().filter(QStringLiteral(" will write a new file over ") + lst
                                      + QStringLiteral(", which has unsaved edits here."));
        EXPECT_EQ(asked.size(), c.step == Renumbered::assemble_over_edits ? 1 : 0)
            << told().toStdString();
        EXPECT_EQ(dialogs.messages().size(), asked.size()) << told().toStdString();
        // The window took the new listing.
        const std::string listing = bytes_of(proj / "prog.lst");
        EXPECT_NE(listing, older);
        EXPECT_EQ(second->file_path(), lst);
        EXPECT_EQ(second->source_pane()->editor_bytes().toStdString(), listing);
        EXPECT_FALSE(second->modified());
    }
    not_run.skip_if_any();
}

// The user's 0600 x.asm (or 0640) stood in another user's 0777 folder; that user put a
// file of theirs, 0666, in its place. The user typed a line and saved, Yes to the question
// that the file changed outside: given the other user's mode, the new x.asm would let them
// read what the user wrote. A replaced file of another user's gives its mode to no file of
// the user's: the new x.asm is the user's with the mode the window's file last had. Save
// Memory As over another user's 0666 file in their 0777 folder makes the user's own file
// with the mode a new file gets, 0666 under the umask, not the other's bits. The program
// runs as a user made for the test (this thread acting as them): root keeps a replaced
// file's owner.
TEST_F(FileSystems, AnotherUsersFileAtTheNameGivesItsModeToNoFileOfTheUsers)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may act as a user and as another";
    {
        const corvantis_test::ThreadActsAs probe(test_user, test_user);
        if (!probe.acting()) GTEST_SKIP() << probe.why();
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t usual = 0666 & ~mask;
    struct Case {
        const char* what;
        bool save_memory;   // else Ctrl+S in the assembler
        mode_t own_mode;    // the window's file's, before the other user's took its place
    };
    const Case cases[] = {
        {"Ctrl+S, the window's file 0600", false, 0600},
        {"Ctrl+S, the window's file 0640", false, 0640},
        {"Save Memory As", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PassableFolder base;
        const fs::path ddir = base.path() / "ddir";
        fs::create_directory(ddir);
        ASSERT_EQ(::chown(ddir.c_str(), other_user, other_user), 0);
        ASSERT_EQ(::chmod(ddir.c_str(), 0777), 0);
        const fs::path target = ddir / (c.save_memory ? "out.obj" : "x.asm");
        const QString p = q(target);
        const std::string theirs = "their own\r\n";
        // Theirs, put in the place of what stands at the name.
        const auto put_theirs = [&] {
            const std::optional<std::string> done = corvantis_test::in_child_as(other_user, [&] {
                const fs::path made = ddir / "theirs";
                std::ofstream(made, std::ios::binary) << theirs;
                const bool put =
                    ::chmod(made.c_str(), 0666) == 0 && ::rename(made.c_str(), target.c_str()) == 0;
                return std::string(put ? "put" : std::strerror(errno));
            });
            ASSERT_EQ(done.value_or("no child"), "put");
        };
        std::string written;
        if (c.save_memory) {
            put_theirs();
            const corvantis_test::ThreadActsAs user(test_user, test_user);
            dialogs.clear_shown();
            dialogs.script_files({{p, 1}});
            dialogs.script_messages({Answer::yes});   // overwrite the existing file
            run(writing_commands[8]);                 // Save Memory As
            dialogs.clear_script();
            EXPECT_EQ(dialogs.messages().filter(QStringLiteral("overwrite")).size(), 1)
                << told().toStdString();
            written = "\tNOP ; saved memory\r\n";
        } else {
            put_file(target, "\tNOP\r\n", c.own_mode, test_user);
            {
                const corvantis_test::ThreadActsAs user(test_user, test_user);
                open_file(*assembler, p);
                type_line(*assembler);
            }
            put_theirs();
            const corvantis_test::ThreadActsAs user(test_user, test_user);
            dialogs.clear_shown();
            dialogs.script_messages({Answer::yes});
            command(*assembler, editor::cmd::menusave);
            dialogs.clear_script();
            ASSERT_EQ(dialogs.messages().size(), 1) << told().toStdString();
            EXPECT_EQ(dialogs.messages()[0], changed_elsewhere_question(assembler_case, p));
            EXPECT_FALSE(assembler->modified());
            written = assembler->source_pane()->editor_bytes().toStdString();
        }
        EXPECT_EQ(bytes_of(target), written);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, test_user);
        const mode_t mode = c.save_memory ? usual : c.own_mode;
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << (st.st_mode & 07777);
        // The other user reads it only where its mode lets everyone.
        const std::optional<std::string> read = corvantis_test::in_child_as(other_user, [&] {
            const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            return std::string(fd >= 0 ? "read" : std::strerror(errno));
        });
        EXPECT_EQ(read.value_or("no child"),
                  (mode & S_IROTH) != 0 ? "read" : std::strerror(EACCES));
    }
}

// On ext4 with 128-byte inodes, which gives no birth time, a file made after another was
// removed may have its number: nothing kept tells them apart, only the command's own file,
// held from its write to its hand-over. Compile with the assembler on the older prog.asm,
// unedited, shows the compiled code there, not modified, no box; with another file in the
// assembler, "Automatically Select Compiled ASM File" opens the compiled source in it, no
// box. In another user's 0777 folder, Compile & Assemble: that user removed the compiled
// prog.asm as the command handed it over, or just before the assembly, and made files of
// theirs to take its number (one put at its name). Held, the file keeps its number; the
// assembly assembles the compiled code or refuses what stands at the name, told once, and
// no output holds their text.
TEST_F(FileSystems, WithoutBirthTimesACompileTakesItsOwnFileAndNoOther)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may mount an image and act as another user";
    const corvantis_test::FsImage image(corvantis_test::FileSystem::ext4_no_birth_times, false);
    if (!image.made()) GTEST_SKIP() << image.why();
    struct Compiled {
        const char* what;
        bool holds_older;   // the assembler shows the older prog.asm, else another file
        bool selects;       // "Automatically Select Compiled ASM File"
    };
    const Compiled compiled_rows[] = {
        {"Compile, the assembler on the older prog.asm", true, true},
        {"Compile, the assembler on the older prog.asm, no selection", true, false},
        {"Compile, the assembler on another file", false, true},
    };
    const std::string older = "\tNOP ; older\r\n", another = "\tNOP ; another\r\n";
    int n = 0;
    for (const Compiled& c : compiled_rows) {
        SCOPED_TRACE(c.what);
        const fs::path dir = image.path() / ("compile" + std::to_string(++n));
        fs::create_directory(dir);
        put_file(dir / "prog.bas", basic_source.toStdString(), 0644);
        put_file(dir / "prog.asm", older, 0644);
        put_file(dir / "another.asm", another, 0644);
        store.save_setting_long("Automatically Select Compiled ASM File", c.selects ? 1 : 0);
        open_file(*assembler, q(dir / (c.holds_older ? "prog.asm" : "another.asm")));
        open_file(*basic, q(dir / "prog.bas"));
        dialogs.clear_shown();
        run(writing_commands[3]);   // Compile
        EXPECT_TRUE(dialogs.messages().isEmpty()) << told().toStdString();
        const std::string code = bytes_of(dir / "prog.asm");
        EXPECT_NE(code, older);
        EXPECT_EQ(assembler->file_path(), q(dir / "prog.asm"));
        EXPECT_EQ(assembler->source_pane()->editor_bytes().toStdString(), code);
        EXPECT_FALSE(assembler->modified());
        EXPECT_EQ(bytes_of(dir / "another.asm"), another);
    }
    store.save_setting_long("Automatically Select Compiled ASM File", 0);

    // What Compile & Assemble makes of prog.bas where no one interferes.
    const fs::path clean = image.path() / "clean";
    fs::create_directory(clean);
    put_file(clean / "prog.bas", basic_source.toStdString(), 0644);
    open_file(*basic, q(clean / "prog.bas"));
    dialogs.clear_shown();
    run(writing_commands[4]);   // Compile & Assemble
    ASSERT_TRUE(dialogs.messages().isEmpty()) << told().toStdString();
    const std::string clean_hex = bytes_of(clean / "prog.hex");
    ASSERT_FALSE(clean_hex.empty());

    const std::string theirs = "\tLD A,99 ; theirs\r\n\tHALT\r\n";
    struct Interfered {
        const char* what;
        bool before_assembly;   // else as the compile hands its file over
        bool at_name;           // one of their files put at the compiled source's name
        const char* refusal;    // where nothing is assembled: what the box says of prog.asm
    };
    const Interfered interfered_rows[] = {
        {"removed at the hand-over", false, false, " no longer exists after the compilation."},
        {"removed at the hand-over, theirs at its name", false, true,
         " is no longer the compiled file: another file or a link has taken its name after the "
         "compilation, and is not read."},
        {"removed before the assembly", true, false, " could not be read."},
        {"removed before the assembly, theirs at its name", true, true,
         " is no longer the file this command wrote: another file or a link has taken its name, "
         "and is not assembled."},
    };
    for (const Interfered& c : interfered_rows) {
        SCOPED_TRACE(c.what);
        const fs::path shared = image.path() / ("shared" + std::to_string(++n));
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), other_user, other_user), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        const fs::path source = shared / "prog.bas", compiled = shared / "prog.asm";
        put_file(source, basic_source.toStdString(), 0644);
        open_file(*basic, q(source));
        // The other user removes the compiled source and makes files of theirs until one
        // has its number, or 500 did not.
        std::string acted;
        const auto interfere = [&] {
            if (!acted.empty()) return;
            struct stat st {};
            if (::lstat(compiled.c_str(), &st) != 0) {
                acted = "no compiled source to remove";
                return;
            }
            const auto theirs_made = [&] {
                if (::unlink(compiled.c_str()) != 0) return std::string(std::strerror(errno));
                std::string outcome = "kept";
                fs::path last;
                for (int i = 0; i < 500 && outcome == "kept"; ++i) {
                    last = shared / (".theirs-" + std::to_string(i));
                    std::ofstream(last, std::ios::binary) << theirs;
                    struct stat made {};
                    if (::lstat(last.c_str(), &made) == 0 && made.st_ino == st.st_ino)
                        outcome = "took the number";
                }
                if (c.at_name && ::rename(last.c_str(), compiled.c_str()) != 0)
                    return std::string(std::strerror(errno));
                return outcome;
            };
            acted = corvantis_test::in_child_as(other_user, theirs_made).value_or("no child");
        };
        bool handed = false;
        if (c.before_assembly) {
            // The first walk to the BASIC source once the compiled source was handed over
            // is the assembly's, keeping its outputs off the source: the compile has
            // checked its file by then.
            hand_over.after = [&handed] { handed = true; };
            platform::set_after_walk_hook([&](const fs::path& walked) {
                if (handed && walked == source) interfere();
            });
        } else {
            hand_over.before = interfere;
        }
        dialogs.clear_shown();
        run(writing_commands[4]);   // Compile & Assemble
        platform::set_after_walk_hook(nullptr);
        hand_over.before = nullptr;
        hand_over.after = nullptr;
        // Held from its write, the compiled source keeps its number from every new file.
        EXPECT_EQ(acted, "kept");
        const QString said = told();
        for (const char* output : {"prog.lst", "prog.hex", "prog.obj"}) {
            if (!fs::exists(shared / output)) continue;
            EXPECT_EQ(bytes_of(shared / output).find("theirs"), std::string::npos)
                << output << ": " << said.toStdString();
        }
        if (fs::exists(shared / "prog.hex")) {
            EXPECT_EQ(bytes_of(shared / "prog.hex"), clean_hex) << said.toStdString();
        } else {
            // Refused, told once: nothing is assembled.
            EXPECT_EQ(dialogs.messages().size(), 1) << said.toStdString();
            const QString named = c.before_assembly
                                      ? QStringLiteral("The file ")
                                      : QStringLiteral("The compiled assembler source ");
            EXPECT_TRUE(said.startsWith(named + q(compiled) + QString::fromLatin1(c.refusal)))
                << said.toStdString();
            EXPECT_FALSE(fs::exists(shared / "prog.lst")) << said.toStdString();
        }
    }
}

}   // namespace
