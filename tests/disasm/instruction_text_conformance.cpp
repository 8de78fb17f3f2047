#include "disasm/instruction_text.h"
#include "peer_text.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The peer table holds every assembler pattern as bytes assembled at 0100h, with the text
// z80dasm and objdump give for those bytes. Numbers are written differently by each tool,
// so every text is brought to one form: lower case, numbers in decimal, relative jumps as
// their target address.
namespace {

using disasm_test::decimal_numbers;
using disasm_test::replace_all;

constexpr int origin = 0x100;

struct PeerRow {
    std::string pattern;
    std::vector<int> bytes;
    std::string z80dasm, objdump;
};

std::vector<PeerRow> read_peer_rows()
{
    const std::string path = std::string(CORVANTIS_TESTDATA) + "/asm/disasm-peers.tsv";
    EXPECT_TRUE(corvantis_test::testdata_at(path));
    std::ifstream in(path);
    std::vector<PeerRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        if (fields.size() < 4) continue;
        PeerRow r;
        r.pattern = fields[0];
        std::stringstream bytes(fields[1]);
        for (std::string b; bytes >> b;) r.bytes.push_back(std::stoi(b, nullptr, 16));
        r.z80dasm = fields[2];   // an undocumented row splits "defb ...\t;text" in two
        r.objdump = fields.back();
        rows.push_back(r);
    }
    return rows;
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string relative_targets(const std::string& s)
{
    static const std::regex re(R"(\$([+-])([0-9a-f]+)(h?))");
    return replace_all(s, re, [](const std::smatch& m) {
        const int n = std::stoi(m[2], nullptr, m[3].length() ? 16 : 10);
        return std::to_string(origin + (m[1] == "+" ? n : -n));
    });
}

std::string ours_normalised(const std::string& text)
{
    return decimal_numbers(relative_targets(lower(text)));
}

// Names the peers use for the same instructions.
const std::pair<const char*, const char*> peer_names[] = {
    {"sli ", "sll "},         // shift left, bit 0 set
    {"in f,(c)", "in (c)"},   // input that sets flags only
};

std::string with_our_names(std::string text)
{
    for (const auto& [peer, ours] : peer_names)
        if (text.rfind(peer, 0) == 0) text = ours + text.substr(std::string(peer).size());
    return text;
}

std::string z80dasm_normalised(const std::string& text)
{
    return with_our_names(decimal_numbers(relative_targets(text)));
}

std::string objdump_normalised(const std::string& text)
{
    static const std::regex re(R"(0x([0-9a-f]+))");
    return with_our_names(replace_all(text, re, [](const std::smatch& m) {
        return std::to_string(std::stoi(m[1], nullptr, 16));
    }));
}

// z80dasm decodes these without marking them; here they are undocumented forms.
const std::string undocumented_for_us[] = {"SLL (IX*)", "SLL (IY*)"};

}   // namespace

TEST(InstructionTextConformance, AgreesWithPeerDisassemblersOnEveryPattern)
{
    const std::vector<PeerRow> rows = read_peer_rows();
    ASSERT_GT(rows.size(), 1000u) << "peer table missing";
    int documented = 0;
    for (const PeerRow& r : rows) {
        SCOPED_TRACE(r.pattern);
        std::vector<int> b = r.bytes;
        b.resize(4, 0);
        const std::string text = disasm::decode_instruction_text(b[0], b[1], b[2], b[3], 1);
        const auto decoded = disasm::decode_instruction(
            static_cast<std::uint8_t>(b[0]), static_cast<std::uint8_t>(b[1]),
            static_cast<std::uint8_t>(b[2]), static_cast<std::uint8_t>(b[3]), true);
        EXPECT_EQ(decoded.length, static_cast<int>(r.bytes.size())) << text;
        EXPECT_EQ(ours_normalised(text), objdump_normalised(r.objdump)) << text;
        // z80dasm writes undocumented forms as data; the documented ones must agree.
        if (r.z80dasm.rfind("defb", 0) != 0) {
            ++documented;
            EXPECT_EQ(ours_normalised(text), z80dasm_normalised(r.z80dasm)) << text;
            if (std::find(std::begin(undocumented_for_us), std::end(undocumented_for_us), r.pattern)
                == std::end(undocumented_for_us)) {
                EXPECT_EQ(disasm::decode_instruction_text(b[0], b[1], b[2], b[3], 0), text);
            }
        }
    }
    EXPECT_GT(documented, 600);
}
