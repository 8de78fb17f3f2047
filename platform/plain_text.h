#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the assembler, the compiler and the shell. Case
// changes touch the ASCII letters only, whatever the process locale, so that
// a byte of a Latin-1 source never changes and "I" always meets "i".
namespace text {

constexpr char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
// 0 to 15 for a hexadecimal digit in either case, -1 for any other character.
constexpr int hex_digit_value(char c)
{
    return is_digit(c)                                      ? c - '0'
           : ascii_upper(c) >= 'A' && ascii_upper(c) <= 'F' ? ascii_upper(c) - 'A' + 10
                                                            : -1;
}

std::string to_upper(std::string_view t);
std::string to_lower(std::string_view t);
bool equals_ignore_case(std::string_view a, std::string_view b);
// Position of the first case-insensitive occurrence at or after from, npos when none.
std::size_t find_ignore_case(std::string_view text, std::string_view part, std::size_t from = 0);

// Without the blanks (spaces only) at either end.
std::string_view trim(std::string_view t);

// The parts between the separators: "a,,b" on "," gives "a", "", "b"; an empty
// text gives one empty part.
std::vector<std::string> split_on(std::string_view text, std::string_view separator);

// Lines, one rule for every reader that splits or counts them: CR LF, a lone LF or a
// lone CR ends a line, and text after the last line end is one more line (an empty
// text has none). The UTF-16 forms serve texts held as QString.
namespace detail {

template <class C>
constexpr std::size_t line_end_length(std::basic_string_view<C> t, std::size_t at)
{
    if (at >= t.size() || (t[at] != C('\r') && t[at] != C('\n'))) return 0;
    return t[at] == C('\r') && at + 1 < t.size() && t[at + 1] == C('\n') ? 2 : 1;
}

template <class C>
constexpr std::size_t line_end(std::basic_string_view<C> t, std::size_t from)
{
    while (from < t.size() && t[from] != C('\r') && t[from] != C('\n')) ++from;
    return std::min(from, t.size());
}

template <class C>
constexpr std::basic_string_view<C> next_line(std::basic_string_view<C> t, std::size_t& start)
{
    const std::size_t end = line_end(t, start);
    const std::basic_string_view<C> line = t.substr(start, end - start);
    start = end + line_end_length(t, end);
    return line;
}

}   // namespace detail

// The length of the line end at `at`: 2 for CR LF, 1 for a lone LF or CR, 0 for none.
constexpr std::size_t line_end_length(std::string_view t, std::size_t at)
{
    return detail::line_end_length(t, at);
}
// Where the line holding `from` ends: its first CR or LF from there, or the text's end.
constexpr std::size_t line_end(std::string_view t, std::size_t from)
{
    return detail::line_end(t, from);
}
// line_end for a walk over a long text, by memchr: each byte is read about twice.
class LineEnds {
public:
    explicit LineEnds(std::string_view t) : m_t(t), m_lf(t.find('\n')) {}
    // Where the line holding `from` ends; `from` never goes back from one call to the next.
    std::size_t line_end(std::size_t from)
    {
        if (m_lf < from) m_lf = m_t.find('\n', from);
        const std::size_t stop = std::min(m_lf, m_t.size());
        if (from >= stop) return stop;
        const void* cr = std::memchr(m_t.data() + from, '\r', stop - from);
        return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - m_t.data()) : stop;
    }

private:
    std::string_view m_t;
    std::size_t m_lf;   // the first LF at or after the last `from`, npos for none
};
// The line from `start` (at most the text's size), without its end; `start` moves past
// that end.
constexpr std::string_view next_line(std::string_view t, std::size_t& start)
{
    return detail::next_line(t, start);
}
constexpr std::u16string_view next_line(std::u16string_view t, std::size_t& start)
{
    return detail::next_line(t, start);
}
// Calls f with each line in turn, without its end.
template <class F>
void for_each_line(std::string_view t, F&& f)
{
    for (std::size_t start = 0; start < t.size();) f(next_line(t, start));
}
// The text's last line, without its end: the text after its last line end, or, when
// the text ends with a line end, the line that end closes (empty for no lines).
constexpr std::string_view last_line(std::string_view t)
{
    std::string_view head = t;
    if (head.ends_with("\r\n")) head.remove_suffix(2);
    else if (head.ends_with('\n') || head.ends_with('\r')) head.remove_suffix(1);
    const std::size_t end = head.find_last_of("\r\n");
    return end == std::string_view::npos ? head : head.substr(end + 1);
}
// The text with every line end made CR LF; a last line without one keeps none.
std::string crlf_line_ends(std::string_view t);
// How many line ends the text holds.
std::size_t line_end_count(std::string_view t);
// How many lines the text has: its line ends, and one more for text after the last.
std::size_t line_count(std::string_view t);
// The size of a text as its user sees it: every line end one byte, a CR LF too, so that
// a text has one size whichever line ends a file gives it (an editor makes them CR LF).
std::size_t seen_size(std::string_view t);

// Where two texts of whole lines differ: the lines they share at the start and at
// the end left out, and of the lines between, the bytes they share at either end.
// Lines count from 0 in both; a text has one line more than line ends.
struct LineSpan {
    int first = 0;                          // the first line that differs
    int was_lines = 0, now_lines = 0;       // the lines that differ, in each text
    std::size_t was_from = 0, was_to = 0;   // the bytes that differ in the old text
    std::size_t now_from = 0, now_to = 0;   // and in the new
};
LineSpan differing_lines(std::string_view was, std::string_view now);

// The value of a decimal text of the form [sign] digits [. digits] [e|E [sign]
// digits], read locale-free ("." is the point whatever the process locale). A
// value beyond the range of double gives an infinity of its sign, one too
// small for it a zero: which of the two is decided by the value, not by the
// sign of the exponent. A text not of that form gives 0.
double decimal_value(std::string_view t);

}   // namespace text
