/*
 * Indexes the start of each line once at construction, so any row is later cut out of the kept
 * text as a view without copying.
 */
#include "platform/text_rows.h"

#include "platform/plain_text.h"

namespace platform {

TextRows::TextRows(std::string text) : m_text(std::move(text))
{
    m_starts.reserve(text::line_count(m_text));
    for (std::size_t at = 0; at < m_text.size();) {
        m_starts.push_back(static_cast<std::uint32_t>(at));
        text::next_line(m_text, at);
    }
}

std::string_view TextRows::line(int row) const
{
    // Row numbers are 1-based; anything outside the rows gives an empty view.
    if (row < 1 || row > row_count()) return {};
    const std::size_t start = m_starts[static_cast<std::size_t>(row - 1)];
    return std::string_view(m_text).substr(start, text::line_end(m_text, start) - start);
}

void TextRows::row(int row, std::string& out) const
{
    out.assign(line(row));
}

}   // namespace platform
