#include "debug/log_records.h"

#include <algorithm>
#include <cstring>

namespace debug {

LogColour log_column_colour(int column)
{
    struct Field { int last; LogColour colour; };
    using C = LogColour;
    static constexpr Field fields[] = {
        {7, C::red},          {13, C::light_red},      {29, C::orange},
        {32, C::light_green}, {42, C::white},          {45, C::light_blue},
        {48, C::light_magenta}, {51, C::light_blue},   {54, C::light_magenta},
        {57, C::light_blue},  {60, C::light_magenta},  {65, C::light_blue},
        {70, C::light_magenta}, {75, C::light_blue},   {78, C::light_green},
        {88, C::white},       {91, C::light_blue},     {94, C::light_magenta},
        {97, C::light_blue},  {100, C::light_magenta}, {103, C::light_blue},
        {105, C::light_magenta}};
    for (const Field& f : fields)
        if (column <= f.last) return f.colour;
    return C::white;
}

bool LogRecords::add(std::string_view record, bool coloured)
{
    if (full()) return false;
    if (record.size() > static_cast<std::size_t>(log_record_width))
        record.remove_prefix(record.size() - log_record_width);
    const int block = m_count / block_records;
    if (block == static_cast<int>(m_blocks.size()))
        m_blocks.push_back(std::make_unique<char[]>(std::size_t{block_records} * log_record_width));
    char* at = m_blocks[static_cast<std::size_t>(block)].get()
               + std::size_t(m_count % block_records) * log_record_width;
    std::memset(at, ' ', log_record_width);
    std::memcpy(at, record.data(), record.size());
    const auto word = static_cast<std::size_t>(m_count / 64);
    if (word == m_colour_bits.size()) m_colour_bits.push_back(0);
    if (coloured) m_colour_bits[word] |= std::uint64_t{1} << (m_count % 64);
    ++m_count;
    return true;
}

void LogRecords::clear()
{
    m_blocks.clear();
    m_colour_bits.clear();
    m_count = 0;
}

std::string_view LogRecords::raw(int n) const
{
    const int i = n - 1;
    return {m_blocks[static_cast<std::size_t>(i / block_records)].get()
                + std::size_t(i % block_records) * log_record_width,
            static_cast<std::size_t>(log_record_width)};
}

bool LogRecords::coloured(int n) const
{
    const int i = n - 1;
    return (m_colour_bits[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1;
}

std::size_t LogRecords::memory_bytes() const
{
    return m_blocks.size() * std::size_t{block_records} * log_record_width
           + m_colour_bits.size() * sizeof(std::uint64_t);
}

LogPage log_page(int count, int position, bool keep_last)
{
    LogPage p;
    if (count <= log_rows_shown) {
        p.rows = count;
        return p;
    }
    p.enabled = true;
    if (count <= 30000) {
        p.maximum = count - 14;
        p.position = keep_last ? p.maximum : std::clamp(position, 1, p.maximum);
        p.first_record = p.position;
        p.rows = log_rows_shown;
    } else {
        p.maximum = (count + log_rows_shown - 1) / log_rows_shown;
        p.position = keep_last ? p.maximum : std::clamp(position, 1, p.maximum);
        p.first_record = (p.position - 1) * log_rows_shown + 1;
        p.rows = std::min(log_rows_shown, count - p.first_record + 1);
    }
    return p;
}

LogLine append_log_file_line(LogRecords& records, std::string_view line)
{
    if (line.size() != static_cast<std::size_t>(log_record_width)) return LogLine::corrupted;
    if (records.full()) return LogLine::too_large;
    records.add(line, true);
    return LogLine::added;
}

std::string log_file_text(const LogRecords& records)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(records.count()) * (log_record_width + 2));
    for (int n = 1; n <= records.count(); ++n) {
        text += records.raw(n);
        text += "\r\n";
    }
    return text;
}

std::string log_save_name(std::string name)
{
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tail == ".log") name.resize(name.size() - 4);
    }
    return name + ".log";
}

}  // namespace debug
