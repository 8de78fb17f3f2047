/*
 * Runs the per-opcode JSON suites. Each file is parsed by a small reader into an array of cases
 * holding initial, final, cycles and an optional ports list. For each case a fresh Machine is
 * loaded from the initial registers and RAM, given the recorded port reads in order, and run by
 * whole instructions until it has used as many T-states as there are cycle entries. The final
 * registers are compared with flags masked per opcode key and, for the HALT forms, PC left out;
 * only the RAM cells the case lists are checked. run_folder adds up failures over the sorted
 * files, and the report describes at most two failures per file.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

// Just enough JSON for the suite's files: objects, arrays, numbers, strings, null.
struct Json {
    // Only the member that matches kind is filled in. Numbers are integers only.
    enum class Kind { null, number, string, array, object } kind = Kind::null;
    long long number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    // A linear search that returns the first field with that name, or nullptr.
    const Json* field(std::string_view name) const
    {
        for (const auto& [key, value] : fields)
            if (key == name) return &value;
        return nullptr;
    }
    // A missing field, or one that is not a number, reads as 0.
    long long value_of(std::string_view name) const
    {
        const Json* j = field(name);
        return j != nullptr ? j->number : 0;
    }
};

// A recursive-descent parser over a string_view, so the text must outlive the reader. Once m_ok
// goes false, it stays false.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}
    bool ok() const { return m_ok; }

    Json value()
    {
        skip_blanks();
        Json j;
        if (m_at >= m_text.size()) {
            m_ok = false;
            return j;
        }
        const char c = m_text[m_at];
        if (c == '{') {
            j.kind = Json::Kind::object;
            ++m_at;
            // A comma before each member is taken if present. Parsing ends at the closing brace,
            // or at the first error.
            while (m_ok && !take('}')) {
                take(',');
                skip_blanks();
                std::string key = string();
                skip_blanks();
                // A missing colon marks the parse as failed, but the value after it is still read.
                if (!take(':')) m_ok = false;
                j.fields.emplace_back(std::move(key), value());
                skip_blanks();
            }
        } else if (c == '[') {
            j.kind = Json::Kind::array;
            ++m_at;
            while (m_ok && !take(']')) {
                take(',');
                j.items.push_back(value());
                skip_blanks();
            }
        } else if (c == '"') {
            j.kind = Json::Kind::string;
            j.text = string();
        } else if (m_text.substr(m_at, 4) == "null") {
            m_at += 4;
        } else {
            j.kind = Json::Kind::number;
            const bool negative = take('-');
            if (m_at >= m_text.size() || !std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                m_ok = false;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                j.number = j.number * 10 + (m_text[m_at++] - '0');
            if (negative) j.number = -j.number;
        }
        return j;
    }

private:
    void skip_blanks()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    // Blanks are skipped before the comparison, so callers do not need to skip them first.
    bool take(char c)
    {
        skip_blanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Characters are copied verbatim up to the next quote, with no escape handling. The closing
    // quote is required.
    std::string string()
    {
        std::string s;
        if (!take('"')) {
            m_ok = false;
            return s;
        }
        while (m_at < m_text.size() && m_text[m_at] != '"') s += m_text[m_at++];
        m_ok = m_ok && take('"');
        return s;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// The 8-bit registers are paired, so a = 12h and f = 34h give af = 1234h. The alternate set is
// given directly as 16-bit pairs. Missing fields read as 0, and tstates and halted are not set
// here.
Snapshot snapshot_from(const Json& j)
{
    Snapshot s;
    auto v = [&](const char* name) { return static_cast<unsigned>(j.value_of(name)); };
    s.af = v("a") << 8 | v("f");
    s.bc = v("b") << 8 | v("c");
    s.de = v("d") << 8 | v("e");
    s.hl = v("h") << 8 | v("l");
    s.af2 = v("af_");
    s.bc2 = v("bc_");
    s.de2 = v("de_");
    s.hl2 = v("hl_");
    s.ix = v("ix");
    s.iy = v("iy");
    s.sp = v("sp");
    s.pc = v("pc");
    s.i = v("i");
    s.r = v("r");
    s.iff1 = v("iff1");
    s.iff2 = v("iff2");
    s.im = v("im");
    return s;
}

// Port reads answer with the values the case recorded, in order.
class RecordedPorts : public StepHooks {
public:
    // The recorded reads are served in order, and FFh is returned once they run out.
    std::vector<std::uint8_t> reads;
    std::size_t next = 0;
    void before_instruction(Machine&) override {}
    void after_instruction(Machine&) override {}
    std::uint8_t port_read(Machine&, std::uint8_t) override
    {
        return next < reads.size() ? reads[next++] : 0xFF;
    }
    void port_write(Machine& m, std::uint8_t port, std::uint8_t value) override
    {
        m.io_ports[port] = value;
    }
};

// Fields other than flags that are not compared, per opcode key, with the reason.
struct FieldMask {
    const char* opcodes;
    bool ignore_pc;
    const char* reason;
};

// Each entry's opcodes field is a comma-separated list of keys, each matched through key_matches.
constexpr FieldMask field_masks[] = {
    {"76,dd 76,fd 76", true,
     "HALT keeps PC on the HALT so that every further step executes it again; the suite "
     "moves PC past it"},
};

// The first matching key decides the result: for "dd 76", the second item of the list matches.
bool pc_ignored(std::string_view key)
{
    for (const FieldMask& mask : field_masks) {
        std::string_view list = mask.opcodes;
        while (!list.empty()) {
            const auto comma = list.find(',');
            if (key_matches(list.substr(0, comma), key)) return mask.ignore_pc;
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
    }
    return false;
}

// Runs every case of one file; returns the failures, at most a few described.
int run_file(const std::filesystem::path& path, int& cases_run, std::string& report)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    JsonReader reader(text);
    const Json all = reader.value();
    // A file that cannot be parsed, is not an array, or is empty counts as one failure.
    if (!reader.ok() || all.kind != Json::Kind::array || all.items.empty()) {
        report += path.filename().string() + ": unreadable\n";
        return 1;
    }
    // The file name without its extension is the opcode key looked up by ignored_flags and
    // pc_ignored.
    const std::string key = path.stem().string();
    const std::uint8_t ignored = ignored_flags(key);
    const bool skip_pc = pc_ignored(key);
    int failures = 0;
    for (const Json& c : all.items) {
        const Json* initial = c.field("initial");
        const Json* final_state = c.field("final");
        const Json* cycles = c.field("cycles");
        // A case missing any of these three parts counts as a failure but is not run and does not
        // add to cases_run.
        if (initial == nullptr || final_state == nullptr || cycles == nullptr) {
            ++failures;
            continue;
        }
        auto m = std::make_unique<Machine>();
        RecordedPorts ports;
        // Only entries with three items whose third is "r" are queued, using the value at index 1;
        // writes land in io_ports.
        if (const Json* p = c.field("ports"))
            for (const Json& access : p->items)
                if (access.items.size() == 3 && access.items[2].text == "r")
                    ports.reads.push_back(static_cast<std::uint8_t>(access.items[1].number));
        m->hooks = &ports;
        m->obligations = obligation::ports;
        load_snapshot(*m, snapshot_from(*initial));
        for (const Json& cell : initial->field("ram")->items)
            m->memory[cell.items[0].number & 0xFFFF] =
                static_cast<std::uint8_t>(cell.items[1].number);
        // Each entry in cycles stands for one T-state.
        const long long want_tstates = static_cast<long long>(cycles->items.size());
        while (m->clock_cycles < want_tstates) execute_instruction(*m);
        if (m->ei_pending)
            apply_ei(*m);   // EI sets IFF1 and IFF2 at the start of the next step here

        Snapshot want = snapshot_from(*final_state);
        Snapshot got = snapshot_of(*m);
        // snapshot_from never fills tstates or halted, so tstates is set from the cycle count and
        // got's halted is cleared to keep the halt state out of the comparison.
        want.tstates = want_tstates;
        got.halted = 0;
        // Copying want.pc into got makes PC compare equal for the HALT forms.
        if (skip_pc) got.pc = want.pc;
        std::string diff = differences(want, got, ignored);
        // Only the listed cells are checked, unlike the whole-memory comparison in the text-based
        // suite.
        for (const Json& cell : final_state->field("ram")->items) {
            const auto address = static_cast<std::size_t>(cell.items[0].number & 0xFFFF);
            if (m->memory[address] != cell.items[1].number)
                diff += "memory at " + std::to_string(address) + " differs\n";
        }
        ++cases_run;
        if (!diff.empty()) {
            // Every failure is counted, but only the first two per file are described, which keeps
            // the report short.
            if (++failures <= 2) report += c.field("name")->text + "\n" + diff;
        }
    }
    return failures;
}

// Only .json files are run, and they are sorted so that the report order does not depend on the
// directory order. cases_run accumulates across files.
int run_folder(const char* folder, int& cases_run, std::string& report)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int failures = 0;
    for (const auto& file : files) failures += run_file(file, cases_run, report);
    return failures;
}

}   // namespace

TEST(SingleStep, WholeFilesMatchEveryCase)
{
    int cases = 0;
    std::string report;
    ASSERT_TRUE(corvantis_test::testdata_at(CORVANTIS_TESTDATA "/singlestep/v1-full"));
    EXPECT_EQ(run_folder(CORVANTIS_TESTDATA "/singlestep/v1-full", cases, report), 0) << report;
    EXPECT_EQ(cases, 23000);
}

TEST(SingleStep, SampleOfEveryOpcodeMatches)
{
    int cases = 0;
    std::string report;
    ASSERT_TRUE(corvantis_test::testdata_at(CORVANTIS_TESTDATA "/singlestep/v1-first25"));
    EXPECT_EQ(run_folder(CORVANTIS_TESTDATA "/singlestep/v1-first25", cases, report), 0) << report;
    // The expected total is pinned as 25 cases times 1604.
    EXPECT_EQ(cases, 1604 * 25);
}
