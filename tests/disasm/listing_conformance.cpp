#include "disasm/listing.h"
#include "peer_text.h"
#include "tests/support/random_program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

// Each listed instruction against the Debian z80dasm. Both texts are brought to one
// form: lower case, numbers in decimal, our labels and z80dasm's "$+7" jumps as their
// target address in decimal.
namespace {

using disasm_test::decimal_numbers;
using disasm_test::replace_all;

// The agreed mapping: z80dasm writes numbers as "012h" or "01234h", displacements as
// "(ix+005h)" and relative jumps as "$+7" from the instruction's address; we write
// "12H", "1234H", "(IX+05H)" and a label. Upper and lower case aside, every mnemonic
// and register of a documented instruction is spelled alike, so no name is mapped.

std::string run_z80dasm(const std::vector<std::uint8_t>& image)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path()
        / ("corvantis_disasm_" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    const std::string command = "z80dasm -a -g 0 '" + file.string() + "' 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    std::filesystem::remove(file);
    return text;
}

// Address -> instruction text of every line of z80dasm's output.
std::map<int, std::string> peer_lines(const std::string& output)
{
    static const std::regex line(R"(^\t([^\t;]+?)\t+;([0-9a-f]{4})\b)");
    std::map<int, std::string> lines;
    std::istringstream in(output);
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_search(l, m, line)) lines[std::stoi(m[2], nullptr, 16)] = m[1];
    return lines;
}

std::string ours_normalised(std::string text, const disasm::Disassembler& d)
{
    static const std::regex label(R"(L([0-9]{4,}))");
    text = replace_all(text, label, [&](const std::smatch& m) {
        return std::to_string(d.dis_label_addrs.at(std::stoul(m[1]) - 1));
    });
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return decimal_numbers(text);
}

std::string peer_normalised(const std::string& text, int address)
{
    static const std::regex relative(R"(\$([+-])([0-9]+))");
    std::string t = replace_all(text, relative, [&](const std::smatch& m) {
        const int n = std::stoi(m[2]);
        return std::to_string(address + (m[1] == "+" ? n : -n));
    });
    return decimal_numbers(t);
}

}   // namespace

TEST(ListingConformance, DocumentedInstructionsAgreeWithZ80dasm)
{
    if (std::system("command -v z80dasm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "z80dasm is not installed";
    for (std::uint32_t seed : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Backward jumps near 0000h are kept: both sides leave their targets unwrapped.
        const std::vector<std::uint8_t> image =
            seed == 0 ? disasm_test::every_documented_instruction(seed, false)
                      : disasm_test::random_program(seed, {3000, false, false});
        disasm::Disassembler d;
        std::copy(image.begin(), image.end(), d.dis_image.begin());
        d.dis_size = static_cast<int>(image.size());
        d.opt_unofficial = false;
        std::istringstream listing(disasm::disassemble_listing(d, disasm::ListingForm::listing));
        const std::map<int, std::string> peer = peer_lines(run_z80dasm(image));
        ASSERT_FALSE(peer.empty()) << "no output from z80dasm";

        int rows = 0;
        std::string row;
        for (int skip = 0; skip < 5; ++skip) std::getline(listing, row);
        while (std::getline(listing, row) && row.size() > 2) {
            row.pop_back();   // the CR of CR LF
            const int address = std::stoi(row.substr(7, 4), nullptr, 16);
            const std::string ours = row.substr(32);
            SCOPED_TRACE(row);
            ASSERT_TRUE(peer.count(address)) << "z80dasm has no line at this address";
            EXPECT_EQ(ours_normalised(ours, d), peer_normalised(peer.at(address), address));
            ++rows;
        }
        EXPECT_EQ(rows, seed == 0 ? 252 + 248 + 56 + 2 * (39 + 31) : 3000);
    }
}
