/*
 * Keeps the log viewer's records in fixed 105-byte slots inside blocks of 4096 records, with two
 * bit vectors giving, per record, whether it was added in colour and whether its slot holds a raw
 * TraceSnapshot instead of text. next_slot allocates blocks as they are needed and sets both bits
 * before counting the record; the two add overloads fill that slot, and raw turns a slot back into
 * 105 characters, formatting a snapshot through trace_line only when it is read. log_page maps a
 * record count and bar position onto the fifteen rows; the remaining functions check file lines,
 * build save text and settle save names.
 */
#include "debug/log_records.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <cstring>

namespace debug {

// The table is ordered by last column and the first entry whose last column is not below `column`
// wins: column 30 passes 29 (orange) and stops at 32, light_green. A column of 0 or below gets
// red.
LogColour log_column_colour(int column)
{
    struct Field {
        int last;
        LogColour colour;
    };
    using C = LogColour;
    static constexpr Field fields[] = {{7, C::red},
                                       {13, C::light_red},
                                       {29, C::orange},
                                       {32, C::light_green},
                                       {42, C::white},
                                       {45, C::light_blue},
                                       {48, C::light_magenta},
                                       {51, C::light_blue},
                                       {54, C::light_magenta},
                                       {57, C::light_blue},
                                       {60, C::light_magenta},
                                       {65, C::light_blue},
                                       {70, C::light_magenta},
                                       {75, C::light_blue},
                                       {78, C::light_green},
                                       {88, C::white},
                                       {91, C::light_blue},
                                       {94, C::light_magenta},
                                       {97, C::light_blue},
                                       {100, C::light_magenta},
                                       {103, C::light_blue},
                                       {105, C::light_magenta}};
    for (const Field& f : fields)
        if (column <= f.last) return f.colour;
    // Only columns past 105 reach this.
    return C::white;
}

namespace {

// A record wider than 105 (a count of eight digits or more) keeps its last 105
// bytes, so every column stays in place.
std::string_view fitted(std::string_view record)
{
    // A 108-byte record loses its first 3 bytes.
    if (record.size() > static_cast<std::size_t>(log_record_width))
        record.remove_prefix(record.size() - log_record_width);
    return record;
}

// n must be at most the next unused index, as next_slot's m_count is: a new word is pushed,
// zeroed, only when n is its first bit (n = 64 pushes word 1). Bits are only ever set, so this
// relies on clear() dropping every word.
void set_bit(std::vector<std::uint64_t>& bits, int n, bool on)
{
    const auto word = static_cast<std::size_t>(n / 64);
    if (word == bits.size()) bits.push_back(0);
    if (on) bits[word] |= std::uint64_t{1} << (n % 64);
}

// No bounds check: n must be below the record count.
bool bit(const std::vector<std::uint64_t>& bits, int n)
{
    return (bits[static_cast<std::size_t>(n / 64)] >> (n % 64)) & 1;
}

}   // namespace

char* LogRecords::next_slot(bool coloured, bool snapshot)
{
    if (full()) return nullptr;
    // m_count 4096 gives block 1, allocated now, with the slot at offset 0.
    const int block = m_count / block_records;
    if (block == static_cast<int>(m_blocks.size()))
        m_blocks.push_back(std::make_unique<char[]>(std::size_t{block_records} * log_record_width));
    char* at = m_blocks[static_cast<std::size_t>(block)].get()
               + std::size_t(m_count % block_records) * log_record_width;
    // Both bits are set before the increment, so bit index m_count is this record's index from 0.
    set_bit(m_colour_bits, m_count, coloured);
    set_bit(m_snapshot_bits, m_count, snapshot);
    ++m_count;
    return at;
}

const char* LogRecords::slot(int n) const
{
    // n counts from 1 and is not checked; it must lie in 1..count().
    const int i = n - 1;
    return m_blocks[static_cast<std::size_t>(i / block_records)].get()
           + std::size_t(i % block_records) * log_record_width;
}

bool LogRecords::add(std::string_view record, bool coloured)
{
    char* at = next_slot(coloured, false);
    if (at == nullptr) return false;
    record = fitted(record);
    // Blanks first, so a shorter record is padded out to the full 105 bytes.
    std::memset(at, ' ', log_record_width);
    std::memcpy(at, record.data(), record.size());
    return true;
}

bool LogRecords::add(const shell::TraceSnapshot& snapshot, bool coloured)
{
    char* at = next_slot(coloured, true);
    if (at == nullptr) return false;
    std::memcpy(at, &snapshot, sizeof snapshot);
    return true;
}

void LogRecords::clear()
{
    m_blocks.clear();
    m_colour_bits.clear();
    m_snapshot_bits.clear();
    m_count = 0;
}

std::string LogRecords::raw(int n) const
{
    const char* at = slot(n);
    // A text record comes back as all 105 stored bytes, padding included.
    if (!bit(m_snapshot_bits, n - 1))
        return std::string(at, static_cast<std::size_t>(log_record_width));
    // A slot lies a multiple of 105 bytes into its block, so the snapshot is copied into an
    // aligned local rather than read in place.
    shell::TraceSnapshot s;
    std::memcpy(&s, at, sizeof s);
    const std::string line = shell::trace_line(s);
    std::string out(fitted(line));
    out.resize(static_cast<std::size_t>(log_record_width), ' ');
    return out;
}

bool LogRecords::coloured(int n) const
{
    return bit(m_colour_bits, n - 1);
}

std::size_t LogRecords::memory_bytes() const
{
    // Every block counts in full, even the last, partly filled one.
    return m_blocks.size() * std::size_t{block_records} * log_record_width
           + (m_colour_bits.size() + m_snapshot_bits.size()) * sizeof(std::uint64_t);
}

LogPage log_page(int count, int position, bool keep_last)
{
    LogPage p;
    // Fifteen records or fewer: no bar, rows from record 1.
    if (count <= log_rows_shown) {
        p.rows = count;
        return p;
    }
    p.enabled = true;
    if (count <= 30000) {
        // The position is the first record shown: with 100 records the maximum is 86, whose last
        // row is record 100.
        p.maximum = count - 14;
        p.position = keep_last ? p.maximum : std::clamp(position, 1, p.maximum);
        p.first_record = p.position;
        p.rows = log_rows_shown;
    } else {
        // Pages of 15: 30001 records give maximum 2001, whose first record is 30001 and whose rows
        // come to min(15, 1) = 1.
        p.maximum = (count + log_rows_shown - 1) / log_rows_shown;
        p.position = keep_last ? p.maximum : std::clamp(position, 1, p.maximum);
        p.first_record = (p.position - 1) * log_rows_shown + 1;
        p.rows = std::min(log_rows_shown, count - p.first_record + 1);
    }
    return p;
}

LogLine append_log_file_line(LogRecords& records, std::string_view line, bool coloured)
{
    // A file line must be exactly 105 bytes; fullness is checked first, so add below cannot fail.
    if (line.size() != static_cast<std::size_t>(log_record_width)) return LogLine::corrupted;
    if (records.full()) return LogLine::too_large;
    records.add(line, coloured);
    return LogLine::added;
}

std::string log_file_text(const LogRecords& records)
{
    std::string text;
    // 105 bytes plus CR LF per record.
    text.reserve(static_cast<std::size_t>(records.count()) * (log_record_width + 2));
    for (int n = 1; n <= records.count(); ++n) {
        text += records.raw(n);
        text += "\r\n";
    }
    return text;
}

std::string log_save_name(std::string name)
{
    // "run.LOG" (7 bytes) keeps 3, its last four match ".log" and it becomes "run.log"; "ab" keeps
    // 0, does not match, and becomes "ab.log".
    const std::size_t keep = name.size() - std::min<std::size_t>(4, name.size());
    if (text::equals_ignore_case(std::string_view(name).substr(keep), ".log")) name.resize(keep);
    return name + ".log";
}

}   // namespace debug
