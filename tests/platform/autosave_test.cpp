#include "platform/autosave.h"

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_read.h"
#include "tests/support/as_another_user.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::autosave_tick;
using platform::AutosaveState;
constexpr auto Written = platform::AutosaveCopy::End::written;

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<no file at " + p.string() + ">";
    std::stringstream back;
    back << in.rdbuf();
    return back.str();
}

// The file names of the copies written one after the other into an empty folder.
std::vector<std::string> written(const fs::path& folder, std::string_view file_name,
                                 std::string_view ext, int copies, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const platform::AutosaveCopy copy =
            platform::write_autosave(folder, folder, platform::autosave_base(file_name, ext), ext,
                                     copies, "text " + std::to_string(i));
        names.push_back(copy.end == Written ? copy.copy.filename().string() : "none");
    }
    return names;
}

TEST(Autosave, ACopyIsDueOncePerInterval)
{
    AutosaveState s;
    std::vector<int> due;
    for (int tick = 1; tick <= 3 * 12; ++tick)
        if (autosave_tick(s, 3)) due.push_back(tick);
    EXPECT_THAT(due, testing::ElementsAre(12, 24, 36));
}

TEST(Autosave, CopiesRotateAndEachBaseHasItsOwn)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    EXPECT_THAT(written(folder, "prog.ASM", ".asm", 3, 4),
                testing::ElementsAre("prog.autosave1.asm", "prog.autosave2.asm",
                                     "prog.autosave3.asm", "prog.autosave1.asm"));
    EXPECT_EQ(read_file(folder / "prog.autosave1.asm"), "text 3");
    EXPECT_THAT(written(folder, "other.z80", ".asm", 3, 1),
                testing::ElementsAre("other.z80.autosave1.asm"));
    EXPECT_THAT(written(folder, "UNTITLED", ".asm", 3, 1),
                testing::ElementsAre("UNTITLED.autosave1.asm"));
    EXPECT_THAT(written(folder, "game.BAS", ".bas", 3, 1),
                testing::ElementsAre("game.autosave1.bas"));
    EXPECT_THAT(written(folder, "a.asm", ".asm", 1, 2),
                testing::ElementsAre("a.autosave1.asm", "a.autosave1.asm"));
}

