#pragma once

#include "platform/plain_text.h"

#include <cstring>
#include <string>
#include <string_view>

// Text helpers for assembler source lines. The listing writer, the editor's
// mark lists and the source formatter use them too.
namespace assembler {

// Cuts the comment (a ";" outside '...' and "...") and trailing blanks; tabs
// become blanks. An apostrophe right after "af" (AF') opens no string.
std::string strip_comment(std::string_view line);

// Same length as the line, with the opening quote and the inside of every
// string blanked, so commas and semicolons found in it stand outside strings.
std::string blank_strings(std::string_view line);

// Tabs to blanks, runs of blanks to one, trimmed at both ends.
std::string collapse_blanks(std::string_view text);

using text::trim;

// Equality with a literal, cheap enough for the per-line directive tests.
template <std::size_t N>
bool same_text(std::string_view a, const char (&literal)[N])
{
    return a.size() == N - 1 && std::memcmp(a.data(), literal, N - 1) == 0;
}
using text::equals_ignore_case;
using text::to_upper;

// Position of the first comma outside strings, or npos.
std::size_t find_comma_outside_strings(std::string_view t);

// The lines of a source, one after the other: CR LF, a lone LF or a lone CR ends a
// line, and a last line without an end is a line too. Each byte is looked at a few
// times at most, whatever the line ends.
class SourceLines {
public:
    explicit SourceLines(std::string_view source)
        : m_at(source.data()), m_end(source.data() + source.size()), m_lf(m_at)
    {
    }
    // The next line without its end; false after the last.
    bool next(std::string_view& line)
    {
        if (m_at >= m_end) return false;
        if (m_lf <= m_at) {
            const void* lf = std::memchr(m_at, '\n', std::size_t(m_end - m_at));
            m_lf = lf ? static_cast<const char*>(lf) : m_end;
        }
        const void* cr = std::memchr(m_at, '\r', std::size_t(m_lf - m_at));
        const char* stop = cr ? static_cast<const char*>(cr) : m_lf;
        line = std::string_view(m_at, std::size_t(stop - m_at));
        m_at = stop == m_end ? m_end : stop + (cr && stop + 1 == m_lf && m_lf != m_end ? 2 : 1);
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
    const char* m_lf;   // the next LF at or after m_at, or m_end
};

// The lines SourceLines gives.
long count_source_lines(std::string_view source);

// The editor control appends this marks line when it saves bookmarks; as the last line
// of a source it is no line of the program.
inline constexpr std::string_view marks_line_tag = "'quillmarn_bookmarks_and_breakpoints_info:";

// The lines an assembly of the source has: all but a last marks line.
long assembled_line_count(std::string_view source);

}   // namespace assembler
