#include "platform/autosave.h"

#include <QTemporaryDir>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::autosave_tick;
using platform::AutosaveState;

// Ticks until a copy is written: interval minutes x 4 ticks.
std::string next_copy(AutosaveState& s, int interval, int copies, std::string_view name,
                      std::string_view ext = ".asm")
{
    for (int i = 0; i < interval * 4 - 1; ++i)
        if (autosave_tick(s, interval, copies, name, ext)) return "early";
    return autosave_tick(s, interval, copies, name, ext).value_or("none");
}

std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream back;
    back << in.rdbuf();
    return back.str();
}

TEST(Autosave, CopiesRotateAndRestartForANewBase)
{
    AutosaveState s;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back(next_copy(s, 3, 3, "prog.ASM"));
    EXPECT_THAT(names, testing::ElementsAre("prog.autosave1.asm", "prog.autosave2.asm",
                                            "prog.autosave3.asm", "prog.autosave1.asm"));
    EXPECT_EQ(next_copy(s, 3, 3, "other.z80"), "other.z80.autosave1.asm");
    EXPECT_EQ(next_copy(s, 3, 3, "UNTITLED"), "UNTITLED.autosave1.asm");
    EXPECT_EQ(next_copy(s, 3, 3, "game.BAS", ".bas"), "game.autosave1.bas");
    AutosaveState one;
    EXPECT_EQ(next_copy(one, 10, 1, "a.asm"), "a.autosave1.asm");
    EXPECT_EQ(next_copy(one, 10, 1, "a.asm"), "a.autosave1.asm");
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
        {"one/main.asm", root / "one" / "autosave"},
        {"", data},
        {"two/main.asm", data},   // the folder cannot be made
    };
    const std::string text("LD A,\xE9\r\n\tNOP", 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const fs::path source = *c.source ? root / c.source : fs::path();
        const fs::path folder = platform::autosave_folder(source, data);
        const auto written = platform::write_autosave(folder, data, "main.autosave1.asm", text);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, c.written);
        EXPECT_EQ(read_file(c.written / "main.autosave1.asm"), text);
    }
    EXPECT_FALSE(platform::write_autosave(data, data, "../escape.asm", text).has_value());
    EXPECT_FALSE(fs::exists(data.parent_path() / "escape.asm"));
}

}   // namespace