// A new run numbered its copies from 1 again, so its first copy replaced the one a
// crash had left, whichever number that had: a copy goes after the newest on disk.
TEST(Autosave, TheNextCopyGoesAfterTheNewestOnDisk)
{
    struct Copy {
        int number;
        int age_s;   // how long before now it was written; negative: dated in the future
    };
    struct Case {
        const char* what;
        int copies;
        std::vector<Copy> on_disk;
        int next;
    };
    const Case cases[] = {
        {"none yet", 3, {}, 1},
        {"two of three", 3, {{1, 60}, {2, 30}}, 3},
        {"the newest is the last number", 3, {{1, 30}, {2, 20}, {3, 10}}, 1},
        {"the newest is the first number", 3, {{1, 10}, {2, 30}, {3, 20}}, 2},
        {"one gone since", 3, {{1, 30}, {3, 10}}, 1},
        // Left by a run with more copies: not counted, and never overwritten.
        {"a newer copy above the count", 3, {{1, 30}, {2, 20}, {3, 40}, {7, 1}}, 3},
        {"fewer copies now", 2, {{1, 30}, {2, 40}, {3, 10}}, 2},
        // The clock went back since: the copy dated ahead is taken for the newest.
        {"a copy dated in the future", 3, {{1, 30}, {2, -3600}, {3, 10}}, 3},
        {"one copy", 1, {{1, 10}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        const auto now = fs::file_time_type::clock::now();
        for (const Copy& k : c.on_disk) {
            const fs::path p = folder / platform::autosave_copy_name("prog", k.number, ".asm");
            std::ofstream(p) << "copy " << k.number;
            fs::last_write_time(p, now - std::chrono::seconds(k.age_s));
        }
        // Another base's newer copy has no say.
        std::ofstream(folder / "progs.autosave1.asm") << "another base";
        EXPECT_EQ(platform::next_autosave_number(folder, "prog", ".asm", c.copies), c.next);
        const platform::AutosaveCopy copy =
            platform::write_autosave(folder, folder, "prog", ".asm", c.copies, "new");
        ASSERT_EQ(copy.end, Written);
        EXPECT_EQ(copy.copy, folder / platform::autosave_copy_name("prog", c.next, ".asm"));
        EXPECT_EQ(read_file(copy.copy), "new");
        for (const Copy& k : c.on_disk) {
            if (k.number != c.next) {
                EXPECT_EQ(
                    read_file(folder / platform::autosave_copy_name("prog", k.number, ".asm")),
                    "copy " + std::to_string(k.number));
            }
        }
        // What was just written is the newest for the next run, whatever the clock says.
        if (c.copies > 1) {
            EXPECT_EQ(platform::next_autosave_number(folder, "prog", ".asm", c.copies),
                      c.next % c.copies + 1);
        }
    }
}

// Every source's copies went to one folder of the data folder, so main.asm of two
// projects overwrote each other's: each source's copies stand beside it.
TEST(Autosave, CopiesGoBesideTheSourceAndToTheDataFolderOnlyWhenTheyCannot)
{
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    const fs::path data = root / "data" / "autosave";
    fs::create_directories(root / "one");
    fs::create_directories(root / "two");
    std::ofstream(root / "two" / "autosave") << "a file where the folder would go";
    struct Case {
        const char* source;   // "" for a text without a file
        fs::path written;
    };
    const Case cases[] = {
        {"one/main.asm", root / "one" / "autosave" / "main.autosave1.asm"},
        {"", data / "main.autosave1.asm"},
        // The folder cannot be made; the data folder's copies go on after the last one.
        {"two/main.asm", data / "main.autosave2.asm"},
    };
    const std::string text("LD A,\xE9\r\n\tNOP", 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const fs::path source = *c.source ? root / c.source : fs::path();
        const fs::path folder = platform::autosave_folder(source, data);
        const platform::AutosaveCopy written =
            platform::write_autosave(folder, data, "main", ".asm", 3, text + c.source);
        ASSERT_EQ(written.end, Written);
        EXPECT_EQ(written.copy, c.written);
        EXPECT_EQ(read_file(c.written), text + c.source);
    }
    EXPECT_NE(platform::write_autosave(data, data, "../escape", ".asm", 3, text).end, Written);
    EXPECT_FALSE(fs::exists(data.parent_path() / "escape.autosave1.asm"));
}

// An idle window wrote the same text into every copy in turn, so after as many
// intervals as there are copies the one a crash left was gone without a keystroke:
// a text the newest copy holds already is not written again.
TEST(Autosave, ATextTheNewestCopyHoldsIsNotCopiedAgain)
{
    struct Copy {
        int number;
        int age_s;
        const char* bytes;
    };
    struct Case {
        const char* what;
        std::vector<Copy> on_disk;
        int written;   // the copy written, 0 for none
        int kept;      // the copy that holds the text already, 0 for none
    };
    const Case cases[] = {
        {"the newest holds it", {{1, 30, "old"}, {2, 10, "text"}}, 0, 2},
        {"the newest is the last number", {{1, 20, "old"}, {2, 30, "old"}, {3, 10, "text"}}, 0, 3},
        {"only an older one holds it", {{1, 30, "text"}, {2, 10, "old"}}, 3, 0},
        {"the newest holds more", {{1, 10, "text and more"}}, 2, 0},
        {"the newest holds less", {{1, 10, "tex"}}, 2, 0},
        {"the newest holds it in other line ends", {{1, 10, "text\n"}}, 2, 0},
        // Above the count: not among the copies that rotate.
        {"a newer copy above the count holds it", {{1, 30, "old"}, {5, 10, "text"}}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        const auto now = fs::file_time_type::clock::now();
        const std::string text = std::string(c.what).ends_with("line ends") ? "text\r\n" : "text";
        for (const Copy& k : c.on_disk) {
            const fs::path p = folder / platform::autosave_copy_name("prog", k.number, ".asm");
            std::ofstream(p, std::ios::binary) << k.bytes;
            fs::last_write_time(p, now - std::chrono::seconds(k.age_s));
        }
        const platform::AutosaveCopy copy =
            platform::write_autosave(folder, folder, "prog", ".asm", 3, text);
        const int number = c.written != 0 ? c.written : c.kept;
        EXPECT_EQ(copy.end, c.written != 0 ? Written : platform::AutosaveCopy::End::kept);
        EXPECT_EQ(copy.copy, folder / platform::autosave_copy_name("prog", number, ".asm"));
        EXPECT_EQ(read_file(copy.copy), text);
        for (const Copy& k : c.on_disk) {
            const fs::path p = folder / platform::autosave_copy_name("prog", k.number, ".asm");
            if (k.number == c.written) continue;
            EXPECT_EQ(read_file(p), k.bytes) << k.number;
            EXPECT_EQ(fs::last_write_time(p), now - std::chrono::seconds(k.age_s)) << k.number;
        }
    }
}

// A link at the newest copy's name is no copy of ours, whatever it leads to: the
// next copy replaces it, and the file it led to keeps its bytes.
TEST(Autosave, ALinkHoldingTheTextIsReplacedByACopy)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const fs::path elsewhere = folder / "elsewhere.asm";
    std::ofstream(elsewhere) << "text";
    const fs::path link = folder / platform::autosave_copy_name("prog", 1, ".asm");
    fs::create_symlink(elsewhere, link);
    const platform::AutosaveCopy copy =
        platform::write_autosave(folder, folder, "prog", ".asm", 1, "text");
    EXPECT_EQ(copy.end, Written);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(read_file(link), "text");
    EXPECT_EQ(read_file(elsewhere), "text");
}

// A source whose autosave folder takes no copy sends it to the data folder; when that
// takes none either, each says why, naming the copy it would have taken.
TEST(Autosave, ACopyWrittenNowhereSaysWhyForEachFolder)
{
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    const fs::path folder = root / "src" / "autosave";
    const fs::path data = root / "data" / "autosave";
    fs::create_directories(folder.parent_path());
    fs::create_directories(data);
    std::ofstream(folder) << "a file where the folder would go";
    // The data folder's next copy is a file no one may write, root included.
    std::ofstream(data / "prog.autosave1.asm") << "kept";
    fs::permissions(data / "prog.autosave1.asm", fs::perms::owner_read);
    const platform::AutosaveCopy copy =
        platform::write_autosave(folder, data, "prog", ".asm", 1, "text");
    EXPECT_EQ(copy.end, platform::AutosaveCopy::End::nowhere);
    EXPECT_EQ(copy.copy, folder / "prog.autosave1.asm");
    EXPECT_THAT(copy.why, testing::ElementsAre((folder / "prog.autosave1.asm").string() + ": "
                                                   + folder.string() + " is not a folder.",
                                               (data / "prog.autosave1.asm").string()
                                                   + " is read-only; it was not written."));
    EXPECT_EQ(read_file(data / "prog.autosave1.asm"), "kept");

    // The data folder's newest copy holds the text: it is kept there, nothing is said.
    const platform::AutosaveCopy kept =
        platform::write_autosave(folder, data, "prog", ".asm", 1, "kept");
    EXPECT_EQ(kept.end, platform::AutosaveCopy::End::kept);
    EXPECT_EQ(kept.copy, data / "prog.autosave1.asm");
    EXPECT_TRUE(kept.why.empty());
}

}   // namespace

namespace {

// Copies were 0644 whatever the source: a private file's unsaved edits could be read
// by every local user, in a folder made with the default mode. A copy grants no more
// than its source, an untitled text none beyond the user, an older copy at its name
// included; a folder the program makes for copies is the user's alone.
// Copies that took a 0444 or 0400 source's mode were read-only, so when the numbering
// came round the older copy was refused and no copy was written from then on; a 0200
// source gave copies its owner could not read back. A copy also has its owner's read
// and write: each row is ticked past the number of copies, and the owner reads every
// copy back. As root the rows run as another user, whom permissions bind.
TEST(Autosave, ACopyHasItsSourcesModeAndANewFolderIsPrivate)
{
    constexpr uid_t user = 65534;
    constexpr gid_t foreign_group = 4343;   // one the user is not in
    struct Case {
        const char* what;
        int source_mode;      // -1: a text without a file
        int older_copy;       // the mode of an older copy at the first copy's name; 0: none
        bool foreign_group;   // root only: the source's group is one the user is not in
        unsigned copy_mode;
    };
    const Case cases[] = {
        {"a private source", 0600, 0, false, 0600},
        {"a source its group may read", 0640, 0, false, 0640},
        {"a source anyone may read", 0644, 0, false, 0644},
        {"an untitled text", -1, 0, false, 0600},
        {"a private source over an older copy anyone may read", 0600, 0644, false, 0600},
        {"a read-only source", 0444, 0, false, 0644},
        {"a source only its owner may read", 0400, 0, false, 0600},
        {"a source its owner may only write", 0200, 0, false, 0600},
        {"a source no one may read or write", 0000, 0, false, 0600},
        // The copy cannot take the group: its group's bits are dropped.
        {"a source whose group is not the user's", 0640, 0, true, 0600},
    };
    constexpr int copies = 3, ticks = copies + 2;
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign_group && !root) {
            std::fprintf(stderr, "row skipped (%s): only root may give a file another group\n",
                         c.what);
            continue;
        }
        corvantis_test::TempFolder dir;
        const fs::path root_folder = dir.path();
        ASSERT_EQ(::chmod(root_folder.c_str(), 0755), 0);
        const fs::path source = root_folder / "prog.asm";
        const fs::path folder = root_folder / "autosave";
        if (c.older_copy != 0) {
            fs::create_directory(folder);
            std::ofstream(folder / "prog.autosave1.asm") << "older";
            fs::permissions(folder / "prog.autosave1.asm", static_cast<fs::perms>(c.older_copy));
        }
        if (c.source_mode >= 0) std::ofstream(source) << "text";
        if (root) {
            for (const fs::path& p : {root_folder, source, folder, folder / "prog.autosave1.asm"}) {
                if (fs::exists(p)) {
                    ASSERT_EQ(::chown(p.c_str(), user, user), 0) << p;
                }
            }
            if (c.foreign_group) {
                ASSERT_EQ(::chown(source.c_str(), user, foreign_group), 0);
            }
        }
        if (c.source_mode >= 0) {
            ASSERT_EQ(::chmod(source.c_str(), c.source_mode), 0);
        }
        // The copies' names in turn, then what the owner reads back from each.
        const auto tick = [&] {
            const platform::NewFileAccess access =
                platform::autosave_mode(c.source_mode >= 0 ? source : fs::path());
            std::string out;
            for (int i = 0; i < ticks; ++i) {
                const platform::AutosaveCopy copy = platform::write_autosave(
                    folder, folder, "prog", ".asm", copies, "edits " + std::to_string(i), access);
                out += copy.end == Written ? copy.copy.filename().string()
                                           : "none (" + testing::PrintToString(copy.why) + ")";
                out += ";";
            }
            for (int n = 1; n <= copies; ++n) {
                const platform::FileRead read = platform::read_regular_file(
                    (folder / platform::autosave_copy_name("prog", n, ".asm")).string(), 100);
                out += read ? read.bytes : "unreadable";
                out += ";";
            }
            return out;
        };
        const std::optional<std::string> got =
            root ? corvantis_test::in_child_as(user, tick) : std::optional<std::string>(tick());
        ASSERT_TRUE(got) << "the child failed";
        // After an older copy the first goes to the second number.
        const int first = c.older_copy != 0 ? 1 : 0;
        std::string expected;
        std::vector<std::string> holds(copies);
        for (int i = 0; i < ticks; ++i) {
            const int number = (first + i) % copies + 1;
            expected += platform::autosave_copy_name("prog", number, ".asm") + ";";
            holds[number - 1] = "edits " + std::to_string(i);
        }
        for (const std::string& h : holds) expected += h + ";";
        EXPECT_EQ(*got, expected);
        struct stat src {};
        const bool has_source = ::stat(source.c_str(), &src) == 0;
        for (int n = 1; n <= copies; ++n) {
            struct stat st {};
            const fs::path copy = folder / platform::autosave_copy_name("prog", n, ".asm");
            ASSERT_EQ(::stat(copy.c_str(), &st), 0) << copy;
            EXPECT_EQ(st.st_mode & 07777, c.copy_mode) << copy;
            if (has_source && !c.foreign_group) {
                EXPECT_EQ(st.st_gid, src.st_gid) << copy;
            }
            if (c.foreign_group) {
                EXPECT_NE(st.st_gid, foreign_group) << copy;
            }
        }
        if (c.older_copy == 0) {
            EXPECT_EQ(static_cast<unsigned>(fs::status(folder).permissions()) & 0777, 0700u);
        }
    }
}

