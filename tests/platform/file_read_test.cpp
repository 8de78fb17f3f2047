#include "platform/file_read.h"

#include "platform/file_identity.h"
#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/number_reuse.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A command's output was taken by whatever stood at its name when a window or a later
// step of the command read it: a link put there after the write was followed to the
// file it named. Only the file written is read; anything else that stands at the name
// since is no longer the output, and not a byte of it is read. A regular file made at
// the name once the output was removed took its number, and was read as the output;
// where the file system gives no birth time nothing kept could tell them apart. The
// command holds the file it wrote: its number comes back to no other file meanwhile, on
// every file system.
TEST(ReadWritten, OnlyTheFileTheCommandWroteIsRead)
{
    enum class After {
        nothing,
        appended,
        link,
        renamed_over,
        hard_link,
        fifo,
        removed,
        relinked,
        renumbered
    };
    struct Case {
        const char* what;
        After after;
        platform::FileReadEnd end;
        const char* bytes;
    };
    using End = platform::FileReadEnd;
    const Case cases[] = {
        {"the file written", After::nothing, End::read, "written"},
        {"the file written, added to since", After::appended, End::read, "written more"},
        {"a link to a private file", After::link, End::replaced, ""},
        {"another file renamed over it", After::renamed_over, End::replaced, ""},
        {"another name of a private file", After::hard_link, End::replaced, ""},
        {"a FIFO", After::fifo, End::replaced, ""},
        {"nothing", After::removed, End::missing, ""},
        // The link made once the file is gone may take the file's number.
        {"a link made in place of the removed file", After::relinked, End::replaced, ""},
        {"a file made in place of the removed one, its number sought", After::renumbered,
         End::replaced, ""},
    };
    for (const bool birth_times : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(birth_times ? "birth times" : "no birth times");
            corvantis_test::set_no_birth_times(!birth_times);
            const corvantis_test::NoBirthTimesEnd seam_ends;
            corvantis_test::TempFolder dir;
            const fs::path out = dir.path() / "prog.asm", secret = dir.path() / "private.asm";
            std::ofstream(secret, std::ios::binary) << "private";
            const platform::ReachedFolder at =
                platform::reach(dir.path(), platform::LastPart::folder);
            ASSERT_TRUE(at);
            platform::WrittenFile written;
            ASSERT_TRUE(platform::write_output_in(at.folder(), dir.path(), "prog.asm", "written",
                                                  nullptr, nullptr, &written));
            switch (c.after) {
            case After::nothing: break;
            case After::appended:
                std::ofstream(out, std::ios::app | std::ios::binary) << " more";
                break;
            case After::link:
                fs::create_symlink(secret, dir.path() / "link");
                fs::rename(dir.path() / "link", out);
                break;
            case After::renamed_over:
                std::ofstream(dir.path() / "other", std::ios::binary) << "private";
                fs::rename(dir.path() / "other", out);
                break;
            case After::hard_link:
                fs::remove(out);
                fs::create_hard_link(secret, out);
                break;
            case After::fifo:
                fs::remove(out);
                ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
                break;
            case After::removed: fs::remove(out); break;
            case After::relinked:
                fs::remove(out);
                fs::create_symlink(secret, out);
                break;
            case After::renumbered: {
                fs::remove(out);
                const corvantis_test::NumberReuse back = corvantis_test::bring_number_back(
                    dir.path(), written.file.id().inode,
                    [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "private"; });
                EXPECT_FALSE(back.came_back) << "the number of the file held came back";
                std::ofstream(out, std::ios::binary) << "private";
                break;
            }
            }
            const platform::FileRead r = platform::read_written(at, "prog.asm", written.file, 1000);
            EXPECT_EQ(r.end, c.end);
            EXPECT_EQ(r.bytes, c.bytes);
        }
}

// After a command's hand-over the window kept its file without the links on the way to
// it, after an Open with them, so the two asked different windows about the same file.
// The entry a command reached and the walk of its path record the same links.
TEST(ReadWritten, TheEntryACommandReachedKeepsTheLinksOnTheWay)
{
    corvantis_test::TempFolder dir;
    fs::create_directories(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "proj");
    std::ofstream(dir.path() / "real" / "prog.bas") << "source";
    std::ofstream(dir.path() / "real" / "prog.asm") << "compiled";
    std::ofstream(dir.path() / "real" / "elsewhere.bas") << "source";
    fs::create_symlink("elsewhere.bas", dir.path() / "real" / "linked.bas");
    for (const char* source : {"prog.bas", "linked.bas"}) {
        SCOPED_TRACE(source);
        const platform::ReachedFolder at =
            platform::reach(dir.path() / "proj" / source, platform::LastPart::follow);
        ASSERT_TRUE(at);
        for (const char* name : {source, "prog.asm"}) {
            SCOPED_TRACE(name);
            const std::optional<platform::WalkEnd> entry = at.entry(name);
            const std::optional<platform::WalkEnd> opened =
                platform::walk_path(dir.path() / "proj" / name, platform::LastPart::follow);
            ASSERT_TRUE(entry && opened);
            const std::optional<platform::FileIdentity> taken = platform::identity_of(*entry);
            const std::optional<platform::FileIdentity> read = platform::identity_of(*opened);
            ASSERT_TRUE(taken && read);
            EXPECT_TRUE(platform::is_that_file(taken->at, read->at));
            ASSERT_EQ(taken->links.size(), read->links.size());
            for (std::size_t i = 0; i < read->links.size(); ++i)
                EXPECT_TRUE(platform::is_that_file(taken->links[i], read->links[i]));
        }
    }
}

}   // namespace
