/*
 * Checks the assembler against GNU as by building one random source and comparing the two 64 KB
 * images byte for byte. The source has 4000 lines, each taken from a documented pattern_table
 * entry and filled in by random_line with a fixed-seed generator, so every run builds the same
 * text. The assembler builds its image in memory. GNU as and objcopy write a raw binary into a
 * temporary folder, which is read back, padded with zeros and compared. The test needs the z80 GNU
 * tools on the PATH and a writable /tmp.
 */
#include "asm/pattern_table.h"
#include "asm_test_support.h"
#include "random_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A generated source of random documented instructions gives the same 64 KB
// image from our assembler and from GNU as.
TEST(GnuPeer, RandomDocumentedSourceGivesTheSameImage)
{
    std::vector<const assembler::PatternEntry*> documented;
    for (const assembler::PatternEntry& e : assembler::pattern_table())
        if (e.documented) documented.push_back(&e);
    std::mt19937 rng(20261212);
    std::vector<std::string> lines;
    std::string gnu_source;
    for (int i = 0; i < 4000; ++i) {
        // Picks a uniform index into the documented entries, which needs at least one entry; with
        // none, size() - 1 would wrap around.
        const auto* e =
            documented[std::uniform_int_distribution<std::size_t>(0, documented.size() - 1)(rng)];
        lines.push_back("\t" + asm_test::random_line(*e, rng));
        gnu_source += lines.back() + "\n";
    }
    // The false argument turns unofficial instructions off, so they are refused just as the "SLL
    // off" case in passes_test expects.
    const assembler::Assembly ours = asm_test::assemble(lines, false);
    ASSERT_EQ(ours.error_count, 0) << assembler::assembler_error_list(ours);

    // mkdtemp overwrites the XXXXXX in this buffer, so after the call tmpl holds the folder's real
    // name.
    char tmpl[] = "/tmp/corvantis-asm-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "peer.s", std::ios::binary) << gnu_source;
    // The && runs objcopy only if GNU as succeeded. std::system then returns 0 only when both
    // steps succeed.
    const std::string cmd = "z80-unknown-coff-as -march=z80+full -o '" + (dir / "peer.o").string()
                            + "' '" + (dir / "peer.s").string() + "' && z80-unknown-coff-objcopy"
                            + " -O binary '" + (dir / "peer.o").string() + "' '"
                            + (dir / "peer.bin").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::uint8_t> gnu = read_all(dir / "peer.bin");
    fs::remove_all(dir);
    // Pads the GNU binary with zeros up to 65536 bytes, so every address can be compared with
    // ours.image.
    gnu.resize(65536, 0);
    // Makes sure the random source really filled a large part of memory, so the comparison covers
    // more than a few bytes.
    ASSERT_GT(ours.last_address, 8000);
    for (std::size_t a = 0; a < gnu.size(); ++a)
        if (ours.image[a] != gnu[a]) {
            ADD_FAILURE() << "first difference at " << a;
            break;
        }
}

}   // namespace
