#include "asm/assembler.h"
#include "disasm/listing.h"
#include "tests/support/random_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// The source form is meant to be assembled again: random programs of documented
// instructions, listed as source and assembled by our assembler, give back their bytes.
namespace {

struct RoundTrip {
    std::string source;
    assembler::Assembly assembly;
};

RoundTrip round_trip(const std::vector<std::uint8_t>& image, bool unofficial)
{
    disasm::Disassembler d;
    std::copy(image.begin(), image.end(), d.dis_image.begin());
    d.dis_size = static_cast<int>(image.size());
    d.opt_unofficial = unofficial;
    RoundTrip r;
    r.source = disasm::disassemble_listing(d, disasm::ListingForm::source);
    assembler::AssembleOptions options;
    options.unofficial = unofficial;
    options.gen_hex = false;
    r.assembly = assembler::assemble_text(r.source, options);
    return r;
}

void expect_same_bytes(const std::vector<std::uint8_t>& image, const RoundTrip& r)
{
    std::string errors;
    for (std::size_t i = 0; i < r.assembly.error_list.size(); ++i)
        errors += std::string(assembler::error_list_text(r.assembly, i)) + "\n";
    ASSERT_EQ(r.assembly.error_count, 0) << errors;
    EXPECT_EQ(r.assembly.last_address, static_cast<int>(image.size()) - 1);
    for (std::size_t a = 0; a < image.size(); ++a)
        ASSERT_EQ(int(r.assembly.image[a]), int(image[a])) << "at address " << a;
}

}   // namespace

TEST(ListingRoundTrip, RandomDocumentedProgramsAssembleToTheSameBytes)
{
    for (std::uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<std::uint8_t> image = disasm_test::random_program(seed);
        for (bool unofficial : {false, true}) {
            SCOPED_TRACE(unofficial ? "unofficial on" : "unofficial off");
            expect_same_bytes(image, round_trip(image, unofficial));
        }
    }
}

TEST(ListingRoundTrip, EveryDocumentedInstructionAssemblesToTheSameBytes)
{
    const std::vector<std::uint8_t> image = disasm_test::every_documented_instruction(5);
    expect_same_bytes(image, round_trip(image, false));
}

// Data lines keep the bytes that decode to no instruction.
TEST(ListingRoundTrip, DataLinesAssembleToTheirBytes)
{
    const std::vector<std::uint8_t> image = {0xED, 0x63, 0x34, 0x12, 0xDD, 0x40, 0xED,
                                             0x77, 0xFD, 0xFD, 0xE1, 0xCB, 0x30};
    for (bool unofficial : {false, true}) {
        SCOPED_TRACE(unofficial ? "unofficial on" : "unofficial off");
        expect_same_bytes(image, round_trip(image, unofficial));
    }
}

TEST(ListingRoundTrip, RandomProgramsWithUndocumentedFormsAssembleToTheSameBytes)
{
    for (std::uint32_t seed : {21u, 22u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<std::uint8_t> image =
            disasm_test::random_program(seed, {2000, true, true});
        expect_same_bytes(image, round_trip(image, true));
    }
}

// With the undocumented forms off, random bytes also hold bytes that decode to nothing
// and are listed as data. The first 256 bytes are NOPs so that no relative jump
// targets an address below 0000h.
TEST(ListingRoundTrip, RandomBytesAssembleToTheSameBytes)
{
    std::mt19937 random(99);
    std::vector<std::uint8_t> image(6000, 0x00);
    for (std::size_t a = 256; a < image.size(); ++a) image[a] = static_cast<std::uint8_t>(random());
    RoundTrip r = round_trip(image, false);
    // The last instruction may run past the image; only the image's bytes count.
    r.assembly.last_address =
        std::min<int>(r.assembly.last_address, static_cast<int>(image.size()) - 1);
    expect_same_bytes(image, r);
}
