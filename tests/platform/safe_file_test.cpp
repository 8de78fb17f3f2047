#include "platform/safe_file.h"

#include "platform/append_file.h"
#include "platform/path_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/as_another_user.h"
#include "tests/support/closed_folder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/number_reuse.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Folder = corvantis_test::TempFolder;

TEST(SafeFile, ReplacesTheOldFileWithEveryByte)
{
    Folder dir;
    const fs::path target = dir.path() / "out.bin";
    std::ofstream(target, std::ios::binary) << "old contents that are longer";
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    ASSERT_TRUE(platform::write_file_safely(target, bytes));
    EXPECT_EQ(read_file(target), bytes);
    EXPECT_EQ(dir.names().size(), 1u);   // no temporary file left beside it
}

// A disk that fills up during the write: the old file stays whole, the failure
// is reported and the temporary file is gone.
TEST(SafeFile, FailedWriteKeepsTheOldFileAndReports)
{
    Folder dir;
    const fs::path target = dir.path() / "prog.asm";
    std::ofstream(target, std::ios::binary) << "old";
    bool written = true;
    {
        const corvantis_test::FileSizeLimit limit(16);
        written = platform::write_file_safely(target, std::string(4096, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(dir.names().size(), 1u);
}

// An output made while it is written (the listing, row by row) is one new file of all
// its pieces; one whose making or writing fails midway leaves the old file whole and
// no temporary beside it.
TEST(SafeFile, AnOutputWrittenInPiecesIsWholeOrNotWritten)
{
    Folder dir;
    const fs::path target = dir.path() / "prog.lst";
    std::ofstream(target, std::ios::binary) << "old";
    const std::optional<platform::WalkEnd> at =
        platform::walk_path(dir.path(), platform::LastPart::folder);
    ASSERT_TRUE(at);
    const auto pieces = [](int count, int failing) {
        return [count, failing](const std::function<bool(std::string_view)>& put) {
            for (int i = 0; i < count; ++i)
                if (i == failing || !put("piece " + std::to_string(i) + "\r\n")) return false;
            return true;
        };
    };
    std::string why;
    EXPECT_FALSE(platform::write_output_in(at->folder, dir.path(), "prog.lst", pieces(5, 3), &why));
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(dir.names().size(), 1u);
    {
        const corvantis_test::FileSizeLimit limit(16);
        EXPECT_FALSE(
            platform::write_output_in(at->folder, dir.path(), "prog.lst", pieces(5, -1), &why));
    }
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(dir.names().size(), 1u);
    ASSERT_TRUE(platform::write_output_in(at->folder, dir.path(), "prog.lst", pieces(3, -1), &why))
        << why;
    EXPECT_EQ(read_file(target), "piece 0\r\npiece 1\r\npiece 2\r\n");
    EXPECT_EQ(dir.names().size(), 1u);
}

// A private file stays private when it is replaced.
TEST(SafeFile, ReplacedFileKeepsItsMode)
{
    Folder dir;
    const fs::path target = dir.path() / "secret.asm";
    std::ofstream(target, std::ios::binary) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(platform::write_file_safely(target, "new"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(target), "new");
}

TEST(SafeFile, MissingFolderIsReported)
{
    Folder dir;
    EXPECT_FALSE(platform::write_file_safely(dir.path() / "no such folder" / "x.hex", "data"));
    EXPECT_EQ(dir.names().size(), 0u);
}

// What an output's write meets, looked at before it writes (a question over a window's
// edits rests on it), is what the write then does: where the look finds a refusal the
// write refuses in the same words, and where it finds none the write writes. Nothing
// stands at the name only where no entry does: a link there, even to a missing file, is
// something the write replaces; a folder on the way gone takes the name with it.
TEST(SafeFile, AnOutputsLookSaysWhatItsWriteDoes)
{
    enum class Stands {
        nothing,
        no_folder,
        file,
        read_only,
        fifo,
        folder,
        link_to_missing,
        link_to_file,
        others_file,
        others_link_shared
    };
    struct Case {
        const char* what;
        Stands stands;
        bool nothing;   // nothing stands at the name
        bool written;   // the write writes
        bool as_root;   // only root may make it
    };
    const Case cases[] = {
        {"nothing", Stands::nothing, true, true, false},
        {"no folder on the way", Stands::no_folder, true, false, false},
        {"a file", Stands::file, false, true, false},
        {"a read-only file", Stands::read_only, false, false, false},
        {"a FIFO", Stands::fifo, false, false, false},
        {"a folder", Stands::folder, false, false, false},
        {"the user's link to a missing file", Stands::link_to_missing, false, true, false},
        {"the user's link to a file", Stands::link_to_file, false, true, false},
        {"another user's file", Stands::others_file, false, false, true},
        {"another user's link in a shared folder", Stands::others_link_shared, false, false, true},
    };
    std::string not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as_root && ::geteuid() != 0) {
            not_run += std::string("\n  ") + c.what + ": only root may give a file to another user";
            continue;
        }
        Folder dir;
        fs::path target = dir.path() / "prog.lst";
        switch (c.stands) {
        case Stands::nothing: break;
        case Stands::no_folder: target = dir.path() / "gone" / "prog.lst"; break;
        case Stands::file:
        case Stands::read_only:
        case Stands::others_file:
            std::ofstream(target, std::ios::binary) << "old";
            if (c.stands == Stands::read_only) {
                ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
            }
            if (c.stands == Stands::others_file) {
                ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
            }
            break;
        case Stands::fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); break;
        case Stands::folder: fs::create_directory(target); break;
        case Stands::link_to_missing: fs::create_symlink(dir.path() / "missing", target); break;
        case Stands::link_to_file:
            std::ofstream(dir.path() / "real", std::ios::binary) << "old";
            fs::create_symlink(dir.path() / "real", target);
            break;
        case Stands::others_link_shared:
            ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
            ASSERT_EQ(::chown(dir.path().c_str(), 4242, 4242), 0);
            fs::create_symlink(dir.path() / "missing", target);
            ASSERT_EQ(::lchown(target.c_str(), 65534, 65534), 0);
            break;
        }
        const platform::OutputLook look = platform::look_at_output(target);
        EXPECT_EQ(look.nothing, c.nothing);
        EXPECT_EQ(platform::nothing_at(target), c.nothing);
        EXPECT_EQ(look.refusal.empty(), c.written) << look.refusal;
        std::string why;
        EXPECT_EQ(platform::write_output_file(target, "new", &why), c.written) << why;
        if (!c.written) {
            EXPECT_EQ(why, look.refusal);
        } else {
            EXPECT_EQ(read_file(target), "new");
            EXPECT_FALSE(fs::is_symlink(target));
        }
        EXPECT_FALSE(fs::exists(dir.path() / "missing"));
        ::chmod(dir.path().c_str(), 0700);
    }
    if (!not_run.empty()) GTEST_SKIP() << "rows not run:" << not_run;
}

// A link keeps pointing at the file, which gets the new contents.
TEST(SafeFile, WritesThroughALink)
{
    Folder dir;
    const fs::path real = dir.path() / "real.bas";
    const fs::path link = dir.path() / "link.bas";
    std::ofstream(real, std::ios::binary) << "old";
    fs::create_symlink(real, link);
    ASSERT_TRUE(platform::write_file_safely(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), "new");
}

// Run as root with the settings file a link to a device, the device was replaced
// by a regular file. Only a regular (or missing) file is ever replaced. A link to
// a missing file was itself replaced by a regular file, and the file it named was
// never made: a link stays a link, and the file its chain ends at gets the text.
TEST(SafeFile, WritesOnlyRegularFiles)
{
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path&)> make;   // the target to write
        bool written;
        const char* reason = "not a regular file";   // when refused
    };
    const Case cases[] = {
        {"a missing file", [](const fs::path& d) { return d / "new.ini"; }, true},
        {"a link to a missing file",
         [](const fs::path& d) {
             fs::create_symlink(d / "absent.ini", d / "link.ini");
             return d / "link.ini";
         },
         true},
        {"a relative link to a relative link to a missing file in another folder",
         [](const fs::path& d) {
             fs::create_directories(d / "a" / "b");
             fs::create_symlink("b/absent.ini", d / "a" / "hop.ini");
             fs::create_symlink("a/hop.ini", d / "link.ini");
             return d / "link.ini";
         },
         true},
        {"a name of 240 bytes",
         [](const fs::path& d) { return d / (std::string(236, 'n') + ".ini"); }, true},
        {"a link of 250 bytes to a name of 255 bytes",
         [](const fs::path& d) {
             fs::create_symlink(std::string(251, 'n') + ".ini",
                                d / (std::string(246, 'l') + ".ini"));
             return d / (std::string(246, 'l') + ".ini");
         },
         true},
        {"a link to itself",
         [](const fs::path& d) {
             fs::create_symlink("loop.ini", d / "loop.ini");
             return d / "loop.ini";
         },
         false, "symbolic links"},
        {"a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             return d / "fifo";
         },
         false},
        {"a link to a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             fs::create_symlink(d / "fifo", d / "link.ini");
             return d / "link.ini";
         },
         false},
        {"a link to a device",
         [](const fs::path& d) {
             fs::create_symlink("/dev/null", d / "link.ini");
             return d / "link.ini";
         },
         false},
        {"a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "dir.ini");
             return d / "dir.ini";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        const fs::path target = c.make(dir.path());
        const auto before = dir.names();
        const bool link = fs::is_symlink(target);
        std::string why;
        EXPECT_EQ(platform::write_file_safely(target, "new", &why), c.written) << why;
        if (c.written) {
            EXPECT_EQ(fs::is_symlink(target), link);
            EXPECT_TRUE(fs::is_regular_file(fs::canonical(target)));
            EXPECT_EQ(read_file(fs::canonical(target)), "new");
            for (const std::string& name : dir.names())   // no temporary left
                EXPECT_EQ(name.find(".corvantis-save-"), std::string::npos) << name;
            continue;
        }
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(dir.names(), before);   // nothing replaced, no temporary left
        std::error_code ec;
        EXPECT_FALSE(fs::is_regular_file(fs::canonical(target, ec)));
    }
}

