/*
 * Tests that disassemble_listing turns a Disassembler's image into exact text in two forms: the
 * listing form with row number, address, opcode bytes, label and instruction, and the source form
 * with labels and instructions only, semicolon comments and .EQU lines for labels that start no
 * row. Helpers build a Disassembler from bytes, join expected rows with CRLF, and split the output
 * back into rows. The tests cover label naming and the label list sorted by address and by name,
 * labels outside rows, image sizes of zero and of a full 64K, wrapping row numbers, progress
 * callbacks and unique label definitions on random images.
 */
#include "disasm/listing.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using disasm::Disassembler;
using disasm::ListingForm;

namespace {

// Bytes go to dis_image from address 0; a negative size means the byte count, while an explicit
// size may be smaller or larger than the bytes given, as the size tests need.
Disassembler image_of(const std::vector<int>& bytes, int size = -1)
{
    Disassembler d;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        d.dis_image[i] = static_cast<std::uint8_t>(bytes[i]);
    d.dis_size = size < 0 ? static_cast<int>(bytes.size()) : size;
    return d;
}

// Every row, the last included, ends with CRLF as in the output of disassemble_listing; an empty
// string gives a blank line.
std::string lines(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& l : v) s += l + "\r\n";
    return s;
}

// Splits at each CRLF; a trailing piece with no CRLF after it is left out of the result and
// reported as a failure instead.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return out;
}

// Five rows come before the first instruction row, so in split output index 5 is row 0001, which
// the later tests rely on.
const std::vector<std::string> listing_header = {
    "--------------------------------------------------", "Z80 DISASSEMBLER LISTING",
    "Line   Addr Opcodes     Label   Instruction",
    "--------------------------------------------------", ""};
// Same five rows as the listing header, each text row commented out with ';' so the source form
// assembles.
const std::vector<std::string> source_header = {
    ";-------------------------------------------------", ";Z80 DISASSEMBLER LISTING",
    ";Label  Instruction", ";-------------------------------------------------", ""};

// JP into the middle of LD HL,1234H, JR forward to a CALL, and CALL back to the start.
const std::vector<int> worked_example = {0xC3, 0x07, 0x00, 0x18, 0x04, 0x00, 0x21,
                                         0x34, 0x12, 0xCD, 0x00, 0x00, 0x76};

}   // namespace

// Labels are numbered in the order their jumps are met: JP at 0000h names 0007h L0001, JR 04 at
// 0003h goes to 0003h+2+4 = 0009h and names it L0002, CALL at 0009h names 0000h L0003. 0007h lies
// inside LD HL, so no row carries L0001 and it shows only in the label list.
TEST(Listing, WorkedExampleInTheListingForm)
{
    Disassembler d = image_of(worked_example);
    std::vector<std::string> expected = listing_header;
    for (const char* l : {
             "0001   0000 C3 07 00    L0003:  JP L0001",
             "0002   0003 18 04               JR L0002",
             "0003   0005 00                  NOP",
             "0004   0006 21 34 12            LD HL,1234H",
             "0005   0009 CD 00 00    L0002:  CALL L0003",
             "0006   000C 76                  HALT",
             "",
             "---------------------------------------------",
             "LIST OF LABELS",
             "Sorted by address:      Sorted by name:",
             "---------------------------------------------",
             "",
             "L0003:  0000            L0001:  0007",
             "L0001:  0007            L0002:  0009",
             "L0002:  0009            L0003:  0000",
         })
        expected.push_back(l);
    EXPECT_EQ(disassemble_listing(d, ListingForm::listing), lines(expected));
}

// L0001 starts no row, so the source form defines it with an .EQU line and a blank line before the
// code, and the label list becomes comment lines.
TEST(Listing, WorkedExampleInTheSourceForm)
{
    Disassembler d = image_of(worked_example);
    std::vector<std::string> expected = source_header;
    for (const char* l : {
             "L0001:  .EQU 0007H",
             "",
             "L0003:  JP L0001",
             "        JR L0002",
             "        NOP",
             "        LD HL,1234H",
             "L0002:  CALL L0003",
             "        HALT",
             "",
             ";--------------------------------------------",
             ";LIST OF LABELS",
             ";Sorted by address:      Sorted by name:",
             ";--------------------------------------------",
             "",
             ";L0003:  0000            L0001:  0007",
             ";L0001:  0007            L0002:  0009",
             ";L0002:  0009            L0003:  0000",
         })
        expected.push_back(l);
    EXPECT_EQ(disassemble_listing(d, ListingForm::source), lines(expected));
}

