#include "platform/autosave.h"

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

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
        for (const Copy& k : c.on_disk)
            if (k.number != c.next)
                EXPECT_EQ(
                    read_file(folder / platform::autosave_copy_name("prog", k.number, ".asm")),
                    "copy " + std::to_string(k.number));
        // What was just written is the newest for the next run, whatever the clock says.
        if (c.copies > 1)
            EXPECT_EQ(platform::next_autosave_number(folder, "prog", ".asm", c.copies),
                      c.next % c.copies + 1);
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
TEST(Autosave, ACopyHasItsSourcesModeAndANewFolderIsPrivate)
{
    struct Case {
        const char* what;
        int source_mode;   // -1: a text without a file
        int older_copy;    // the mode of an older copy at the copy's name; 0: none
        unsigned copy_mode;
    };
    const Case cases[] = {
        {"a private source", 0600, 0, 0600},
        {"a source its group may read", 0640, 0, 0640},
        {"a source anyone may read", 0644, 0, 0644},
        {"an untitled text", -1, 0, 0600},
        {"a private source over an older copy anyone may read", 0600, 0644, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path source = root / "prog.asm";
        if (c.source_mode >= 0) {
            std::ofstream(source) << "text";
            fs::permissions(source, static_cast<fs::perms>(c.source_mode));
        }
        const fs::path folder = root / "autosave";
        if (c.older_copy != 0) {
            fs::create_directory(folder);
            std::ofstream(folder / "prog.autosave1.asm") << "older";
            fs::permissions(folder / "prog.autosave1.asm", static_cast<fs::perms>(c.older_copy));
        }
        const unsigned mode = platform::autosave_mode(c.source_mode >= 0 ? source : fs::path());
        const platform::AutosaveCopy copy =
            platform::write_autosave(folder, folder, "prog", ".asm", 1, "edits", mode);
        ASSERT_EQ(copy.end, Written);
        EXPECT_EQ(static_cast<unsigned>(fs::status(copy.copy).permissions()) & 0777, c.copy_mode);
        EXPECT_EQ(read_file(copy.copy), "edits");
        if (c.older_copy == 0)
            EXPECT_EQ(static_cast<unsigned>(fs::status(folder).permissions()) & 0777, 0700u);
    }
}

}   // namespace
