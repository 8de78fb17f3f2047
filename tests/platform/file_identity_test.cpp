#include "platform/file_identity.h"

#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>

#include "tests/support/bind_mount.h"
#include "tests/support/number_reuse.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A pair of names in a fresh folder (`a/`, `b/`, `elsewhere/` in it) and whether they
// stand for one file.
struct Case {
    const char* what;
    const char* first;
    const char* second;
    bool same;
    enum class Setup {
        none,
        folder_link,
        hard_link,
        hard_link_elsewhere,
        file_link,
        bind_folder,
        bind_file
    } setup = Setup::none;
};
using S = Case::Setup;

void check(const Case& c)
{
    SCOPED_TRACE(c.what);
    corvantis_test::TempFolder dir;
    const fs::path root = dir.path();
    for (const char* f : {"a", "b", "elsewhere"}) fs::create_directory(root / f);
    std::ofstream(root / "a/prog.lst") << "listing";
    std::ofstream(root / "a/prog.asm") << "source";
    std::unique_ptr<corvantis_test::BindMount> mount;
    switch (c.setup) {
    case S::none: break;
    case S::folder_link: fs::create_directory_symlink(root / "a", root / "ln"); break;
    case S::file_link: fs::create_symlink("prog.lst", root / "a/x.lst"); break;
    case S::hard_link: fs::create_hard_link(root / "a/prog.lst", root / "a/hard.lst"); break;
    case S::hard_link_elsewhere:
        fs::create_hard_link(root / "a/prog.lst", root / "elsewhere/prog.lst");
        break;
    case S::bind_folder:
        mount = std::make_unique<corvantis_test::BindMount>(root / "a", root / "b");
        break;
    case S::bind_file:
        std::ofstream(root / "a/PROG.LST") << "";
        mount =
            std::make_unique<corvantis_test::BindMount>(root / "a/prog.lst", root / "a/PROG.LST");
        break;
    }
    if (mount && !mount->mounted()) GTEST_SKIP() << "only root may mount a folder or file again";
    EXPECT_EQ(platform::same_file(root / c.first, root / c.second), c.same);
    EXPECT_EQ(platform::same_file(root / c.second, root / c.first), c.same);
    // An output written at the first name changes a window's file held by the second.
    EXPECT_EQ(platform::output_replaces(root / c.first, root / c.second),
              c.same || c.setup == S::file_link);
}

TEST(FileIdentity, OneFileByFolderAndNameNeverByAnotherHardLink)
{
    const Case cases[] = {
        {"one name", "a/prog.lst", "a/prog.lst", true},
        {"one name where nothing stands", "a/none.lst", "a/none.lst", true},
        {"two files", "a/prog.lst", "a/prog.asm", false},
        {"the folder through a link to it", "a/prog.lst", "ln/prog.lst", true, S::folder_link},
        {"nothing there, the folder through a link", "a/none.lst", "ln/none.lst", true,
         S::folder_link},
        {"a link at the name and the file it leads to", "a/prog.lst", "a/x.lst", false,
         S::file_link},
        {"another hard link in the same folder", "a/prog.lst", "a/hard.lst", false, S::hard_link},
        {"another hard link of that name elsewhere", "a/prog.lst", "elsewhere/prog.lst", false,
         S::hard_link_elsewhere},
    };
    for (const Case& c : cases) check(c);
}

// One file reached by names no link joins: a folder mounted again (a bind mount), and a
// file mounted under a name in other letters, standing in for a folder that takes names
// in any letter case (FAT), which this system cannot make.
TEST(FileIdentity, OneFileThroughAMountOrAnotherLetterCase)
{
    const Case cases[] = {
        {"the folder mounted again under another name", "a/prog.lst", "b/prog.lst", true,
         S::bind_folder},
        {"nothing there, the folder mounted again", "a/none.lst", "b/none.lst", true,
         S::bind_folder},
        {"the file mounted again under another name", "a/prog.lst", "a/PROG.LST", true,
         S::bind_file},
    };
    for (const Case& c : cases) {
        check(c);
        if (testing::Test::IsSkipped()) return;
    }
}

}   // namespace

namespace {

// The identity of the entry at `p`, a link there not followed.
platform::FileId id_at(const fs::path& p)
{
    return platform::file_id_at(AT_FDCWD, p.string());
}

}   // namespace

