/*
 * Tests the debug log store: which colour each column of a trace record takes, how the scroll bar
 * pages once there are more than 30000 records, the record limit and its memory bound, how wide
 * lines are fitted to the record width, how log files are saved and read back, and how snapshot
 * records compare with text records. record builds text records of exactly the record width, and
 * machines_after_a_step builds the machines that both snapshot tests record.
 */
#include "debug/log_records.h"

#include "core/execute.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "shell/run/trace_record.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using debug::LogColour;
using debug::LogRecords;

// Builds a record of exactly log_record_width characters: the number followed by dots. For
// example, record(7) is "7" and then dots out to the full width.
std::string record(int n)
{
    std::string r = std::to_string(n);
    r.resize(debug::log_record_width, '.');
    return r;
}

// Checks each field's label at its 1-based starting column in the header, then checks the colour
// for that column.
TEST(LogRecords, ColoursFollowTheColumnsOfTheTraceRecord)
{
    // Each field from its first column to the blanks after it, against the header.
    const std::string_view h = shell::trace_column_header;
    struct Case {
        int column;
        const char* label;
        LogColour colour;
    };
    const Case cases[] = {{1, "No.", LogColour::red},
                          {8, "PC", LogColour::light_red},
                          {14, "Instruction", LogColour::orange},
                          {30, "A ", LogColour::light_green},
                          {33, "SZYHXPNC ", LogColour::white},
                          {43, "B ", LogColour::light_blue},
                          {46, "C ", LogColour::light_magenta},
                          {61, "IX", LogColour::light_blue},
                          {66, "IY", LogColour::light_magenta},
                          {71, "SP", LogColour::light_blue},
                          {76, "A'", LogColour::light_green},
                          {79, "SZYHXPNC'", LogColour::white},
                          {89, "B'", LogColour::light_blue},
                          {104, "L'", LogColour::light_magenta}};
    for (const Case& c : cases) {
        // Columns are 1-based, so the header is sliced from column - 1.
        EXPECT_EQ(
            h.substr(static_cast<std::size_t>(c.column - 1), std::string_view(c.label).size()),
            c.label);
        EXPECT_EQ(debug::log_column_colour(c.column), c.colour) << c.label;
    }
    // The blanks after a field take its colour.
    EXPECT_EQ(debug::log_column_colour(13), LogColour::light_red);
    EXPECT_EQ(debug::log_column_colour(7), LogColour::red);
    EXPECT_EQ(debug::log_column_colour(105), LogColour::light_magenta);
}

// Up to 15 records fit in one page of 15 rows with no bar. Up to 30000 records, the maximum is
// count - 14, so 30000 gives 29986. Above that, the bar moves by whole pages of 15.
TEST(LogRecords, PagingAbove30000RecordsKeepsTheBarWithin16Bits)
{
    struct Case {
        int count, position;
        bool keep_last;
        int maximum, expect_position, first, rows;
    };
    // Working 30001 records through: ceil(30001 / 15) gives 2001 pages. Position 3 starts at
    // record (3 - 1) * 15 + 1 = 31. Position 29986 is lowered to 2001, which starts at record
    // 30001 with 1 row. For 450000 records, keep_last gives page 30000, starting at record 449986.
    const Case cases[] = {
        {0, 5, false, 1, 1, 1, 0},
        {15, 3, false, 1, 1, 1, 15},
        {16, 1, false, 2, 1, 1, 15},
        {16, 1, true, 2, 2, 2, 15},
        {30000, 29990, false, 29986, 29986, 29986, 15},
        {30001, 29986, false, 2001, 2001, 30001, 1},   // pages now: lowered to the last
        {30001, 3, false, 2001, 3, 31, 15},
        {450000, 1, true, 30000, 30000, 449986, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.position);
        const auto p = debug::log_page(c.count, c.position, c.keep_last);
        // The bar is enabled only when the records outnumber the 15 rows.
        EXPECT_EQ(p.enabled, c.count > 15);
        EXPECT_EQ(p.maximum, c.maximum);
        EXPECT_EQ(p.position, c.expect_position);
        EXPECT_EQ(p.first_record, c.first);
        EXPECT_EQ(p.rows, c.rows);
    }
}

