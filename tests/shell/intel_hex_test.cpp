/*
 * Tests the Intel HEX reader, writer and checksum. read_intel_hex either places data in an image
 * addressed from 0000h to FFFFh, with a size one past its highest written byte, or refuses with a
 * message, style and kind. intel_hex_text writes memory out as records, and hex_checksum gives the
 * two-character checksum both sides rely on. rec builds records with correct checksums, so each
 * table case fails only where intended. Randomised tests then check that arbitrary or damaged text
 * always ends in an image or one of the reader's known messages.
 */
#include "shell/files/intel_hex.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

using shell::hex_checksum;
using shell::read_intel_hex;

namespace {

// A record with the checksum the reader expects for `body`.
std::string rec(const std::string& body)
{
    // The checksum covers the body alone, without the colon, matching the text the reader checks.
    return ":" + body + hex_checksum(body);
}

// The standard end-of-file record: no data, address 0000, type 01.
const std::string end_record = ":00000001FF";
const std::string errors_head =
    "Input program file in Intel Hex Format contains errors.\r\nLine number ";
const std::string no_data = "Input program file in Intel Hex Format contains no data.";

std::string bytes_text(int count, const char* byte)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += byte;
    return s;
}

}   // namespace

TEST(HexChecksum, IsTheTwosComplementOfTheLowByteOfTheSum)
{
    struct Case {
        const char* text;
        const char* sum;
    };
    // Pairs are summed as bytes, and the checksum is the negated low byte. "FFFFFFFF" sums to 4 ×
    // FFh = 3FCh, low byte FCh, and 100h − FCh = 04h. "zz" counts as −1, whose negation is 01. ""
    // sums to zero and gives 00.
    const Case cases[] = {
        {"00000001", "FF"},
        {"", "00"},
        {"10010000214601360121470136007EFE09D21901", "40"},   // a published record
        {"0300300002337A", "1E"},
        {"020000040800", "F2"},
        {"0100", "FF"},
        {"01000", "FF"},   // odd last character ignored
        {"zz", "01"},      // an invalid pair counts as -1
        {"0a", "01"},      // lower case is invalid
        {"FFFFFFFF", "04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hex_checksum(c.text), c.sum);
    }
}

TEST(IntelHexReader, ReportsEachFaultWithItsLineNumber)
{
    const std::string ok = rec("0100000001");
    struct Case {
        std::string text;
        std::string message;
    };
    // Lines are numbered from 1. A record of 17 bytes at FFF0h would reach 10001h, past the image.
    // A segment of 1000h becomes 1000h × 16 = 10000h, and an upper address of 0001 also gives
    // 10000h. A CR LF pair counts as one line break, and so does a lone LF or a lone CR.
    const Case cases[] = {
        {"x" + end_record, "1: The record does not begin with ':' simbol."},
        {" " + ok, "1: The record does not begin with ':' simbol."},
        {ok + "\r\n:000000010", "2: The record is too short."},
        {ok + "\r\n:0100000001FF", "2: Invalid 'checksum' field in the record."},
        {":0100000001fe", "1: Invalid 'checksum' field in the record."},
        {rec("00000006"), "1: Invalid 'record type' field in the record."},
        {rec("0000000a"), "1: Invalid 'record type' field in the record."},
        {rec("02000004"
             "00"),
         "1: Invalid '04 type' record."},
        {rec("02000104"
             "0000"),
         "1: Invalid '04 type' record."},
        {rec("02000004"
             "00G0"),
         "1: Invalid '04 type' record."},
        {rec("G1000000"
             "AA"),
         "1: Invalid 'number of bytes' field in the record."},
        {rec("01000G00"
             "AA"),
         "1: Invalid 'address' field in the record."},
        {rec("02000000"
             "AA"),
         "1: The record does not contain the specified number of bytes."},
        {rec("01000000"
             "aa"),
         "1: Invalid data byte in the record."},
        {rec("11FFF000" + bytes_text(17, "11")), "1: Address out of range."},
        {rec("02000002"
             "0123"),
         "1: Invalid '02 type' record."},
        {rec("02000102"
             "1000"),
         "1: Invalid '02 type' record."},
        {rec("02000002"
             "100"),
         "1: Invalid '02 type' record."},
        // A segment of 1000h moves data to 10000h, past the image.
        {rec("02000002"
             "1000")
             + "\r\n" + ok,
         "2: Address out of range."},
        {rec("02000004"
             "0001")
             + "\n" + ok,
         "2: Address out of range."},
        // One blank line between CR LF records takes no line number.
        {ok + "\r\n\r\n" + ok + "\r\nBAD", "3: The record does not begin with ':' simbol."},
        {ok + "\n" + ok + "\n" + ok + "\nBAD\n", "4: The record does not begin with ':' simbol."},
        {ok + "\r" + ok + "\rBAD", "3: The record does not begin with ':' simbol."},
        // A line of blanks is skipped but keeps its number.
        {"; comment\r\n" + ok + "\r\n  \r\nBAD", "4: The record does not begin with ':' simbol."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = read_intel_hex(c.text);
        // Every refusal here is an error shown in a box; only the message text differs between
        // cases.
        ASSERT_FALSE(r.value);
        EXPECT_EQ(r.message, errors_head + c.message);
        EXPECT_EQ(r.style, platform::MsgStyle::error);
        EXPECT_EQ(r.kind, shell::MsgKind::box);
    }
}

TEST(IntelHexReader, FileWithoutDataBytesIsRefused)
{
    // No case places a single data byte, so each is refused with the no-data message rather than a
    // line-numbered error.
    const std::string cases[] = {
        end_record,
        "",
        "; only a comment\r\n\r\n",
        rec("02000004"
            "0000")
            + "\r\n"
            + rec("02000002"
                  "0010")
            + "\r\n" + end_record,
        rec("05000000") + "\r\n" + rec("0400000300001234"),   // start addresses skipped
        rec("10000000"),   // a data record with no data part counts for nothing
        end_record + "\r\n" + rec("0100000001"),   // data after the end is not read
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const auto r = read_intel_hex(text);
        ASSERT_FALSE(r.value);
        EXPECT_EQ(r.message, no_data);
        EXPECT_EQ(r.style, platform::MsgStyle::error);
    }
}

TEST(IntelHexReader, PlacesDataAndReportsHighestAddressPlusOne)
{
    struct Case {
        std::string text;
        int size;
        int address;
        int byte;
    };
    // Size is one past the highest address written. Sixteen bytes at 0100h end at 010Fh, giving
    // 110h. The segment case adds 0010h × 16 = 100h to address 0000. The last case keeps 2001h
    // even though its final byte goes to 0000h.
    const Case cases[] = {
        {rec("10010000" + bytes_text(16, "5A")), 0x110, 0x10F, 0x5A},
        {rec("10FFF000" + bytes_text(16, "C3")), 0x10000, 0xFFFF, 0xC3},
        {rec("0101FF00"
             "77"),
         0x200, 0x1FF, 0x77},
        // A segment of 0010h puts address 0000 at 0100h.
        {rec("02000002"
             "0010")
             + "\r\n"
             + rec("01000000"
                   "99"),
         0x101, 0x100, 0x99},
        {rec("02000004"
             "0000")
             + "\n"
             + rec("01050000"
                   "42"),
         0x501, 0x500, 0x42},
        // Trailing blanks, comments and whatever follows the end record are ignored.
        {"; x\r\n"
             + rec("01100000"
                   "EE")
             + "   \r\n" + end_record + "\r\nnot read",
         0x1001, 0x1000, 0xEE},
        // A later record at a lower address keeps the highest end.
        {rec("01200000"
             "01")
             + "\n"
             + rec("01000000"
                   "02"),
         0x2001, 0x0000, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = read_intel_hex(c.text);
        ASSERT_TRUE(r.value) << r.message;
        EXPECT_EQ(r.value->size, c.size);
        EXPECT_EQ(r.value->hex_image[static_cast<std::size_t>(c.address)], c.byte);
        // Each image must hold at least one nonzero byte, the one placed by the case.
        int nonzero = 0;
        for (std::uint8_t b : r.value->hex_image) nonzero += b != 0;
        EXPECT_GE(nonzero, 1);
    }
    // Addresses 0000h-00FFh, which no record writes, must read back as zero.
    const auto r = read_intel_hex(rec("10010000" + bytes_text(16, "5A")));
    for (int a = 0; a < 0x100; ++a)
        ASSERT_EQ(r.value->hex_image[static_cast<std::size_t>(a)], 0) << a;
}

TEST(IntelHexWriter, WritesRecordsOfSixteenAndLeavesOutZeroRecords)
{
    // The second argument is the last address written, inclusive. ":010000003EC1" checks out as 01
    // + 3E = 3Fh and 100h − 3Fh = C1h.
    std::array<std::uint8_t, 0x10000> memory{};
    memory[0x0000] = 0x3E;
    EXPECT_EQ(shell::intel_hex_text(memory.data(), 0), ":010000003EC1\r\n:00000001FF\r\n");

    // With the last address at 20h, the 21h bytes split into a record of 16 at 0000h and one of 1
    // byte at 0020h. The all-zero record for 0010h-001Fh is left out.
    memory[0x0020] = 0x76;
    EXPECT_EQ(shell::intel_hex_text(memory.data(), 0x20),
              ":100000003E000000000000000000000000000000B2\r\n"
              ":010020007669\r\n"
              ":00000001FF\r\n");
}

TEST(IntelHexWriter, SavedImageReadsBackTheSame)
{
    // A fixed seed makes the image the same on every run. The steps of 1 to 97 scatter the bytes,
    // and random() % 255 + 1 keeps every set byte nonzero.
    std::mt19937 random(7);
    std::array<std::uint8_t, 0x10000> memory{};
    for (int a = 0; a < 0x10000; a += 1 + static_cast<int>(random() % 97))
        memory[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(random() % 255 + 1);
    memory[0xFFFF] = 0xA5;   // the very last address, ending the image at 10000h
    const auto r = read_intel_hex(shell::intel_hex_text(memory.data(), 0xFFFF));
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_EQ(r.value->size, 0x10000);
    // The whole image is compared, so zero records left out by the writer must come back as zeros.
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), r.value->hex_image.begin()));
}

namespace {

// Accepts the no-data message exactly. Otherwise it needs the errors head at the start and one of
// the fault texts at the end, with the message longer than that fault text.
bool is_reader_message(const std::string& m)
{
    static const char* const faults[] = {
        ": The record does not begin with ':' simbol.",
        ": The record is too short.",
        ": Invalid 'checksum' field in the record.",
        ": Invalid 'record type' field in the record.",
        ": Invalid '04 type' record.",
        ": Invalid 'number of bytes' field in the record.",
        ": Invalid 'address' field in the record.",
        ": The record does not contain the specified number of bytes.",
        ": Invalid data byte in the record.",
        ": Address out of range.",
        ": Invalid '02 type' record.",
    };
    if (m == no_data) return true;
    if (m.rfind(errors_head, 0) != 0) return false;
    for (const char* f : faults)
        if (m.size() > std::string(f).size() && m.ends_with(f)) return true;
    return false;
}

}   // namespace

TEST(IntelHexReader, RandomBytesAreRefusedWithOneOfItsMessages)
{
    // Each seed gives reproducible text of 0 to 299 arbitrary bytes. None of these texts may yield
    // an image, and each refusal must be a known message.
    for (unsigned seed = 0; seed < 2000; ++seed) {
        std::mt19937 random(seed);
        std::string text(random() % 300, '\0');
        for (char& c : text) c = static_cast<char>(random());
        const auto r = read_intel_hex(text);
        ASSERT_FALSE(r.value) << seed;
        ASSERT_TRUE(is_reader_message(r.message)) << seed << ": " << r.message;
    }
}

TEST(IntelHexReader, DamagedFilesGiveAnImageOrOneOfItsMessages)
{
    std::array<std::uint8_t, 0x10000> memory{};
    for (int a = 0; a < 0x300; ++a)
        memory[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a * 7);
    // The base file sets segment 0010h and upper address 0000 before records for 300h bytes of the
    // pattern a × 7. Undamaged, it reads as a valid image.
    const std::string good = rec("02000002"
                                 "0010")
                             + "\r\n"
                             + rec(
                                 "02000004"
                                 "0000")
                             + "\r\n" + shell::intel_hex_text(memory.data(), 0x2FF);
    // The alphabet mixes valid hex digits with a lower-case letter, line breaks, a semicolon and a
    // space. Edits can therefore keep the text readable or break it in many different ways.
    const std::string alphabet = ":0123456789ABCDEFa\r\n; ";
    for (unsigned seed = 0; seed < 3000; ++seed) {
        std::mt19937 random(seed);
        std::string text = good;
        // Makes one to four edits per seed; each replaces one character, erases one to three, or
        // inserts one.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.erase(at, 1 + random() % 3); break;
            default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            }
        }
        const auto r = read_intel_hex(text);
        // A damaged file that is still accepted must report a size from 1 up to 10000h.
        if (r.value) {
            EXPECT_GT(r.value->size, 0);
            EXPECT_LE(r.value->size, 0x10000);
        } else {
            ASSERT_TRUE(is_reader_message(r.message)) << seed << ": " << r.message;
        }
    }
}