// A mode-0444 source in a writable folder was replaced on Ctrl+S (a rename asks only
// the folder), and a mode-0400 settings file rewritten at quit. A file the user may
// not write is refused with the reason and left as it was, its inode too; root is
// refused a file that nobody may write.
TEST(SafeFile, RefusesAFileTheUserMayNotWrite)
{
    struct Case {
        const char* what;
        fs::perms mode;
        bool through_link;
        bool written;
    };
    using P = fs::perms;
    const Case cases[] = {
        {"0444", P::owner_read | P::group_read | P::others_read, false, false},
        {"0400", P::owner_read, false, false},
        {"a link to 0444", P::owner_read | P::group_read | P::others_read, true, false},
        {"0644", P::owner_read | P::owner_write | P::group_read | P::others_read, false, true},
        {"0200", P::owner_write, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        const fs::path file = dir.path() / "prog.asm";
        std::ofstream(file, std::ios::binary) << "old";
        fs::permissions(file, c.mode);
        fs::path target = file;
        if (c.through_link) {
            target = dir.path() / "link.asm";
            fs::create_symlink(file, target);
        }
        struct stat before {};
        ::stat(file.c_str(), &before);
        std::string why;
        EXPECT_EQ(platform::write_file_safely(target, "new", &why), c.written);
        fs::permissions(file, P::owner_read | P::owner_write);
        EXPECT_EQ(read_file(file), c.written ? "new" : "old");
        if (c.written) continue;
        EXPECT_NE(why.find(file.string() + " is read-only"), std::string::npos) << why;
        struct stat after {};
        ::stat(file.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(dir.names().size(), c.through_link ? 2u : 1u);   // no temporary left
    }
}

// Saved as root, a file of another user became root's: the new file keeps the old
// one's owner and group as well as its mode (set-id bits too, which a change of owner
// clears).
TEST(SafeFile, ReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    for (const mode_t mode : {0640, 02750}) {
        SCOPED_TRACE(mode);
        Folder dir;
        const fs::path target = dir.path() / "theirs.asm";
        std::ofstream(target, std::ios::binary) << "old";
        ASSERT_EQ(::chown(target.c_str(), 4242, 4343), 0);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(platform::write_file_safely(target, "new"));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4242u);
        EXPECT_EQ(st.st_gid, 4343u);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(read_file(target), "new");
    }
}

// What a write gave, run in this process or, for root, as another user.
struct WriteOutcome {
    bool written = false;
    bool may_not_replace = false;
    std::string why;
};

using Writer = bool (*)(const fs::path&, std::string_view, std::string*, platform::WrittenFile*);

WriteOutcome write_as(std::optional<uid_t> user, const fs::path& target,
                      Writer writer = platform::write_file_safely)
{
    const auto write = [&target, writer] {
        WriteOutcome o;
        o.written = writer(target, "new", &o.why, nullptr);
        o.may_not_replace = platform::may_not_replace(target);
        return o;
    };
    if (!user) return write();
    const std::optional<std::string> in = corvantis_test::in_child_as(*user, [&write] {
        const WriteOutcome o = write();
        return std::string(o.written ? "1" : "0") + (o.may_not_replace ? "1" : "0") + o.why;
    });
    if (!in || in->size() < 2) return {false, false, "the child failed"};
    return {(*in)[0] == '1', (*in)[1] == '1', in->substr(2)};
}

// A user who may write a file but not its folder could not save at all ("Permission
// denied"), and no Save As was offered: the rename that replaces a file asks the
// folder. Such a file is refused before anything is written, with the reason, and
// counts as one the writer may not replace (where the window offers Save As). Root
// passes every folder mode, so the rows of another user run in a child that drops
// root; an immutable folder is refused to root as well.
TEST(SafeFile, RefusesAFileItMayWriteButNotReplace)
{
    constexpr uid_t user = 65534;   // another user's id, for root's rows
    struct Case {
        const char* what;
        bool as_another_user;   // root only: the write runs as `user`
        mode_t folder_mode;
        uid_t file_owner;     // as root; else the user's own
        bool close_folder;    // ClosedFolder: 0555, or the immutable attribute for root
        const char* reason;   // none: written
    };
    const Case cases[] = {
        {"a closed folder", false, 0755, 0, true, " is in a folder that may not be written"},
        {"a folder of another user", true, 0755, user, false,
         " is in a folder that may not be written"},
        {"another user's file in a shared folder", true, 01777, 4242, false,
         " is another user's file in a shared folder"},
        {"the user's own file in a shared folder", true, 01777, user, false, nullptr},
        {"a folder the user may write", false, 0755, 0, false, nullptr},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as_another_user && !root) {
            std::fprintf(stderr, "row skipped (%s): only root may run a write as another user\n",
                         c.what);
            continue;
        }
        Folder dir;
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read
                                        | fs::perms::group_exec | fs::perms::others_read
                                        | fs::perms::others_exec);
        const fs::path folder = dir.path() / "sources";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
        const fs::path target = folder / "prog.asm";
        std::ofstream(target, std::ios::binary) << "old";
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), c.file_owner, c.file_owner), 0);
        }
        struct stat before {};
        ::stat(target.c_str(), &before);
        std::optional<corvantis_test::ClosedFolder> closed;
        if (c.close_folder) {
            closed.emplace(folder);
            if (!closed->closed()) {
                std::fprintf(stderr,
                             "row skipped (%s): the folder cannot be closed here (no "
                             "immutable attribute on this file system)\n",
                             c.what);
                continue;
            }
        }
        const WriteOutcome o =
            write_as(c.as_another_user ? std::optional<uid_t>(user) : std::nullopt, target);
        if (closed) closed->open();
        EXPECT_EQ(o.written, c.reason == nullptr) << o.why;
        EXPECT_EQ(o.may_not_replace, c.reason != nullptr);
        EXPECT_EQ(read_file(target), c.reason ? "old" : "new");
        if (!c.reason) continue;
        EXPECT_EQ(o.why, target.string() + c.reason + "; it was not written.");
        struct stat after {};
        ::stat(target.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// What a window records as its own write comes from the written file itself.
TEST(SafeFile, ReportsTheWrittenFilesSizeAndTime)
{
    Folder dir;
    const fs::path target = dir.path() / "prog.bas";
    platform::WrittenFile written;
    ASSERT_TRUE(platform::write_file_safely(target, "12345", nullptr, &written));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(written.size, 5);
    EXPECT_EQ(written.modified_ms, st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// Killed saves left "name.bas.XXXXXX" files beside the source for ever. The
// writer's temporaries carry a mark of their own, and the next save of the same
// file removes the ones it finds; files that only look alike stay.
TEST(SafeFile, NextSaveRemovesLeftoversOfKilledSaves)
{
    Folder dir;
    const fs::path target = dir.path() / "prog.bas";
    std::ofstream(target, std::ios::binary) << "old";
    const char* leftovers[] = {"prog.bas.corvantis-save-Ab12Cd", "prog.bas.corvantis-save-000000"};
    const char* kept[] = {
        "prog.bas.Ab12Cd",                   // a name a user may have chosen
        "prog.bas.corvantis-save-Ab12C",     // too short
        "prog.bas.corvantis-save-Ab12Cd7",   // too long
        "prog.bas.corvantis-save-Ab-2Cd",    // not made by the writer
        "other.bas.corvantis-save-Ab12Cd",   // another file's
        "xprog.bas.corvantis-save-Ab12Cd",
    };
    for (const char* n : leftovers) std::ofstream(dir.path() / n) << "half";
    for (const char* n : kept) std::ofstream(dir.path() / n) << "mine";
    fs::create_symlink(target, dir.path() / "prog.bas.corvantis-save-Link00");   // not a file

    ASSERT_TRUE(platform::write_file_safely(target, "new"));
    EXPECT_EQ(read_file(target), "new");
    for (const char* n : leftovers) EXPECT_FALSE(fs::exists(dir.path() / n)) << n;
    for (const char* n : kept) EXPECT_EQ(read_file(dir.path() / n), "mine") << n;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "prog.bas.corvantis-save-Link00"));
    EXPECT_EQ(dir.names().size(), 2u + std::size(kept));
}

// The writer's own temporary, seen while a write is stopped by a full disk.
TEST(SafeFile, TemporaryNameSaysWhatItIs)
{
    EXPECT_TRUE(platform::is_save_temporary_of("a b.asm.corvantis-save-zZ09aB", "a b.asm"));
    EXPECT_FALSE(platform::is_save_temporary_of("a b.asm.corvantis-save-zZ09a.", "a b.asm"));
    EXPECT_FALSE(platform::is_save_temporary_of("a b.asm", "a b.asm"));
}

// The kernel refuses to follow another user's link in a shared temporary folder
// (fs.protected_symlinks), but the writer resolves links itself and renamed over the
// file the link named: another local user's links overwrote the user's files. Its
// own decision is the kernel's: only in a sticky, world-writable folder, and there
// only a link of the follower's own or of the folder's owner is followed.
TEST(SafeFile, FollowsALinkOnlyWhereTheProtectedLinksRuleDoes)
{
    constexpr uid_t me = 1000, other = 4242, root = 0;
    struct Case {
        const char* what;
        uid_t link_owner;
        uid_t folder_owner;
        mode_t folder_mode;
        uid_t follower;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in an ordinary folder", other, me, 0755, me, true},
        {"another user's link in a world-writable folder", other, root, 0777, me, true},
        {"another user's link in a sticky group folder", other, root, 01775, me, true},
        {"the user's own link in a shared folder", me, root, 01777, me, true},
        {"the folder owner's link in a shared folder", root, root, 01777, me, true},
        {"another user's link in a shared folder", other, root, 01777, me, false},
        {"another user's link in the user's own shared folder", other, me, 01777, me, false},
        {"another user's link in a shared folder, followed by root", other, root, 01777, root,
         false},
        {"another user's link in a folder shared for writing only", other, root, 01773, me, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            platform::may_follow_link(c.link_owner, c.folder_owner, c.folder_mode, c.follower),
            c.followed)
            << c.what;
}

// The same end to end, as root and as another user: a Save through another user's link
// in a shared folder is refused with the reason, naming the link, and counts as one the
// writer may not replace (the editor offers Save As); the user's own link and the
// folder owner's are followed. An output never follows a link at its name: the user's
// own is replaced, and another user's, which the rename may not replace, is refused.
// The rule holds for every link on the way, not only the name's: another user's link
// to a folder of the user's (shared/proj -> mine) led Saves, outputs and autosave
// copies into that folder, replacing its files, also when the name was the user's own
// link leading through it.
TEST(SafeFile, AnotherUsersLinkInASharedFolderIsNeverFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a link to another user and run a write as another "
                        "user";
    constexpr uid_t user = 65534, other = 4242;
    enum class Where {
        at_name,      // shared/prog.lst -> mine/prog.asm
        on_the_way,   // shared/proj -> mine, the name shared/proj/prog.asm
        in_a_chain,   // own/prog.asm -> shared/proj/prog.asm, the user's own link
    };
    constexpr const char* not_followed =
        " is another user's link in a shared folder; it was not followed.";
    struct Case {
        const char* what;
        std::optional<uid_t> as;   // none: root, in this process
        uid_t link_owner;          // of the link in the shared folder
        Writer writer;
        Where where;
        const char* reason;   // after the refused link's path; none: written
    };
    const Writer save = platform::write_file_safely, output = platform::write_output_file;
    const Case cases[] = {
        {"root, another user's link", std::nullopt, other, save, Where::at_name, not_followed},
        {"a user, another user's link", user, other, save, Where::at_name, not_followed},
        {"a user, the user's own link", user, user, save, Where::at_name, nullptr},
        {"a user, the folder owner's link", user, 0, save, Where::at_name, nullptr},
        {"an output as a user, another user's link", user, other, output, Where::at_name,
         " is another user's link in a shared folder; it was not written."},
        {"an output as a user, the user's own link", user, user, output, Where::at_name, nullptr},
        {"an output as root, another user's link", std::nullopt, other, output, Where::at_name,
         " was not replaced: it is another user's link."},
        {"root, another user's folder link", std::nullopt, other, save, Where::on_the_way,
         not_followed},
        {"a user, another user's folder link", user, other, save, Where::on_the_way, not_followed},
        {"a user, the user's own folder link", user, user, save, Where::on_the_way, nullptr},
        {"a user, the folder owner's folder link", user, 0, save, Where::on_the_way, nullptr},
        {"an output as a user, another user's folder link", user, other, output, Where::on_the_way,
         not_followed},
        {"an output as root, another user's folder link", std::nullopt, other, output,
         Where::on_the_way, not_followed},
        {"an output as a user, the user's own folder link", user, user, output, Where::on_the_way,
         nullptr},
        {"a user's own link through another user's folder link", user, other, save,
         Where::in_a_chain, not_followed},
        {"root's own link through another user's folder link", std::nullopt, other, save,
         Where::in_a_chain, not_followed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read
                                        | fs::perms::group_exec | fs::perms::others_read
                                        | fs::perms::others_exec);
        const fs::path shared = dir.path() / "shared", mine = dir.path() / "mine",
                       own = dir.path() / "own";
        for (const fs::path& f : {shared, mine, own}) fs::create_directory(f);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chmod(mine.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
        const fs::path file = mine / "prog.asm";
        std::ofstream(file, std::ios::binary) << "old";
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        // The writing user's own file: an output never replaces another user's.
        const uid_t writer = c.as.value_or(0);
        ASSERT_EQ(::chown(file.c_str(), writer, writer), 0);
        fs::path link, target;   // the link in the shared folder; the name written
        if (c.where == Where::at_name) {
            link = target = shared / "prog.lst";
            fs::create_symlink(file, link);
        } else {
            link = shared / "proj";
            fs::create_symlink(mine, link);
            target = link / "prog.asm";
        }
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        if (c.where == Where::in_a_chain) {
            target = own / "prog.asm";
            fs::create_symlink(link / "prog.asm", target);
            const uid_t me = c.as.value_or(0);
            ASSERT_EQ(::lchown(target.c_str(), me, me), 0);
        }
        const WriteOutcome o = write_as(c.as, target, c.writer);
        const bool is_output = c.writer == output;
        EXPECT_EQ(o.written, c.reason == nullptr) << o.why;
        if (c.reason) {
            EXPECT_EQ(o.why, link.string() + c.reason);
        }
        // A Save may not replace it: Save As is what is left.
        if (!is_output) {
            EXPECT_EQ(o.may_not_replace, c.reason != nullptr);
        }
        // An output replaces a link at its name and writes into a folder a link leads to.
        const bool into_file = o.written && (!is_output || c.where == Where::on_the_way);
        EXPECT_EQ(read_file(file), into_file ? "new" : "old");
        EXPECT_EQ(fs::is_symlink(link), !(o.written && is_output && c.where == Where::at_name));
        if (o.written) {
            EXPECT_EQ(read_file(target), "new");
        }
        // The chain's end is refused alike, where the rule is the one of this process.
        if (!c.as && !is_output) {
            EXPECT_EQ(platform::link_target(target).has_value(), c.reason == nullptr);
        }
    }
}

// A link at an output's name led the write to the file it named (the source, a file
// an editor held, a file anywhere). An output replaces what stands at its name, a
// link too, and never writes through it; a link in the folders on the way is
// followed. What the writer refuses for a Save it refuses here too.
TEST(SafeFile, AnOutputReplacesALinkAtItsNameAndNeverWritesThroughIt)
{
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path&)> make;   // the output's name
        const char* reason;                              // none: written
    };
    const Case cases[] = {
        {"a link to the source",
         [](const fs::path& d) {
             fs::create_symlink("prog.asm", d / "prog.lst");
             return d / "prog.lst";
         },
         nullptr},
        {"a link to a missing file, never made",
         [](const fs::path& d) {
             fs::create_symlink(d / "absent.txt", d / "prog.lst");
             return d / "prog.lst";
         },
         nullptr},
        {"a link to a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             fs::create_symlink("fifo", d / "prog.lst");
             return d / "prog.lst";
         },
         nullptr},
        {"a name in a folder reached through a link",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             fs::create_symlink("real", d / "linked");
             return d / "linked" / "prog.lst";
         },
         nullptr},
        {"a read-only file",
         [](const fs::path& d) {
             std::ofstream(d / "prog.lst", std::ios::binary) << "kept";
             fs::permissions(d / "prog.lst", fs::perms::owner_read);
             return d / "prog.lst";
         },
         " is read-only; it was not written."},
        {"a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "prog.lst").c_str(), 0600);
             return d / "prog.lst";
         },
         " is not a regular file; it was not written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        std::ofstream(dir.path() / "prog.asm", std::ios::binary) << "source";
        const fs::path target = c.make(dir.path());
        const auto before = dir.names();
        std::string why;
        EXPECT_EQ(platform::write_output_file(target, "new", &why), c.reason == nullptr) << why;
        EXPECT_EQ(read_file(dir.path() / "prog.asm"), "source");
        EXPECT_FALSE(fs::exists(dir.path() / "absent.txt"));
        if (c.reason) {
            EXPECT_EQ(why, target.string() + c.reason);
            EXPECT_EQ(dir.names(), before);
            continue;
        }
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(fs::is_regular_file(target));
        EXPECT_EQ(read_file(target), "new");
        for (const std::string& name : dir.names())   // no temporary left
            EXPECT_EQ(name.find(".corvantis-save-"), std::string::npos) << name;
    }
    // A file there keeps its mode, as a Save keeps it.
    Folder dir;
    std::ofstream(dir.path() / "prog.lst", std::ios::binary) << "old";
    fs::permissions(dir.path() / "prog.lst", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(platform::write_output_file(dir.path() / "prog.lst", "new"));
    EXPECT_EQ(fs::status(dir.path() / "prog.lst").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// Whose file an output changes. A window holding a link to the output's name, or a
// name through which its chain passes, sees the new file; a window holding the file a
// link at the output's name leads to, or another hard link to it, keeps its bytes.
TEST(SafeFile, AnOutputChangesOnlyWhatLeadsToItsName)
{
    Folder dir;
    const fs::path d = dir.path();
    fs::create_directory(d / "real");
    fs::create_symlink("real", d / "linked");
    std::ofstream(d / "prog.lst", std::ios::binary) << "listing";
    std::ofstream(d / "notes.txt", std::ios::binary) << "notes";
    fs::create_symlink("prog.lst", d / "mine.bas");
    fs::create_symlink("mine.bas", d / "hop.bas");
    fs::create_symlink("notes.txt", d / "prog.obj");
    fs::create_hard_link(d / "prog.lst", d / "hard.lst");
    struct Case {
        const char* what;
        fs::path output;
        fs::path held;
        bool changed;
    };
    const Case cases[] = {
        {"the same name", d / "prog.lst", d / "prog.lst", true},
        {"the same name written another way", d / "prog.lst", d / "real" / ".." / "prog.lst", true},
        {"a link to the output's name", d / "prog.lst", d / "mine.bas", true},
        {"a chain through the output's name", d / "prog.lst", d / "hop.bas", true},
        {"a chain through a link the output replaces", d / "mine.bas", d / "hop.bas", true},
        {"the same name through a folder link", d / "linked" / "new.hex", d / "real" / "new.hex",
         true},
        {"the file a link at the output's name leads to", d / "prog.obj", d / "notes.txt", false},
        {"another hard link to the output", d / "prog.lst", d / "hard.lst", false},
        {"another name", d / "prog.hex", d / "prog.lst", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::output_replaces(c.output, c.held), c.changed) << c.what;
}

// Appends `bytes` as io.txt and log.txt are appended to, the writer's way.
bool append(const fs::path& target, std::string_view bytes, std::string* why,
            platform::WrittenFile*)
{
    const int fd = platform::open_for_append(target.string(), why);
    if (fd < 0) return false;
    const bool done = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return done;
}

// Begins a log as log.txt is begun, `bytes` its first lines, and writes one more line to
// the file it keeps open. It was written and then opened again by name, two walks.
bool new_log(const fs::path& target, std::string_view bytes, std::string* why,
             platform::WrittenFile*)
{
    const int fd = platform::open_new_output(target, bytes, why);
    if (fd < 0) return false;
    const bool done = ::write(fd, "!", 1) == 1;
    ::close(fd);
    return done;
}

// The path was checked by name and then written by name again: another user who owns
// a folder on the path and swaps it with their link to a folder of the user's, between
// the two, redirected the write onto the user's file there (and left temporaries in
// that folder). Each row swaps the folder the walk reached for a link to another
// folder once the walk is done: the write lands in the folder the walk reached, or is
// refused, and the other folder's file keeps its bytes. Root's rows swap in another
// user's link in a shared folder as that user's write runs; the user's own link swaps
// wherever the tests run.
TEST(SafeFile, AFolderSwappedForALinkAfterTheWalkChangesNothing)
{
    constexpr uid_t user = 65534, other = 4242;
    const Writer save = platform::write_file_safely, output = platform::write_output_file;
    struct Case {
        const char* what;
        Writer writer;
        bool others_link;   // root only: the link is another user's, the write a user's
    };
    const Case cases[] = {
        {"a Save, the user's own link", save, false},
        {"an output, the user's own link", output, false},
        {"an append, the user's own link", append, false},
        {"a log begun, the user's own link", new_log, false},
        {"a Save, another user's link", save, true},
        {"an output, another user's link", output, true},
        {"an append, another user's link", append, true},
        {"a log begun, another user's link", new_log, true},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.others_link && !root) {
            std::fprintf(stderr, "row skipped (%s): only root may run a write as another user\n",
                         c.what);
            continue;
        }
        Folder dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        // shared/proj, the folder written into; shared/swap, the link put in its place
        // (leading to mine); shared/walked, where proj goes.
        const fs::path shared = dir.path() / "shared", mine = dir.path() / "mine";
        const fs::path proj = shared / "proj", swap = shared / "swap", walked = shared / "walked";
        for (const fs::path& f : {shared, mine, proj}) fs::create_directory(f);
        ASSERT_EQ(::chmod(shared.c_str(), c.others_link ? 01777 : 0755), 0);
        ASSERT_EQ(::chmod(proj.c_str(), 0777), 0);
        std::ofstream(mine / "prog.lst", std::ios::binary) << "mine";
        std::ofstream(proj / "prog.lst", std::ios::binary) << "old";
        ASSERT_EQ(::chmod((proj / "prog.lst").c_str(), 0666), 0);
        fs::create_symlink(mine, swap);
        if (c.others_link) {
            ASSERT_EQ(::chown(mine.c_str(), user, user), 0);
            ASSERT_EQ(::chown((mine / "prog.lst").c_str(), user, user), 0);
            ASSERT_EQ(::chown(proj.c_str(), other, other), 0);
            ASSERT_EQ(::lchown(swap.c_str(), other, other), 0);
        }
        const fs::path target = proj / "prog.lst";
        bool swapped = false;
        platform::set_after_walk_hook([&](const fs::path& walked_path) {
            if (swapped || walked_path != target) return;
            swapped = true;
            // The other user's part, which root plays for a moment.
            const uid_t me = ::geteuid();
            if (me != 0 && ::seteuid(0) != 0) return;
            ::rename(proj.c_str(), walked.c_str());
            ::rename(swap.c_str(), proj.c_str());
            if (me != 0 && ::seteuid(me) != 0) ::_exit(4);
        });
        const auto write = [&] {
            std::string why;
            const bool written = c.writer(target, "new", &why, nullptr);
            return std::string(written ? "1" : "0") + (swapped ? "1" : "0") + why;
        };
        const std::optional<std::string> got = c.others_link
                                                   ? corvantis_test::in_child_as(user, write)
                                                   : std::optional<std::string>(write());
        platform::set_after_walk_hook(nullptr);
        ASSERT_TRUE(got && got->size() >= 2) << "the write did not come back";
        EXPECT_EQ((*got)[1], '1') << "the path was not swapped";
        ASSERT_TRUE(fs::is_symlink(proj));
        EXPECT_EQ(read_file(mine / "prog.lst"), "mine");
        EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 1);
        const std::string kept = c.writer == append    ? "oldnew"
                                 : c.writer == new_log ? "new!"
                                                       : "new";
        if ((*got)[0] == '1') {
            EXPECT_EQ(read_file(walked / "prog.lst"), kept);
        } else {
            EXPECT_EQ(read_file(walked / "prog.lst"), "old") << got->substr(2);
        }
    }
}

// io.txt was appended through another user's link to a folder of the user's: the
// append was guarded at the name only. It takes the rule on every link of the way as
// every write does; the user's own folder link and the folder owner's are followed.
TEST(SafeFile, AppendingFollowsOnlyTheLinksAWriteFollows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a link to another user and run a write as another "
                        "user";
    constexpr uid_t user = 65534, other = 4242;
    struct Case {
        const char* what;
        uid_t link_owner;
        bool appended;
    };
    const Case cases[] = {
        {"another user's folder link", other, false},
        {"the user's own folder link", user, true},
        {"the folder owner's folder link", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const fs::path shared = dir.path() / "shared", mine = dir.path() / "mine";
        for (const fs::path& f : {shared, mine}) fs::create_directory(f);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chown(mine.c_str(), user, user), 0);
        std::ofstream(mine / "io.txt", std::ios::binary) << "old";
        ASSERT_EQ(::chown((mine / "io.txt").c_str(), user, user), 0);
        const fs::path link = shared / "proj";
        fs::create_symlink(mine, link);
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        const WriteOutcome o = write_as(user, link / "io.txt", append);
        EXPECT_EQ(o.written, c.appended) << o.why;
        EXPECT_EQ(read_file(mine / "io.txt"), c.appended ? "oldnew" : "old");
        if (!c.appended) {
            EXPECT_EQ(
                o.why,
                link.string() + " is another user's link in a shared folder; it was not followed.");
        }
    }
}

}   // namespace