TEST(LogRecords, HoldsTheLimitInRawBytesUnder64MB)
{
    LogRecords r;
    // Even-numbered records are added as coloured, so the colour flag of each record can be
    // checked afterwards.
    for (int n = 1; n <= debug::log_limit; ++n) ASSERT_TRUE(r.add(record(n), n % 2 == 0));
    EXPECT_FALSE(r.add(record(0), true));   // the live log stops silently
    EXPECT_EQ(r.count(), debug::log_limit);
    // Records are numbered from 1.
    EXPECT_EQ(r.raw(449999), record(449999));
    // Record 450000 is even, so it was added as coloured; record 449999 is odd, so it was not.
    EXPECT_TRUE(r.coloured(450000));
    EXPECT_FALSE(r.coloured(449999));
    // 64u << 20 is 64 MiB.
    EXPECT_LT(r.memory_bytes(), 64u << 20);
}

// A nine-digit count makes trace_line wider than 105 columns.
TEST(LogRecords, WideCountKeepsTheColumnsInPlace)
{
    core::Machine m;
    m.instruction_count = 123456789;
    const std::string wide = shell::trace_line(m, "NOP");
    ASSERT_GT(wide.size(), 105u);
    LogRecords r;
    r.add(wide, true);
    // The record keeps the line's last 98 characters, and the count's last 7 digits fill the first
    // 7 columns: 123456789 becomes "3456789".
    EXPECT_EQ(r.raw(1).substr(7), std::string_view(wide).substr(wide.size() - 98));
    EXPECT_EQ(r.raw(1).substr(0, 7), "3456789");
}

TEST(LogRecords, FileLinesMustBe105WideAndAtMostTheLimit)
{
    LogRecords r;
    // Only a line of exactly the record width is added. A line of 104 or 106 characters, or an
    // empty one, reads as corrupted. Once the store holds the limit, a line reads as too_large.
    EXPECT_EQ(debug::append_log_file_line(r, record(1), true), debug::LogLine::added);
    EXPECT_EQ(debug::append_log_file_line(r, record(1).substr(0, 104), true),
              debug::LogLine::corrupted);
    EXPECT_EQ(debug::append_log_file_line(r, record(1) + " ", true), debug::LogLine::corrupted);
    EXPECT_EQ(debug::append_log_file_line(r, "", true), debug::LogLine::corrupted);
    while (r.count() < debug::log_limit) r.add(record(2), true);
    EXPECT_EQ(debug::append_log_file_line(r, record(3), true), debug::LogLine::too_large);
}

TEST(LogRecords, SavedTextAndName)
{
    LogRecords r;
    r.add(record(1), true);
    r.add(record(2), false);
    // Each record is saved followed by CR LF.
    EXPECT_EQ(debug::log_file_text(r), record(1) + "\r\n" + record(2) + "\r\n");
    // A .LOG extension is lowercased, a name with no extension gains .log, and any other extension
    // is kept with .log added after it.
    EXPECT_EQ(debug::log_save_name("run.LOG"), "run.log");
    EXPECT_EQ(debug::log_save_name("run"), "run.log");
    EXPECT_EQ(debug::log_save_name("run.txt"), "run.txt.log");
}

// Machines after one step of many kinds (texts, counts, registers, interrupts).
std::vector<std::unique_ptr<core::Machine>> machines_after_a_step()
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::int64_t count_before;
        int unofficial;
        bool nmi;
    };
    const Case cases[] = {
        {{0x3E, 0x05}, 0, 0, false},                // LD A,05H, the first instruction
        {{0xDD, 0x36, 0x7F, 0xFF}, 41, 0, false},   // a 16-character text
        {{0xDD, 0x00}, 999998, 1, false},           // DD NOP, a count of 7 digits
        {{0xED, 0x00}, 9999999, 0, false},          // UNRECOGNIZED, a count of 8 digits
        {{0xCB, 0x30}, 123456789012, 1, false},     // SLL B, a longer count
        {{0x76}, 5, 0, false},                      // HALT
        {{0xD9}, 7, 0, false},                      // EXX: both register sets
        {{0x00}, 12, 0, true},                      // then an NMI's own record
    };
    std::vector<std::unique_ptr<core::Machine>> out;
    int seed = 1;
    for (const Case& c : cases) {
        auto m = std::make_unique<core::Machine>();
        m->opt_unofficial = c.unofficial;
        // Starting at 0xFFFE, a four-byte instruction runs past the top of memory. The uint16_t
        // index wraps 0x10000 to 0x0000.
        core::reset_cpu(*m, 0xFFFE);   // the bytes run over the top of memory
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            m->memory[static_cast<std::uint16_t>(0xFFFE + i)] = c.bytes[i];
        for (std::uint8_t* r : {&m->reg_a, &m->reg_b, &m->reg_c, &m->reg_d, &m->reg_e, &m->reg_h,
                                &m->reg_l, &m->alt_a, &m->alt_b, &m->alt_c, &m->alt_d, &m->alt_e,
                                &m->alt_h, &m->alt_l, &m->f, &m->alt_f})
            *r = static_cast<std::uint8_t>(seed = seed * 37 + 11);
        m->reg_ix = 0xA55A;
        m->reg_iy = 0x0F0F;
        m->reg_sp = 0xC000;
        // The record shows the count after the step: a count of 0 gives record number 1.
        m->instruction_count = c.count_before;
        core::execute_instruction(*m);
        // The NMI is accepted after the step, so the record shows the NMI at 0066 with a count of
        // 14.
        if (c.nmi) core::accept_nmi(*m);
        out.push_back(std::move(m));
    }
    return out;
}