// With no jump target both forms end after the last instruction row: no .EQU lines, blank line or
// label list.
TEST(Listing, WithoutJumpsThereIsNoLabelList)
{
    Disassembler d = image_of({0x00, 0x3E, 0x05});
    std::vector<std::string> expected = listing_header;
    expected.push_back("0001   0000 00                  NOP");
    expected.push_back("0002   0001 3E 05               LD A,05H");
    EXPECT_EQ(disassemble_listing(d, ListingForm::listing), lines(expected));
    expected = source_header;
    expected.push_back("        NOP");
    expected.push_back("        LD A,05H");
    EXPECT_EQ(disassemble_listing(d, ListingForm::source), lines(expected));
}

// Labels that start no row: one inside LD HL (0004h), one past the image (2000h) and
// one below address 0; the label right after LD HL (0006h) starts a row.
TEST(Listing, LabelsOutsideRowsAreDefinedByEquLines)
{
    // JP to 0004h inside LD HL, JR FE at 0006h to itself (0006h+2-2), CALL to 2000h beyond the
    // image, and JR 80 at 000Bh to 000Bh+2-128, below 0. The .EQU lines follow the address order
    // of the label list, where the target below 0 sorts first though it prints as FF8D; L0002 is
    // left out because it starts a row.
    Disassembler d =
        image_of({0xC3, 0x04, 0x00, 0x21, 0x34, 0x12, 0x18, 0xFE, 0xCD, 0x00, 0x20, 0x18, 0x80});
    d.dis_image[13] = 0x18;   // beyond dis_size: not listed
    std::vector<std::string> expected = source_header;
    for (const char* l : {
             "L0004:  .EQU 0FF8DH",   // 000Bh + 2 - 128, its last four digits
             "L0001:  .EQU 0004H",
             "L0003:  .EQU 2000H",
             "",
             "        JP L0001",
             "        LD HL,1234H",
             "L0002:  JR L0002",
             "        CALL L0003",
             "        JR L0004",
             "",
             ";--------------------------------------------",
             ";LIST OF LABELS",
             ";Sorted by address:      Sorted by name:",
             ";--------------------------------------------",
             "",
             ";L0004:  FF8D            L0001:  0004",
             ";L0001:  0004            L0002:  0006",
             ";L0002:  0006            L0003:  2000",
             ";L0003:  2000            L0004:  FF8D",
         })
        expected.push_back(l);
    EXPECT_EQ(disassemble_listing(d, ListingForm::source), lines(expected));

    // The listing form has no .EQU lines: the labels inside LD HL, past the image and below 0
    // appear on no row, and a blank line follows the last row.
    const auto rows = split_lines(disassemble_listing(d, ListingForm::listing));
    ASSERT_GE(rows.size(), 10u);
    EXPECT_EQ(rows[5], "0001   0000 C3 04 00            JP L0001");
    EXPECT_EQ(rows[7], "0003   0006 18 FE       L0002:  JR L0002");
    EXPECT_EQ(rows[9], "0005   000B 18 80               JR L0004");
    EXPECT_EQ(rows[10], "");
}

// The first row is listed even at size 0, and LD HL takes its operand bytes from the image past
// the size.
TEST(Listing, SizeZeroStillListsTheFirstInstruction)
{
    Disassembler d = image_of({0x21, 0x34, 0x12}, 0);
    std::vector<std::string> expected = listing_header;
    expected.push_back("0001   0000 21 34 12            LD HL,1234H");
    EXPECT_EQ(disassemble_listing(d, ListingForm::listing), lines(expected));
}

// Size 2 ends inside CALL; its row still shows the two operand bytes past the size, and the target
// 8000h gets L0001.
TEST(Listing, LastInstructionShowsItsBytesBeyondTheSize)
{
    Disassembler d = image_of({0x00, 0xCD, 0x00, 0x80}, 2);
    const auto rows = split_lines(disassemble_listing(d, ListingForm::listing));
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[6], "0002   0001 CD 00 80            CALL L0001");
}