namespace {

// A window's file in another user's folder (0777, not sticky) was saved through the
// link that user put at its name after the window read it: the save asked whether to
// write over a file "changed outside", and Yes rewrote the user's private file the link
// led to. A window's save follows no link of another user that was not on the way to its
// file when it read it; the user's own links, and another's that were there, it follows.
// That user's link on the way, removed and made again to the user's private folder until
// the new one had the old one's number, was taken for the link that was there, and the
// save went into the private folder, made the file there or wrote over it: a link held
// since it was passed keeps its number, and the new one is another link.
TEST(SafeFile, AWindowsSaveFollowsNoLinkOfAnotherUserThatTookItsFilesNameSince)
{
    enum class Since {
        nothing,
        own_link,
        others_link,
        others_folder_link,
        others_link_renumbered,
        others_folder_link_renumbered
    };
    struct Case {
        const char* what;
        Since since;
        bool others_folder_link_at_read;   // proj is that user's link to the real folder
        bool written;
        bool target = true;   // the private file the new link leads to exists
    };
    const Case cases[] = {
        {"the file as it was read", Since::nothing, false, true},
        {"the user's own link put at the name, in a folder others may write", Since::own_link,
         false, false},
        {"another user's link put at the name", Since::others_link, false, false},
        {"another user's folder link, there when it was read", Since::nothing, true, true},
        {"another user's folder link put on the way", Since::others_folder_link, false, false},
        {"another user's link at the name, made again with its number",
         Since::others_link_renumbered, false, false},
        {"another user's link at the name, made again with its number to a missing file",
         Since::others_link_renumbered, false, false, false},
        {"another user's folder link, made again with its number",
         Since::others_folder_link_renumbered, true, false},
        {"another user's folder link, made again with its number to a missing file",
         Since::others_folder_link_renumbered, true, false, false},
    };
    bool skipped = false;
    corvantis_test::NumberReuseRows reuse;
    reuse.run_each(cases, [&](const Case& c) {
        const bool others = c.since != Since::nothing && c.since != Since::own_link;
        if ((others || c.others_folder_link_at_read) && ::geteuid() != 0) {
            skipped = true;   // only root may give a link to another user
            return;
        }
        corvantis_test::TempFolder dir;
        const fs::path real = dir.path() / "real", mine = dir.path() / "mine";
        fs::create_directories(real);
        fs::create_directories(mine);
        ASSERT_EQ(::chmod(real.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
        const auto give = [](const fs::path& at) {
            ASSERT_EQ(::lchown(at.c_str(), 4242, 4242), 0);
        };
        if (c.since == Since::others_link_renumbered) {
            // That user's link at the name, to their own file.
            std::ofstream(real / "theirs.asm", std::ios::binary) << "shared";
            fs::create_symlink("theirs.asm", real / "x.asm");
            give(real / "x.asm");
        } else {
            std::ofstream(real / "x.asm", std::ios::binary) << "shared";
        }
        if (c.target) std::ofstream(mine / "x.asm", std::ios::binary) << "private";
        fs::path proj = real;
        if (c.others_folder_link_at_read) {
            proj = dir.path() / "proj";
            fs::create_directory_symlink(real, proj);
            give(proj);
        }
        const std::optional<platform::WalkEnd> read =
            platform::walk_path(proj / "x.asm", platform::LastPart::follow);
        ASSERT_TRUE(read);
        const std::optional<platform::FileIdentity> held = platform::identity_of(*read);
        ASSERT_TRUE(held);
        const auto link_at = [&give](const fs::path& to, const fs::path& at, uid_t owner) {
            fs::remove_all(at);
            if (fs::is_directory(to)) fs::create_directory_symlink(to, at);
            else fs::create_symlink(to, at);
            if (owner != ::geteuid()) give(at);
            else ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
        };
        // The link that was on the way, made again to `to` until the new one has its number.
        const auto renumbered = [&](const fs::path& link, const fs::path& to) {
            struct stat old {};
            EXPECT_EQ(::lstat(link.c_str(), &old), 0);
            EXPECT_FALSE(held->links.empty());
            fs::remove(link);
            const corvantis_test::NumberReuse back =
                reuse.bring_back(link.parent_path(), old.st_ino, [&](const fs::path& p) {
                    if (fs::is_directory(to)) fs::create_directory_symlink(to, p);
                    else fs::create_symlink(to, p);
                    give(p);
                });
            if (back.came_back) fs::rename(back.made, link);
            return back.came_back;
        };
        switch (c.since) {
        case Since::nothing: break;
        case Since::own_link: link_at(mine / "x.asm", real / "x.asm", ::geteuid()); break;
        case Since::others_link: link_at(mine / "x.asm", real / "x.asm", 4242); break;
        case Since::others_folder_link:
            fs::rename(real, dir.path() / "aside");
            link_at(mine, real, 4242);
            break;
        case Since::others_link_renumbered:
            if (renumbered(real / "x.asm", mine / "x.asm")) break;
            return;
        case Since::others_folder_link_renumbered:
            if (renumbered(proj, mine)) break;
            return;
        }
        std::string why;
        const bool written =
            platform::write_file_safely(proj / "x.asm", "saved", &why, nullptr, *held);
        EXPECT_EQ(written, c.written) << why;
        const bool through = c.since != Since::nothing;
        if (c.target)
            EXPECT_EQ(read_file(mine / "x.asm"), written && through ? "saved" : "private");
        else EXPECT_FALSE(fs::exists(fs::symlink_status(mine / "x.asm")));
        if (!c.written) {
            EXPECT_TRUE(
                why.ends_with(" on its way is not what stood there when this window "
                              "last read or wrote the file, and another user could "
                              "have changed it; it was not written."))
                << why;
        }
    });
    reuse.end();
    if (skipped) GTEST_SKIP() << "the rows with another user's link need root";
}

// A window's save takes the way to its file as the window last read or wrote it. The
// user's own links stand in another user's shared folder ddir (0777, not sticky): the
// window's file through one of them, or through a folder link there; that user renames
// another of the user's links (to the user's private 0700 folder) onto that place. The
// save went where the renamed link led, as a new file or over one there. Every place
// must hold the link it held, whoever owns it: where another user could have changed it,
// the save is refused; where only the user could (their own folder), the way is told
// as changed, with where the name now leads, and the save asked about.
TEST(SafeFile, AWindowsSaveTakesTheWayToItsFileAsItLastHadIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may act as a second user";
    constexpr uid_t other = 65534;
    // link_at_name: a link at the file's name, onto which a link is renamed;
    // file_at_name: a plain file there, the same; file_onto_link: a link there, onto
    // which a plain file is renamed; folder_link: a folder link on the way.
    enum class Way { link_at_name, file_at_name, file_onto_link, folder_link };
    struct Case {
        const char* what;
        Way way;
        bool renamed;         // a link was renamed onto the way since the read
        bool others_folder;   // ddir is the other user's, who renames; else the user's own
        bool target;          // the private file the renamed link leads to exists
        platform::WayNow::End end;
    };
    using End = platform::WayNow::End;
    const Case cases[] = {
        {"nothing changed, own link in their folder", Way::link_at_name, false, true, true,
         End::kept},
        {"nothing changed, own folder link in their folder", Way::folder_link, false, true, true,
         End::kept},
        {"their rename over the link at the name, to no file", Way::link_at_name, true, true, false,
         End::refused},
        {"their rename over the link at the name, to a file", Way::link_at_name, true, true, true,
         End::refused},
        {"their rename over the plain file at the name, to no file", Way::file_at_name, true, true,
         false, End::refused},
        {"their rename over the plain file at the name, to a file", Way::file_at_name, true, true,
         true, End::refused},
        {"their rename over a folder link on the way, to no file", Way::folder_link, true, true,
         false, End::refused},
        {"their rename over a folder link on the way, to a file", Way::folder_link, true, true,
         true, End::refused},
        {"their rename of a plain file over the link at the name", Way::file_onto_link, true, true,
         true, End::refused},
        {"a plain file renamed over the link at the name in the user's own folder",
         Way::file_onto_link, true, false, true, End::changed},
        {"a rename in the user's own folder, at the name, to no file", Way::link_at_name, true,
         false, false, End::changed},
        {"a rename in the user's own folder, on the way, to a file", Way::folder_link, true, false,
         true, End::changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);   // the other user passes through
        const fs::path ddir = dir.path() / "ddir", work = dir.path() / "work",
                       mine = dir.path() / "private";
        for (const fs::path& f : {ddir, work, mine}) fs::create_directory(f);
        ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
        if (c.others_folder) {
            ASSERT_EQ(::chown(ddir.c_str(), other, other), 0);
            ASSERT_EQ(::chmod(ddir.c_str(), 0777), 0);
        }
        std::ofstream(work / "x.asm", std::ios::binary) << "work";
        fs::path opened, moved, onto, written;
        switch (c.way) {
        case Way::link_at_name:
        case Way::file_at_name:
            opened = onto = ddir / "x.asm";
            if (c.way == Way::link_at_name) fs::create_symlink(work / "x.asm", opened);
            else std::ofstream(opened, std::ios::binary) << "work";
            moved = ddir / "notes.asm";
            written = mine / "chosen.asm";
            fs::create_symlink(written, moved);
            break;
        case Way::folder_link:
            onto = ddir / "proj";
            opened = onto / "x.asm";
            fs::create_directory_symlink(work, onto);
            moved = ddir / "p2";
            written = mine / "x.asm";
            fs::create_directory_symlink(mine, moved);
            break;
        case Way::file_onto_link:
            opened = onto = ddir / "x.asm";
            fs::create_symlink(work / "x.asm", opened);
            written = moved = ddir / "notes.asm";   // at x.asm once renamed
            break;
        }
        if (c.target) std::ofstream(written, std::ios::binary) << "private";
        const std::optional<platform::WalkEnd> read =
            platform::walk_path(opened, platform::LastPart::follow);
        ASSERT_TRUE(read);
        const std::optional<platform::FileIdentity> held = platform::identity_of(*read);
        ASSERT_TRUE(held);
        if (c.renamed) {
            // mv -fT moved onto: a rename in the folder, by whoever may write it.
            const auto rename = [&] {
                return std::string(
                    ::rename(moved.c_str(), onto.c_str()) == 0 ? "renamed" : std::strerror(errno));
            };
            const std::optional<std::string> done = c.others_folder
                                                        ? corvantis_test::in_child_as(other, rename)
                                                        : std::optional<std::string>(rename());
            ASSERT_EQ(done.value_or("no child"), "renamed");
            if (c.way == Way::file_onto_link) written = onto;
        }
        const platform::WayNow now = platform::way_now(opened, *held);
        EXPECT_EQ(now.end, c.end) << now.why;
        std::string why;
        const bool saved = platform::write_file_safely(opened, "saved", &why, nullptr, *held);
        EXPECT_EQ(saved, c.end == End::kept) << why;
        EXPECT_EQ(read_file(work / "x.asm"),
                  saved && c.way != Way::file_at_name ? "saved" : "work");
        if (c.target) EXPECT_EQ(read_file(written), "private");
        else EXPECT_FALSE(fs::exists(fs::symlink_status(written)));
        if (c.end == End::kept) continue;
        EXPECT_EQ(now.leads, written);
        EXPECT_EQ(now.exists, c.target);
        EXPECT_EQ(why, now.why);
        EXPECT_TRUE(why.starts_with(opened.string() + " now leads to " + written.string())) << why;
        if (c.end != End::changed) continue;
        // Agreed to, the way as it stands now is written through, and only that way.
        ASSERT_TRUE(now.now);
        EXPECT_TRUE(platform::write_file_safely(opened, "agreed", &why, nullptr, *now.now)) << why;
        EXPECT_EQ(read_file(written), "agreed");
        EXPECT_EQ(read_file(work / "x.asm"), "work");
    }
}

}   // namespace