// A step's record kept as a snapshot reads as the text trace_line makes of the
// same machine, fitted to 105 columns as a text record is, byte for byte.
TEST(LogRecords, SnapshotRecordsReadAsTheirTraceLine)
{
    LogRecords as_text;
    LogRecords as_snapshot;
    for (const auto& m : machines_after_a_step()) {
        const std::string line = shell::trace_line(*m);
        ASSERT_TRUE(as_text.add(line, true));
        // The same machine is added as a coloured text record and as an uncoloured snapshot, so
        // both stores stay at the same record number.
        ASSERT_TRUE(as_snapshot.add(shell::trace_snapshot(*m), false));
        const int n = as_snapshot.count();
        EXPECT_EQ(as_snapshot.raw(n), as_text.raw(n)) << line;
        EXPECT_EQ(as_snapshot.raw(n).size(), std::size_t{debug::log_record_width});
        // Only a line of exactly the record width can match byte for byte. Wider lines are fitted,
        // as the wide-count test shows.
        if (line.size() == std::size_t{debug::log_record_width}) {
            EXPECT_EQ(as_snapshot.raw(n), line);
        }
        EXPECT_FALSE(as_snapshot.coloured(n));
    }
    EXPECT_EQ(as_snapshot.raw(1).substr(0, 29), "1      FFFE  LD A,05H        ");
    EXPECT_EQ(as_snapshot.raw(8).substr(0, 29), "14     0066  NMI             ");
    // Saved and read back, the records are the same text.
    LogRecords reread;
    const std::string saved = debug::log_file_text(as_snapshot);
    EXPECT_EQ(saved, debug::log_file_text(as_text));
    // Each saved record takes the record width plus 2 bytes for CR LF, so this stride slices out
    // one record at a time.
    for (std::size_t at = 0; at < saved.size(); at += debug::log_record_width + 2)
        ASSERT_EQ(debug::append_log_file_line(
                      reread, std::string_view(saved).substr(at, debug::log_record_width), true),
                  debug::LogLine::added);
    ASSERT_EQ(reread.count(), as_snapshot.count());
    for (int n = 1; n <= reread.count(); ++n) EXPECT_EQ(reread.raw(n), as_snapshot.raw(n));
}

// Text and snapshot records share the limit and the memory bound.
TEST(LogRecords, SnapshotsCountTowardsTheLimit)
{
    const auto machines = machines_after_a_step();
    const shell::TraceSnapshot s = shell::trace_snapshot(*machines[0]);
    auto r = std::make_unique<LogRecords>();
    for (int n = 1; n <= debug::log_limit; ++n)
        ASSERT_TRUE(n % 2 ? r->add(s, true) : r->add(record(n), true));
    EXPECT_FALSE(r->add(s, true));
    // The limit is even, so the last record is text and the one before it is a snapshot.
    EXPECT_EQ(r->raw(debug::log_limit), record(debug::log_limit));
    EXPECT_EQ(r->raw(debug::log_limit - 1), shell::trace_line(*machines[0]));
    EXPECT_LT(r->memory_bytes(), std::size_t{64} << 20);
}

}   // namespace
