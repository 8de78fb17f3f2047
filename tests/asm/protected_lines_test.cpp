#include "asm/protected_lines.h"
#include "asm_test_support.h"

#include <gtest/gtest.h>

namespace {

using assembler::Scrambler;

TEST(ProtectedLines, PlainLinesPassUnchangedAndKeepThePosition)
{
    Scrambler s;
    EXPECT_EQ(s.crypt_line("ab"), (";protected:" + std::string{'a' + 3, 'b' + 7}));
    EXPECT_EQ(s.position(), 2);
    EXPECT_EQ(s.decrypt_line("\tLD A,5 ; plain"), "\tLD A,5 ; plain");
    EXPECT_EQ(s.decrypt_line(";protected"), ";protected");
    EXPECT_EQ(s.position(), 2);
    EXPECT_EQ(s.crypt_line(""), ";protected:");
    EXPECT_EQ(s.decrypt_line(";protected:"), "");
    EXPECT_EQ(s.position(), 2);
    EXPECT_EQ(s.crypt_line("\tNOP", true), "\tNOP");
    EXPECT_EQ(s.position(), 2);
    std::vector<std::string> output;
    assembler::crypt_start_mark([&output](std::string line) { output.push_back(line); });
    EXPECT_EQ(output, std::vector<std::string>{";crypt_start"});
}

TEST(ProtectedLines, ReadBackNeedsTheSameOrder)
{
    Scrambler writer;
    const std::string first = "\tLD\tA,(IX+5)\t; tab kept",
                      second = std::string("\xFF\x00\xFE", 3);
    const std::string p1 = writer.crypt_line(first), p2 = writer.crypt_line(second);
    Scrambler reader;
    EXPECT_EQ(reader.decrypt_line(p1), first);
    EXPECT_EQ(reader.decrypt_line(p2), second);   // codes past 255 wrap and come back
    reader.crypt_reset();
    EXPECT_NE(reader.decrypt_line(p2), second);
    EXPECT_NE(reader.decrypt_line(p1), first);
    // The key position runs on cyclically, and no tab or printable character
    // ever scrambles into a line end.
    Scrambler w2, r2;
    for (int i = 0; i < 50; ++i) {
        const std::string line = "\tDB " + std::to_string(i) + " ;~\t";
        const std::string p = w2.crypt_line(line);
        EXPECT_EQ(p.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(r2.decrypt_line(p), line);
    }
}

TEST(ProtectedLines, AssemblerReadsProtectedLines)
{
    Scrambler writer;
    const std::string code = writer.crypt_line("\tLD A,5 ; five");
    const std::string bad = writer.crypt_line("\tFOO");
    const assembler::Assembly a = asm_test::assemble({"\tNOP", code, bad});
    EXPECT_EQ(a.lines[1].opcodes, "3E 05       ");
    EXPECT_NE(a.listing.find(code), std::string::npos);        // the listing shows it as read
    EXPECT_EQ(a.listing.find("LD A,5"), std::string::npos);
    ASSERT_EQ(a.error_list.size(), 1u);
    EXPECT_EQ(a.error_list[0].text.substr(0, 16), "Line 3:     FOO ");
}

}  // namespace
