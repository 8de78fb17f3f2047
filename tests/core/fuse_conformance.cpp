/*
 * Runs the suite's text cases end to end. read_inputs gathers named register states and memory
 * runs from tests.in, and read_expected indexes the results in tests.expected by the same names.
 * Each input is loaded into a fresh Machine and run by whole instructions until its T-state count
 * is reached. The registers are then compared through differences, with per-opcode flag masks, and
 * all 64K of memory is compared against the loaded memory overlaid with the expected bytes.
 * Failures are counted and reported case by case, so one mismatch does not hide the rest.
 */
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/execute.h"
#include "core/flags.h"
#include "core/step_hooks.h"
#include "cpu_snapshot.h"
#include "tests/support/testdata.h"

using namespace core;
using namespace core_conformance;

namespace {

// The name line is the key that links an input case to its expected result.
struct FuseCase {
    std::string name;
    Snapshot state;
    std::vector<std::pair<unsigned, std::vector<unsigned>>> memory;   // address, bytes
};

// Reads "AF BC ... MEMPTR" and "I R IFF1 IFF2 IM halted tstates" into a snapshot.
bool read_registers(std::istream& in, Snapshot& s)
{
    // MEMPTR is read only to consume it, since Snapshot has no place for it.
    unsigned memptr = 0;
    in >> std::hex >> s.af >> s.bc >> s.de >> s.hl >> s.af2 >> s.bc2 >> s.de2 >> s.hl2 >> s.ix
        >> s.iy >> s.sp >> s.pc >> memptr;
    in >> s.i >> s.r >> std::dec >> s.iff1 >> s.iff2 >> s.im >> s.halted >> s.tstates;
    // A failed extraction, for example at the end of the file, makes the caller drop the case and
    // stop.
    return static_cast<bool>(in);
}

// Memory lines "addr byte ... -1" up to a lone "-1" or a blank line.
void read_memory(std::istream& in, FuseCase& c, bool until_blank)
{
    std::string line;
    while (std::getline(in, line)) {
        // Input memory ends at a lone "-1" line, with empty lines skipped; expected memory ends at
        // the first empty line.
        if (line.empty() ? until_blank : line == "-1") break;
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        // The first word on the line is the start address, and the following words are the bytes
        // at consecutive addresses up to the trailing "-1".
        const unsigned address = static_cast<unsigned>(std::stoul(word, nullptr, 16));
        std::vector<unsigned> bytes;
        while (fields >> word && word != "-1")
            bytes.push_back(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
        c.memory.emplace_back(address, bytes);
    }
}

std::vector<FuseCase> read_inputs(const std::string& path)
{
    std::ifstream in(path);
    std::vector<FuseCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        FuseCase c;
        c.name = line;
        // A case whose registers cannot be read is not kept, and reading stops there.
        if (!read_registers(in, c.state)) break;
        // Consumes the newline left after tstates, so that read_memory starts on the next line.
        std::getline(in, line);   // rest of the register line
        read_memory(in, c, false);
        cases.push_back(std::move(c));
    }
    return cases;
}

// Cases are keyed by name for lookup. If a name repeats, std::map::emplace keeps the first case.
std::map<std::string, FuseCase> read_expected(const std::string& path)
{
    std::ifstream in(path);
    std::map<std::string, FuseCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        FuseCase c;
        c.name = line;
        // Bus-event lines start with a space or tab, so they are skipped by peeking before the
        // register line.
        while (in.peek() == ' ' || in.peek() == '\t')
            std::getline(in, line);   // bus events: a non-contended core has no use for them
        if (!read_registers(in, c.state)) break;
        std::getline(in, line);
        read_memory(in, c, true);
        cases.emplace(c.name, std::move(c));
    }
    return cases;
}

// The suite's port reads return the high byte of the 16-bit port address, which
// is A for IN A,(n) and B for the forms through C.
class HighBytePorts : public StepHooks {
public:
    void before_instruction(Machine&) override {}
    void after_instruction(Machine&) override {}
    std::uint8_t port_read(Machine& m, std::uint8_t) override
    {
        // 0xDB as the first byte of the last instruction is IN A,(n); every other form, including
        // all ED-prefixed ones, answers with B.
        return m.last.bytes[0] == 0xDB ? m.reg_a : m.reg_b;
    }
    void port_write(Machine& m, std::uint8_t port, std::uint8_t value) override
    {
        m.io_ports[port] = value;
    }
};

// "cb46_1" -> "cb 46", "ddcb06" -> "dd cb __ 06".
std::string opcode_key(const std::string& name)
{
    // Everything from the first underscore on is dropped, and the rest is split into two-digit
    // pairs. "ddcb06" gives "dd", then "cb" plus " __", then "06". A trailing odd digit is
    // dropped.
    const std::string hex = name.substr(0, name.find('_'));
    std::string key;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (!key.empty()) key += ' ';
        key += hex.substr(i, 2);
        if ((hex.rfind("ddcb", 0) == 0 || hex.rfind("fdcb", 0) == 0) && i == 2) key += " __";
    }
    return key;
}

}   // namespace

TEST(Fuse, RegistersMemoryAndTStatesMatchEveryCase)
{
    ASSERT_TRUE(corvantis_test::testdata_at(CORVANTIS_TESTDATA "/fuse/tests.in"));
    ASSERT_TRUE(corvantis_test::testdata_at(CORVANTIS_TESTDATA "/fuse/tests.expected"));
    const auto inputs = read_inputs(CORVANTIS_TESTDATA "/fuse/tests.in");
    const auto expected = read_expected(CORVANTIS_TESTDATA "/fuse/tests.expected");
    // The case count pins the file, so a truncated or misread file fails here.
    ASSERT_EQ(inputs.size(), 1356u);
    HighBytePorts ports;
    int failures = 0;
    for (const FuseCase& c : inputs) {
        const auto want = expected.find(c.name);
        ASSERT_NE(want, expected.end()) << c.name;
        auto m = std::make_unique<Machine>();
        m->hooks = &ports;
        m->obligations = obligation::ports;
        load_snapshot(*m, c.state);
        for (const auto& [address, bytes] : c.memory)
            for (std::size_t i = 0; i < bytes.size(); ++i)
                m->memory[(address + i) & 0xFFFF] = static_cast<std::uint8_t>(bytes[i]);
        // Expected memory starts as the loaded memory, so every cell the expected file does not
        // list must stay unchanged.
        auto memory_want = m->memory;
        for (const auto& [address, bytes] : want->second.memory)
            for (std::size_t i = 0; i < bytes.size(); ++i)
                memory_want[(address + i) & 0xFFFF] = static_cast<std::uint8_t>(bytes[i]);
        while (m->clock_cycles < c.state.tstates) execute_instruction(*m);
        if (m->ei_pending)
            apply_ei(*m);   // EI sets IFF1 and IFF2 at the start of the next step here

        std::string reasons;
        const std::string diff = differences(want->second.state, snapshot_of(*m),
                                             ignored_flags(opcode_key(c.name), &reasons));
        if (!diff.empty() || m->memory != memory_want) {
            ++failures;
            ADD_FAILURE() << c.name << " (" << opcode_key(c.name) << ")\n"
                          << diff << (m->memory != memory_want ? "memory differs\n" : "");
        }
    }
    // Cases are counted rather than asserted, so every failing case is reported.
    EXPECT_EQ(failures, 0);
}