// A file, a link or a folder was known by its device and inode alone, and a removed one's
// number goes to the next new entry at once: a new entry given it was taken for the old.
// Known by its birth time too (a link by its text as well), the new one is another;
// where the file system gives no birth time, the comparison says it cannot tell.
TEST(FileIdentity, AnEntryMadeAgainWithTheRemovedOnesNumberIsAnother)
{
    enum class Kind { file, link, link_same_text, folder };
    struct Row {
        const char* what;
        Kind kind;
        bool birth_times;
        bool cannot_tell;   // else: another
    };
    const Row rows[] = {
        {"a file", Kind::file, true, false},
        {"a link to elsewhere", Kind::link, true, false},
        {"a link with the same text", Kind::link_same_text, true, false},
        {"a file, no birth times", Kind::file, false, true},
        {"a link to elsewhere, no birth times", Kind::link, false, false},
    };
    corvantis_test::NumberReuseRows reuse;
    reuse.run_each(rows, [&](const Row& r) {
        corvantis_test::set_no_birth_times(!r.birth_times);
        const corvantis_test::NoBirthTimesEnd seam_ends;
        corvantis_test::TempFolder dir;
        const fs::path p = dir.path() / "entry";
        const auto make = [&r](const fs::path& at, bool again) {
            switch (r.kind) {
            case Kind::file: std::ofstream(at, std::ios::binary) << "x"; break;
            case Kind::link: fs::create_symlink(again ? "elsewhere" : "target", at); break;
            case Kind::link_same_text: fs::create_symlink("target", at); break;
            case Kind::folder: fs::create_directory(at); break;
            }
        };
        make(p, false);
        const platform::FileId was = id_at(p);
        ASSERT_TRUE(was);
        EXPECT_TRUE(platform::is_that_file(id_at(p), was) || !r.birth_times);
        EXPECT_TRUE(platform::is_that_file(id_at(p), was).other() == false);
        const platform::PassedLink link_was{{id_at(dir.path()), "entry"},
                                            was,
                                            fs::is_symlink(p) ? fs::read_symlink(p).string() : ""};
        fs::remove(p);
        const corvantis_test::NumberReuse back =
            reuse.bring_back(dir.path(), was.inode, [&](const fs::path& at) { make(at, true); });
        if (!back.came_back) return;
        fs::rename(back.made, p);
        const platform::FileId now = id_at(p);
        ASSERT_EQ(now.inode, was.inode);
        if (r.kind == Kind::link || r.kind == Kind::link_same_text) {
            const platform::PassedLink link_now{
                {id_at(dir.path()), "entry"}, now, fs::read_symlink(p).string()};
            const platform::Sameness same = platform::is_that_file(link_now, link_was);
            EXPECT_FALSE(same);
            EXPECT_EQ(same.cannot_tell(), r.cannot_tell);
            return;
        }
        const platform::Sameness same = platform::is_that_file(now, was);
        EXPECT_FALSE(same);
        EXPECT_EQ(same.cannot_tell(), r.cannot_tell);
        if (r.kind == Kind::folder) {
            // Its entries are not the removed folder's.
            const platform::Sameness entry = platform::is_that_file(
                platform::EntryId{now, "out.obj"}, platform::EntryId{was, "out.obj"});
            EXPECT_FALSE(entry);
            EXPECT_EQ(entry.cannot_tell(), r.cannot_tell);
        }
    });
    reuse.end();
}

// Made again within one clock tick, an entry given the removed one's number has its
// birth time too, the tick being the birth time's grain: nothing kept from before tells
// it from the removed one. A link is still told apart by its text (one with the same text
// at the same place leads where the removed one led); a file or a folder is not, which is
// why a number kept from before only ever says "another": a window compares what its file
// holds, and a command holds what it wrote.
TEST(FileIdentity, AnEntryMadeAgainWithinATickWithTheRemovedOnesNumberIsToldOnlyByItsText)
{
    enum class Kind { file, link, link_same_text, folder };
    struct Row {
        const char* what;
        Kind kind;
        bool other;   // else: nothing kept tells it from the removed one
    };
    const Row rows[] = {
        {"a file", Kind::file, false},
        {"a link to elsewhere", Kind::link, true},
        {"a link with the same text", Kind::link_same_text, false},
        {"a folder", Kind::folder, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const corvantis_test::NoBirthTimesEnd seam_ends;
        corvantis_test::TempFolder dir;
        const fs::path p = dir.path() / "entry";
        const auto make = [&r, &p](bool again) {
            switch (r.kind) {
            case Kind::file: std::ofstream(p, std::ios::binary) << "x"; break;
            case Kind::link: fs::create_symlink(again ? "elsewhere" : "target", p); break;
            case Kind::link_same_text: fs::create_symlink("target", p); break;
            case Kind::folder: fs::create_directory(p); break;
            }
        };
        make(false);
        const platform::FileId was = id_at(p);
        ASSERT_TRUE(was);
        const platform::EntryId at_was{id_at(dir.path()), "entry"};
        const platform::PassedLink link_was{at_was, was,
                                            fs::is_symlink(p) ? fs::read_symlink(p).string() : ""};
        fs::remove(p);
        make(true);
        // The new entry as the file system gives it when made within the tick.
        const platform::FileId made = id_at(p);
        ASSERT_TRUE(made);
        platform::set_file_id_seam([&made, &was](platform::FileId& id) {
            if (id.device != made.device || id.inode != made.inode) return;
            id.inode = was.inode;
            id.born_known = was.born_known;
            id.born_s = was.born_s;
            id.born_ns = was.born_ns;
        });
        const platform::FileId now = id_at(p);
        ASSERT_EQ(now.inode, was.inode);
        const platform::Sameness same =
            r.kind == Kind::link || r.kind == Kind::link_same_text
                ? platform::is_that_file(
                    platform::PassedLink{
                        {id_at(dir.path()), "entry"}, now, fs::read_symlink(p).string()},
                    link_was)
                : platform::is_that_file(now, was);
        EXPECT_EQ(same.other(), r.other);
        if (r.kind == Kind::folder) {
            // Nor are its entries told from the removed folder's.
            const platform::Sameness entry = platform::is_that_file(
                platform::EntryId{now, "out.obj"}, platform::EntryId{was, "out.obj"});
            EXPECT_FALSE(entry.other());
        }
    }
}
