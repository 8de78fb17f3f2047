#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/files/file_access.h"
#include "shell/run/trace_record.h"

// The simulation log viewer's records, kept in fixed-width slots in blocks (no
// text object per record): a record read from a file as its text, a record of
// the running simulation as the machine state it is made from, turned into text
// when it is shown or saved. One bit per record tells whether it was added in
// colour; the colours follow from the columns.
namespace debug {

inline constexpr int log_record_width = 105;
inline constexpr int log_limit = 450000;
// A log opened in the log viewer or shown after a run: every log the viewer saves fits,
// 450000 records of 105 bytes and CR LF each.
inline constexpr shell::FileBound log_file_bound{64 * 1024 * 1024, "a log", "opened"};
static_assert(log_file_bound.limit >= std::int64_t{log_limit} * (log_record_width + 2));
inline constexpr int log_rows_shown = 15;
inline constexpr int log_columns_shown = 60;

enum class LogColour : std::uint8_t {
    white,
    red,
    light_red,
    orange,
    light_green,
    light_blue,
    light_magenta
};

// The colour of column `column` (from 1) of a record.
LogColour log_column_colour(int column);

class LogRecords {
public:
    int count() const { return m_count; }
    bool full() const { return m_count >= log_limit; }
    // Appends a record; false (nothing added) when the limit is reached. A record
    // wider than 105 (a count of eight digits or more) keeps its last 105 bytes,
    // so every column stays in place.
    bool add(std::string_view record, bool coloured);
    // The same for the record that trace_line makes of the snapshot.
    bool add(const shell::TraceSnapshot& snapshot, bool coloured);
    void clear();
    // Record n, from 1: its 105 characters.
    std::string raw(int n) const;
    bool coloured(int n) const;
    // Bytes held for the records.
    std::size_t memory_bytes() const;

private:
    static constexpr int block_records = 4096;
    static_assert(sizeof(shell::TraceSnapshot) <= log_record_width);
    // The slot of the next record, or nullptr at the limit.
    char* next_slot(bool coloured, bool snapshot);
    const char* slot(int n) const;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::uint64_t> m_colour_bits;
    std::vector<std::uint64_t> m_snapshot_bits;
    int m_count = 0;
};

// What the rows and the vertical bar show for n records.
struct LogPage {
    bool enabled = false;
    int maximum = 1;
    int position = 1;
    int first_record = 1;   // shown on the first row
    int rows = 0;           // rows holding a record
};

// Up to 30000 records the position is a record number; above, a page of 15.
LogPage log_page(int count, int position, bool keep_last);

enum class LogLine { added, corrupted, too_large };
// One line of a .log file (without its line end) appended to the records, in colour
// unless "No Colors" is ticked, as a record of a run is.
LogLine append_log_file_line(LogRecords& records, std::string_view line, bool coloured);

// Every record followed by CR LF: the content of a saved .log file.
std::string log_file_text(const LogRecords& records);

// The save dialog's name: a final ".log" in any case becomes ".log", any other
// name gets ".log" appended.
std::string log_save_name(std::string name);

}   // namespace debug
