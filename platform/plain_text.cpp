#include "platform/plain_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace text {

std::string to_upper(std::string_view t)
{
    std::string s(t);
    for (char& c : s) c = ascii_upper(c);
    return s;
}

std::string to_lower(std::string_view t)
{
    std::string s(t);
    for (char& c : s) c = ascii_lower(c);
    return s;
}

bool equals_ignore_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

std::size_t find_ignore_case(std::string_view text, std::string_view part, std::size_t from)
{
    if (from > text.size() || part.size() > text.size() - from) return std::string_view::npos;
    for (std::size_t p = from; p + part.size() <= text.size(); ++p)
        if (equals_ignore_case(text.substr(p, part.size()), part)) return p;
    return std::string_view::npos;
}

std::string_view trim(std::string_view t)
{
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

std::size_t line_end_count(std::string_view t)
{
    // A CR LF is one end: its CR is not counted, its LF is.
    std::size_t ends = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
        ends += t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n'));
    return ends;
}

std::string crlf_line_ends(std::string_view t)
{
    std::string out;
    out.reserve(t.size() + t.size() / 16);
    for (std::size_t start = 0; start < t.size();) {
        const std::size_t end = line_end(t, start);
        out.append(t, start, end - start);
        if (end == t.size()) break;
        out += "\r\n";
        start = end + line_end_length(t, end);
    }
    return out;
}

std::size_t line_count(std::string_view t)
{
    const bool open_end = !t.empty() && t.back() != '\n' && t.back() != '\r';
    return line_end_count(t) + (open_end ? 1 : 0);
}

std::size_t seen_size(std::string_view t)
{
    std::size_t pairs = 0;
    for (std::size_t cr = t.find('\r'); cr != std::string_view::npos; cr = t.find('\r', cr + 1))
        pairs += cr + 1 < t.size() && t[cr + 1] == '\n';
    return t.size() - pairs;
}

std::vector<std::string> split_on(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t p = text.find(separator, start);
        if (p == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, p - start));
        start = p + separator.size();
    }
}

namespace {

// The power of ten of the first significant digit of a decimal text: 0 for
// "1.5", 2 for "123", -3 for "0.00123e0", 309 for "1" and 309 zeros.
long long leading_power(std::string_view t)
{
    long long power = 0;
    bool seen = false;
    bool point = false;
    std::size_t i = 0;
    for (; i < t.size() && (is_digit(t[i]) || t[i] == '.'); ++i) {
        if (t[i] == '.') point = true;
        else if (!seen && point) --power;   // a zero after the point, or the first digit there
        else if (seen && !point) ++power;
        if (is_digit(t[i]) && t[i] != '0') seen = true;
    }
    if (!seen) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        long long exponent = 0;
        for (; i < t.size() && is_digit(t[i]); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), 1'000'000'000LL);
        power += negative ? -exponent : exponent;
    }
    return power;
}

}   // namespace

double decimal_value(std::string_view t)
{
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    if (t.empty() || !(is_digit(t[0]) || t[0] == '.'))
        return 0;   // from_chars would take "inf" and "nan"
    double value = 0;
    const auto [end, error] =
        std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) value = leading_power(t) >= 0 ? HUGE_VAL : 0.0;
    else if (error != std::errc()) return 0;
    return negative ? -value : value;
}

namespace {

// Whether a line starts at `at` of `t`: at the text's start, or just after a line end
// (a CR with an LF after it is no line end of its own), the text's end included.
bool line_starts_at(std::string_view t, std::size_t at)
{
    return at == 0 || text::line_end_length(t, at - 1) == 1;
}

}   // namespace

LineSpan differing_lines(std::string_view was, std::string_view now)
{
    // In bytes, without a list of lines: the lines they share at the start end where
    // both have a line start at or before the first byte that differs ...
    const std::size_t shared = std::min(was.size(), now.size());
    const std::size_t differs = static_cast<std::size_t>(
        std::mismatch(was.begin(), was.begin() + shared, now.begin()).first - was.begin());
    std::size_t head = differs;
    while (head > 0 && !(line_starts_at(was, head) && line_starts_at(now, head))) --head;
    // ... and those at the end start where both have a line start at or after the last
    // byte that differs, after the lines at the start. The last line counts when it
    // is no shared line (an empty last line after a line end is one).
    std::size_t same_end = static_cast<std::size_t>(
        std::mismatch(was.rbegin(), was.rbegin() + (shared - head), now.rbegin()).first
        - was.rbegin());
    const std::size_t grown = now.size() - was.size();   // modulo: only added back to a size
    std::size_t tail = was.size() - same_end;
    while (tail < was.size() && !(line_starts_at(was, tail) && line_starts_at(now, tail + grown)))
        ++tail;
    const bool shared_end = line_starts_at(was, tail) && line_starts_at(now, tail + grown);
    const auto lines_in = [shared_end](std::string_view t, std::size_t from, std::size_t to) {
        return static_cast<int>(text::line_end_count(t.substr(from, to - from)))
               + (shared_end ? 0 : 1);
    };
    LineSpan s{static_cast<int>(text::line_end_count(was.substr(0, head))),
               lines_in(was, head, tail),
               lines_in(now, head, tail + grown),
               head,
               tail,
               head,
               tail + grown};
    // Of those lines, only the bytes that differ are replaced.
    const std::size_t inside = std::min(s.was_to - s.was_from, s.now_to - s.now_from);
    same_end = static_cast<std::size_t>(
        std::mismatch(was.begin() + static_cast<std::ptrdiff_t>(s.was_from),
                      was.begin() + static_cast<std::ptrdiff_t>(s.was_from + inside),
                      now.begin() + static_cast<std::ptrdiff_t>(s.now_from))
            .first
        - was.begin() - static_cast<std::ptrdiff_t>(s.was_from));
    s.was_from += same_end;
    s.now_from += same_end;
    const std::size_t left = std::min(s.was_to - s.was_from, s.now_to - s.now_from);
    const auto was_back =
        std::make_reverse_iterator(was.begin() + static_cast<std::ptrdiff_t>(s.was_to));
    same_end = static_cast<std::size_t>(
        std::mismatch(
            was_back, was_back + static_cast<std::ptrdiff_t>(left),
            std::make_reverse_iterator(now.begin() + static_cast<std::ptrdiff_t>(s.now_to)))
            .first
        - was_back);
    s.was_to -= same_end;
    s.now_to -= same_end;
    return s;
}

}   // namespace text
