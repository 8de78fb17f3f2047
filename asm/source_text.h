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

// The lines of a source, one after the other, split by the one rule of text lines.
class SourceLines {
public:
    explicit SourceLines(std::string_view source) : m_text(source) {}
    // The next line without its end; false after the last.
    bool next(std::string_view& line)
    {
        if (m_at >= m_text.size()) return false;
        line = text::next_line(m_text, m_at);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// The editor control appends this marks line when it saves bookmarks; as the last line
// of a source it is no line of the program.
inline constexpr std::string_view marks_line_tag = "'quillmarn_bookmarks_and_breakpoints_info:";

// The text an assembly reads from a source file: all of it but a last line holding the
// marks tag and the one line end before that line, which the editor puts there (a text
// ending in a line end gains no empty line), as the editor reads the file back.
std::string_view assembled_text(std::string_view file);

}   // namespace assembler