// The last instruction of a full image runs past FFFFh: its row shows the bytes it took
// from the start of the image.
TEST(Listing, LastRowOfAFullImageTakesItsBytesFromAddressZero)
{
    // The row number shows only its last four digits, as the wrap test below also checks; LD IX
    // takes its operand 34 12 from addresses 0000h and 0001h.
    Disassembler d = image_of({0x34, 0x12}, 0x10000);
    d.dis_image[0xFFFE] = 0xDD;
    d.dis_image[0xFFFF] = 0x21;
    const auto rows = split_lines(disassemble_listing(d, ListingForm::listing));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), "5535   FFFE DD 21 34 12         LD IX,1234H");
}

// A full image of 3-byte jumps, each to its successor: 21845 labels.
TEST(Listing, RowNumbersWrapButLabelNamesStayUnique)
{
    // Row k, at address 3(k-1), jumps to 3k and so names it Lk: row 10000 lies at 3*9999 = 29997 =
    // 752Dh and its row number prints as 0000. Labels past four digits keep the instruction
    // column, so "L10000: " is as wide as "L9999:  ".
    Disassembler d;
    for (int a = 0; a + 3 <= 0x10000; a += 3) {
        d.dis_image[a] = 0xC3;
        d.dis_image[a + 1] = static_cast<std::uint8_t>((a + 3) & 0xFF);
        d.dis_image[a + 2] = static_cast<std::uint8_t>((a + 3) >> 8);
    }
    d.dis_size = 0x10000;
    const auto rows = split_lines(disassemble_listing(d, ListingForm::listing));
    ASSERT_GT(rows.size(), 5u + 10000u);
    EXPECT_EQ(rows[5 + 9999].substr(0, 11), "0000   752D");   // row 10000
    EXPECT_EQ(rows[5 + 9999].substr(24), "L9999:  JP L10000");
    EXPECT_EQ(rows[5 + 10000].substr(24), "L10000: JP L10001");

    // Instruction rows of the source form start with spaces and comment lines with ';', so only
    // label definitions start with 'L'.
    const auto source = split_lines(disassemble_listing(d, ListingForm::source));
    std::set<std::string> defined;
    int definitions = 0;
    for (const std::string& l : source)
        if (!l.empty() && l[0] == 'L') {
            defined.insert(l.substr(0, l.find(':')));
            ++definitions;
        }
    EXPECT_EQ(definitions, 21845);   // targets 0003h to FFFFh, each on a row
    // Equal counts mean no label name is defined twice, names past L9999 included.
    EXPECT_EQ(static_cast<int>(defined.size()), definitions);
}

// Pass one shows a line counter for each of the six rows, then "Preparing listing." with an empty
// second line; yield is called once per shown message, seven in all.
TEST(Listing, ProgressIsReportedForEveryRowOfPassOne)
{
    Disassembler d = image_of(worked_example);
    std::vector<std::string> shown;
    int yields = 0;
    disasm::ListingProgress progress;
    progress.show = [&](const std::string& a, const std::string& b) {
        shown.push_back(a + "|" + b);
    };
    progress.yield = [&] { ++yields; };
    disassemble_listing(d, ListingForm::listing, &progress);
    const std::vector<std::string> expected = {
        "Performing pass 1.|Line  1", "Performing pass 1.|Line  2", "Performing pass 1.|Line  3",
        "Performing pass 1.|Line  4", "Performing pass 1.|Line  5", "Performing pass 1.|Line  6",
        "Preparing listing.|"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(yields, 7);
}

// In the source form every label is defined exactly once, by a row or by an .EQU line,
// whatever the image holds.
TEST(Listing, RandomImagesDefineEveryLabelOnce)
{
    // Full 64K images of random bytes, with the undocumented forms off and on, must define exactly
    // dis_label_count() distinct names, each once, whether a label starts a row or falls inside an
    // instruction or outside the image.
    std::mt19937 random(12345);
    for (bool unofficial : {false, true}) {
        Disassembler d;
        for (auto& b : d.dis_image) b = static_cast<std::uint8_t>(random());
        d.dis_size = 0x10000;
        d.opt_unofficial = unofficial;
        const std::vector<std::string> source =
            split_lines(disassemble_listing(d, ListingForm::source));
        std::map<std::string, int> definitions;
        for (const std::string& l : source)
            if (!l.empty() && l[0] == 'L') ++definitions[l.substr(0, l.find(':'))];
        EXPECT_EQ(static_cast<int>(definitions.size()), d.dis_label_count());
        for (const auto& [name, count] : definitions) EXPECT_EQ(count, 1) << name;
    }
}
