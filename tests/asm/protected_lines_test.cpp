#include "asm/assembly_listing.h"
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
    const std::string first = "\tLD\tA,(IX+5)\t; tab kept", second = std::string("\xFF\x00\xFE", 3);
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

// The key table as the writer and the reader use it, read off the scrambling
// of a run of letters, which take the plain addition.
std::vector<unsigned> key_table()
{
    Scrambler s;
    const std::string p = s.crypt_line(std::string(31, 'A'));
    std::vector<unsigned> keys;
    for (char c : p.substr(11)) keys.push_back(static_cast<unsigned char>(c) - 'A');
    return keys;
}

// A scrambler whose next character uses key position pos.
Scrambler at_position(int pos)
{
    Scrambler s;
    s.crypt_line(std::string(static_cast<std::size_t>(pos), 'x'));
    return s;
}

// Every byte a line may hold (all but CR and LF), at every key position,
// scrambles to no line end and reads back as itself; at F4h-FFh plus a large
// key the plain addition wrapped into a line feed.
TEST(ProtectedLines, EveryByteAtEveryKeyPositionReadsBack)
{
    for (int pos = 0; pos < 31; ++pos) {
        for (int b = 0; b < 256; ++b) {
            if (b == '\n' || b == '\r') continue;
            SCOPED_TRACE(testing::Message() << "position " << pos << " byte " << b);
            const std::string plain(1, static_cast<char>(b));
            Scrambler writer = at_position(pos);
            const std::string p = writer.crypt_line(plain);
            ASSERT_EQ(p.size(), 12u);
            EXPECT_NE(p[11], '\n');
            EXPECT_NE(p[11], '\r');
            Scrambler reader = at_position(pos);
            EXPECT_EQ(reader.decrypt_line(p), plain);
            EXPECT_EQ(reader.position(), (pos + 1) % 31);
        }
    }
}

// A line scrambled by plain addition (a tab counting as SO, wrapping past 255)
// with no line end in its scrambled form still reads back the same.
TEST(ProtectedLines, LinesOfThePlainAdditionStillReadBack)
{
    const std::vector<unsigned> keys = key_table();
    ASSERT_EQ(keys.size(), 31u);
    int checked = 0;
    for (int pos = 0; pos < 31; ++pos) {
        for (int b = 0; b < 256; ++b) {
            const unsigned code = b == '\t' ? 0x0E : static_cast<unsigned>(b);
            const unsigned x = (code + keys[static_cast<std::size_t>(pos)]) & 0xFF;
            if (b == '\n' || b == '\r' || b == 0x0E || x == '\n' || x == '\r') continue;
            SCOPED_TRACE(testing::Message() << "position " << pos << " byte " << b);
            Scrambler reader = at_position(pos);
            EXPECT_EQ(reader.decrypt_line(";protected:" + std::string(1, static_cast<char>(x))),
                      std::string(1, static_cast<char>(b)));
            ++checked;
        }
    }
    EXPECT_GT(checked, 31 * 250);
}

TEST(ProtectedLines, AssemblerReadsProtectedLines)
{
    Scrambler writer;
    const std::string code = writer.crypt_line("\tLD A,5 ; five");
    const std::string bad = writer.crypt_line("\tFOO");
    const assembler::Assembly a = asm_test::assemble({"\tNOP", code, bad});
    EXPECT_EQ(assembler::opcode_text(a, 2), "3E 05");
    EXPECT_NE(assembler::listing_text(a).find(code),
              std::string::npos);   // the listing shows it as read
    EXPECT_EQ(assembler::listing_text(a).find("LD A,5"), std::string::npos);
    ASSERT_EQ(a.error_list.size(), 1u);
    EXPECT_EQ(assembler::error_list_text(a, 0).substr(0, 16), "Line 3:     FOO ");
}

}   // namespace
