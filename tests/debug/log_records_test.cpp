#include "debug/log_records.h"

#include "core/machine.h"
#include "shell/trace_record.h"

#include <gtest/gtest.h>

namespace {

using debug::LogColour;
using debug::LogRecords;

std::string record(int n)
{
    std::string r = std::to_string(n);
    r.resize(debug::log_record_width, '.');
    return r;
}

TEST(LogRecords, ColoursFollowTheColumnsOfTheTraceRecord)
{
    // Each field from its first column to the blanks after it, against the header.
    const std::string_view h = shell::trace_column_header;
    struct Case { int column; const char* label; LogColour colour; };
    const Case cases[] = {{1, "No.", LogColour::red},         {8, "PC", LogColour::light_red},
                          {14, "Instruction", LogColour::orange}, {30, "A ", LogColour::light_green},
                          {33, "SZYHXPNC ", LogColour::white}, {43, "B ", LogColour::light_blue},
                          {46, "C ", LogColour::light_magenta}, {61, "IX", LogColour::light_blue},
                          {66, "IY", LogColour::light_magenta}, {71, "SP", LogColour::light_blue},
                          {76, "A'", LogColour::light_green},   {79, "SZYHXPNC'", LogColour::white},
                          {89, "B'", LogColour::light_blue},    {104, "L'", LogColour::light_magenta}};
    for (const Case& c : cases) {
        EXPECT_EQ(h.substr(static_cast<std::size_t>(c.column - 1), std::string_view(c.label).size()),
                  c.label);
        EXPECT_EQ(debug::log_column_colour(c.column), c.colour) << c.label;
    }
    // The blanks after a field take its colour.
    EXPECT_EQ(debug::log_column_colour(13), LogColour::light_red);
    EXPECT_EQ(debug::log_column_colour(7), LogColour::red);
    EXPECT_EQ(debug::log_column_colour(105), LogColour::light_magenta);
}

TEST(LogRecords, PagingAbove30000RecordsKeepsTheBarWithin16Bits)
{
    struct Case { int count, position; bool keep_last; int maximum, expect_position, first, rows; };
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
    for (int n = 1; n <= debug::log_limit; ++n) ASSERT_TRUE(r.add(record(n), n % 2 == 0));
    EXPECT_FALSE(r.add(record(0), true));   // the live log stops silently
    EXPECT_EQ(r.count(), debug::log_limit);
    EXPECT_EQ(r.raw(449999), record(449999));
    EXPECT_TRUE(r.coloured(450000));
    EXPECT_FALSE(r.coloured(449999));
    EXPECT_LT(r.memory_bytes(), 64u << 20);
}

TEST(LogRecords, WideCountKeepsTheColumnsInPlace)
{
    core::Machine m;
    m.instruction_count = 123456789;
    const std::string wide = shell::trace_line(m, "NOP");
    ASSERT_GT(wide.size(), 105u);
    LogRecords r;
    r.add(wide, true);
    EXPECT_EQ(r.raw(1).substr(7), std::string_view(wide).substr(wide.size() - 98));
    EXPECT_EQ(r.raw(1).substr(0, 7), "3456789");
}

TEST(LogRecords, FileLinesMustBe105WideAndAtMostTheLimit)
{
    LogRecords r;
    EXPECT_EQ(debug::append_log_file_line(r, record(1)), debug::LogLine::added);
    EXPECT_EQ(debug::append_log_file_line(r, record(1).substr(0, 104)), debug::LogLine::corrupted);
    EXPECT_EQ(debug::append_log_file_line(r, record(1) + " "), debug::LogLine::corrupted);
    EXPECT_EQ(debug::append_log_file_line(r, ""), debug::LogLine::corrupted);
    while (r.count() < debug::log_limit) r.add(record(2), true);
    EXPECT_EQ(debug::append_log_file_line(r, record(3)), debug::LogLine::too_large);
}

TEST(LogRecords, SavedTextAndName)
{
    LogRecords r;
    r.add(record(1), true);
    r.add(record(2), false);
    EXPECT_EQ(debug::log_file_text(r), record(1) + "\r\n" + record(2) + "\r\n");
    EXPECT_EQ(debug::log_save_name("run.LOG"), "run.log");
    EXPECT_EQ(debug::log_save_name("run"), "run.log");
    EXPECT_EQ(debug::log_save_name("run.txt"), "run.txt.log");
}

}  // namespace
