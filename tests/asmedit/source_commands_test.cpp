/*
 * Tests the checks on source file names and the parsing of answers typed into the output option
 * prompts, including how each answer is rewritten or refused.
 */
#include "asmedit/source_commands.h"

#include "asm/assembler.h"
#include "shell/files/source_file.h"

#include <gmock/gmock.h>

namespace {

using namespace asmedit;

TEST(SourceCommands, NameRules)
{
    // Upper and mixed case forms of the refused extensions are refused too, while names that only
    // end in similar letters, or have no dot at all, are accepted.
    for (const char* p : {"/a/prog.HEX", "/a/x.obj", "/a/y.Lst"})
        EXPECT_TRUE(refused_source_extension(p)) << p;
    for (const char* p : {"/a/prog.asm", "/a/prog.hx", "/a/hex"})
        EXPECT_FALSE(refused_source_extension(p)) << p;
    EXPECT_TRUE(shell::SourceFile{}.untitled());
    // A name counts as untitled only when it ends in the upper case word, so the lower case name
    // is a real file.
    EXPECT_TRUE(shell::SourceFile{QStringLiteral("/a/MYUNTITLED")}.untitled());
    EXPECT_FALSE(shell::SourceFile{QStringLiteral("/a/untitled")}.untitled());
    EXPECT_EQ(shell::SourceFile{QStringLiteral("/a/b/prog.asm")}.name(),
              QStringLiteral("prog.asm"));
    EXPECT_EQ(shell::SourceFile{QStringLiteral("/a/b/prog.asm")}.folder(), QStringLiteral("/a/b/"));
    EXPECT_EQ(shell::SourceFile{}.name(), QStringLiteral("UNTITLED"));
    // A ".ASM" extension in any case becomes ".lst", while any other extension is kept and ".lst"
    // is appended.
    EXPECT_EQ(listing_title("prog.ASM"), "prog.lst");
    EXPECT_EQ(listing_title("prog.z80"), "prog.z80.lst");
}

TEST(SourceCommands, OptionAnswers)
{
    EXPECT_EQ(extension_answer(".BIN"), "bin");
    for (const char* e : {"bin", "rom1", "z80"})
        EXPECT_TRUE(assembler::valid_copy_extension(e)) << e;
    // Too short, too long, odd characters, the assembler's own outputs and the sources.
    for (const char* e : {"", "ab", "abcde", "a_c", "BIN", "asm", "bas", "obj", "lst", "hex"})
        EXPECT_FALSE(assembler::valid_copy_extension(e)) << e;
    struct Fill {
        const char* in;
        std::optional<int> v;
        const char* shown;
    };
    // The fill answer is read as hex and rewritten in place as upper case with a leading zero: "f"
    // gives 15 shown as "0F", while "FFF" and "g" are refused.
    for (const Fill& f : {Fill{"f", 15, "0F"}, Fill{"ff", 255, "FF"},
                          Fill{"FFF", std::nullopt, "FFF"}, Fill{"g", std::nullopt, "0G"}}) {
        std::string t = f.in;
        EXPECT_EQ(fill_value_answer(t), f.v) << f.in;
        EXPECT_EQ(t, f.shown);
    }
    // The start address is read as hex of at most four digits, so "12345" is refused, and so is
    // "-1".
    EXPECT_EQ(start_address_answer("100"), 0x0100);
    EXPECT_EQ(start_address_answer("abcd"), 0xABCD);
    EXPECT_EQ(start_address_answer("12345"), std::nullopt);
    EXPECT_EQ(start_address_answer("-1"), std::nullopt);
}

}   // namespace
