#include "asm/pattern_table.h"
#include "asm_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

std::string hex_number(int v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%0*Xh", digits, v);
    return buf;
}

// The field that the n-th "*" of an entry feeds: operand 1 is the first operand
// field of the encoding, operand 2 is always a byte (m).
assembler::Field operand_field(const assembler::PatternEntry& e, int star)
{
    if (star == 1)
        return assembler::Field::m;
    for (int i = 0; i < e.size; ++i)
        if (e.fields[static_cast<std::size_t>(i)].kind != assembler::Field::fixed)
            return e.fields[static_cast<std::size_t>(i)].kind;
    return assembler::Field::fixed;
}

// A concrete line for a pattern, with random operands in range.
std::string random_line(const assembler::PatternEntry& e, std::mt19937& rng)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string out;
    int star = 0;
    for (char c : e.key) {
        if (c != '*') {
            out += c;
            continue;
        }
        switch (operand_field(e, star++)) {
        case assembler::Field::d: {
            const int d = pick(-128, 127);
            out += (d < 0 ? "-" : "+") + std::to_string(d < 0 ? -d : d);
            break;
        }
        case assembler::Field::rst:
            out += hex_number(8 * pick(0, 7), 2);
            break;
        case assembler::Field::e: {
            const int k = pick(-126, 129);
            out += k < 0 ? "$-" + std::to_string(-k) : "$+" + std::to_string(k);
            break;
        }
        case assembler::Field::word_lo:
        case assembler::Field::addr_lo:
            out += hex_number(pick(0, 65535), 4);
            break;
        default:
            out += hex_number(pick(0, 255), 2);
            break;
        }
    }
    return out;
}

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
        if (e.documented)
            documented.push_back(&e);
    std::mt19937 rng(20261212);
    std::vector<std::string> lines;
    std::string gnu_source;
    for (int i = 0; i < 4000; ++i) {
        const auto* e = documented[std::uniform_int_distribution<std::size_t>(
            0, documented.size() - 1)(rng)];
        lines.push_back("\t" + random_line(*e, rng));
        gnu_source += lines.back() + "\n";
    }
    const assembler::Assembly ours = asm_test::assemble(lines, false);
    ASSERT_EQ(ours.error_count, 0) << assembler::assembler_error_list(ours);

    char tmpl[] = "/tmp/corvantis-asm-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "peer.s", std::ios::binary) << gnu_source;
    const std::string cmd = "z80-unknown-coff-as -march=z80+full -o '" + (dir / "peer.o").string()
                            + "' '" + (dir / "peer.s").string() + "' && z80-unknown-coff-objcopy"
                            + " -O binary '" + (dir / "peer.o").string() + "' '"
                            + (dir / "peer.bin").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::uint8_t> gnu = read_all(dir / "peer.bin");
    fs::remove_all(dir);
    gnu.resize(65536, 0);
    ASSERT_GT(ours.last_address, 8000);
    for (std::size_t a = 0; a < gnu.size(); ++a)
        if (ours.image[a] != gnu[a]) {
            ADD_FAILURE() << "first difference at " << a;
            break;
        }
}

}  // namespace