// In a shared folder another user made a folder "autosave" of theirs, set-group-id:
// a 0640 source's copy went there as 0640 with their group, and they read its unsaved
// lines; without the bit they still saw its name, size and times and could delete it.
// A folder another user owns is passed over for the data folder's, and the copy has
// the source's group.
TEST(Autosave, AnotherUsersFolderBesideTheSourceIsPassedOver)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a folder to another user";
    constexpr uid_t other = 4242;
    constexpr gid_t source_group = 4343;   // one `other` is not in
    for (const mode_t folder_mode : {02777, 0777}) {
        SCOPED_TRACE(folder_mode);
        corvantis_test::TempFolder dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const fs::path shared = dir.path() / "shared", data = dir.path() / "data" / "autosave";
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const fs::path source = shared / "prog.asm", theirs = shared / "autosave";
        std::ofstream(source) << "text";
        ASSERT_EQ(::chown(source.c_str(), 0, source_group), 0);
        ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
        fs::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
        ASSERT_EQ(::chmod(theirs.c_str(), folder_mode), 0);
        const platform::AutosaveCopy copy =
            platform::write_autosave(platform::autosave_folder(source, data), data, "prog", ".asm",
                                     3, "an unsaved line", platform::autosave_mode(source));
        ASSERT_EQ(copy.end, Written) << testing::PrintToString(copy.why);
        EXPECT_EQ(copy.copy, data / "prog.autosave1.asm");
        EXPECT_EQ(read_file(copy.copy), "an unsaved line");
        EXPECT_TRUE(fs::is_empty(theirs));
        struct stat st {};
        ASSERT_EQ(::stat(copy.copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, source_group);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

}   // namespace
