/*
 * Checks the autosave timer and the writer of its copies. Each call to autosave_tick is one tick
 * and gets the interval in minutes, the number of copies kept and the window caption; it gives a
 * file name only when a copy is due. write_autosave then stores the text under that name in a
 * folder.
 */
#include "asmedit/autosave.h"

#include <QTemporaryDir>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace {

using asmedit::AutosaveState;
using asmedit::autosave_tick;

// Ticks until a copy is written: interval minutes x 4 ticks.
std::string next_copy(AutosaveState& s, int interval, int copies, std::string_view caption)
{
    // The first interval × 4 − 1 ticks must give no name and the next one must: with interval 3
    // that is 11 silent ticks, then the name on the 12th. "early" and "none" mark the two ways
    // this can fail.
    for (int i = 0; i < interval * 4 - 1; ++i)
        if (autosave_tick(s, interval, copies, caption)) return "early";
    return autosave_tick(s, interval, copies, caption).value_or("none");
}

TEST(Autosave, CopiesRotateAndRestartForANewBase)
{
    AutosaveState s;
    std::vector<std::string> names;
    // With three copies the fourth name is autosave1 again. The name comes from the caption after
    // "Assembler - ": an .ASM extension is dropped whatever its case, while .z80 stays in the
    // name.
    for (int i = 0; i < 4; ++i) names.push_back(next_copy(s, 3, 3, "Assembler - prog.ASM"));
    EXPECT_THAT(names, testing::ElementsAre("prog.autosave1.asm", "prog.autosave2.asm",
                                            "prog.autosave3.asm", "prog.autosave1.asm"));
    EXPECT_EQ(next_copy(s, 3, 3, "Assembler - other.z80"), "other.z80.autosave1.asm");
    EXPECT_EQ(next_copy(s, 3, 3, "Assembler - UNTITLED"), "UNTITLED.autosave1.asm");
    AutosaveState one;
    EXPECT_EQ(next_copy(one, 10, 1, "Assembler - a.asm"), "a.autosave1.asm");
    EXPECT_EQ(next_copy(one, 10, 1, "Assembler - a.asm"), "a.autosave1.asm");
}

TEST(Autosave, WritesTheTextIntoAFolderItCreates)
{
    QTemporaryDir dir;
    const std::filesystem::path folder =
        std::filesystem::path(dir.path().toStdString()) / "autosave";
    // The length 12 is given so the string is built byte for byte: E9h and CR LF must come back
    // unchanged through the binary read.
    const std::string text("LD A,\xE9\r\n\tNOP", 12);
    ASSERT_TRUE(asmedit::write_autosave(folder, "prog.autosave1.asm", text));
    std::ifstream in(folder / "prog.autosave1.asm", std::ios::binary);
    std::stringstream back;
    back << in.rdbuf();
    EXPECT_EQ(back.str(), text);
    // A name that climbs out of the folder is refused, and nothing lands in the parent.
    EXPECT_FALSE(asmedit::write_autosave(folder, "../escape.asm", text));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.asm"));
}

}  // namespace
