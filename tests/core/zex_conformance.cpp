#include <algorithm>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/execute.h"
#include "tests/support/testdata.h"

using namespace core;

namespace {

struct ZexRun {
    std::string output;
    std::int64_t tstates = 0;
    bool finished = false;
};

// A minimal CP/M: the program at 0100h, BDOS at 0005h (functions 2 and 9), the
// end of the run when it jumps to 0000h.
ZexRun run_cpm_program(const std::string& path)
{
    ZexRun run;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(in), {}};
    if (image.empty() || image.size() > 0xFF00 - 0x100) return run;
    auto m = std::make_unique<Machine>();
    std::copy(image.begin(), image.end(), m->memory.begin() + 0x100);
    m->memory[0x0005] = 0xC9;   // RET after the call is served
    m->memory[0x0006] = 0x00;   // the programs take SP from the word at 0006h
    m->memory[0x0007] = 0xF0;
    m->reg_pc = 0x0100;
    m->reg_sp = 0xF000;
    m->opt_unofficial = 1;
    for (;;) {
        const std::uint16_t pc = m->reg_pc;
        if (pc == 0x0000) {
            run.finished = true;
            break;
        }
        if (pc == 0x0005) {
            if (m->reg_c == 2) {
                run.output += static_cast<char>(m->reg_e);
            } else if (m->reg_c == 9) {
                for (std::uint16_t a = m->de(); m->memory[a] != '$'; ++a)
                    run.output += static_cast<char>(m->memory[a]);
            }
        }
        execute_instruction(*m);
    }
    run.tstates = m->clock_cycles;
    return run;
}

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}   // namespace

TEST(Zex, ZexdocPassesEveryGroup)
{
    ASSERT_TRUE(corvantis_test::testdata_at(CORVANTIS_TESTDATA "/zex/zexdoc.com"));
    const ZexRun run = run_cpm_program(CORVANTIS_TESTDATA "/zex/zexdoc.com");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(count_of(run.output, "OK"), 67) << run.output;
    EXPECT_EQ(count_of(run.output, "ERROR"), 0) << run.output;
    EXPECT_NE(run.output.find("Tests complete"), std::string::npos);
}

// Groups whose checksums cover X and Y where this system's rules differ from the
// chip's; every other group has to pass.
struct ExpectedFailure {
    const char* group;   // the start of the group's line in the program's output
    const char* reason;
};

constexpr ExpectedFailure zexall_failures[] = {
    {"bit n,(<ix,iy>+1)",
     "BIT n,(IX+d) takes X and Y from the tested bit, the chip from the "
     "high byte of IX+d"},
    {"bit n,<b,c,d,e,h,l,(hl),a>",
     "BIT n,r takes X and Y from the tested bit, the chip from r "
     "(and from its address latch for (HL))"},
    {"cpd<r>", "CPD and CPDR leave X and Y as they were"},
    {"cpi<r>", "CPI and CPIR leave X and Y as they were"},
    {"ldd<r> (2)", "LDD and LDDR leave X and Y as they were"},
    {"ldi<r> (1)", "LDI and LDIR leave X and Y as they were"},
    {"ldi<r> (2)", "LDI and LDIR leave X and Y as they were"},
    {"neg", "NEG leaves X and Y as they were"},
};

TEST(Zex, ZexallPassesAllButTheListedGroups)
{
    ASSERT_TRUE(corvantis_test::testdata_at(CORVANTIS_TESTDATA "/zex/zexall.com"));
    const ZexRun run = run_cpm_program(CORVANTIS_TESTDATA "/zex/zexall.com");
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.output.find("Tests complete"), std::string::npos);
    int groups = 0, expected_errors = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = run.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = run.output.substr(start, end - start);
        std::erase(line, '\r');   // the program ends its lines with LF CR
        if (line.find("  OK") == std::string::npos && line.find("  ERROR") == std::string::npos)
            continue;   // the title and the closing line
        ++groups;
        const ExpectedFailure* expected = nullptr;
        for (const ExpectedFailure& f : zexall_failures)
            if (line.rfind(std::string(f.group) + ".", 0) == 0) expected = &f;
        if (expected != nullptr) {
            ++expected_errors;
            EXPECT_NE(line.find("ERROR"), std::string::npos)
                << "now passes, though expected to fail: " << line;
        } else {
            EXPECT_NE(line.find("  OK"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(groups, 67);
    EXPECT_EQ(expected_errors, static_cast<int>(std::size(zexall_failures)));
}
