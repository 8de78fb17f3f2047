/*
 * Stores a source's bookmarks and breakpoints as one last line of its file and takes them back
 * off. with_marks_line appends CR LF, the prefix and the two mark lists joined by '|'.
 * split_marks_line checks the last line for the prefix, parses both lists and cuts the file before
 * the line end that precedes that line, so splitting returns exactly the text that was joined.
 */
#include "platform/source_marks.h"

#include "platform/plain_text.h"

#include <charconv>

namespace platform {

std::string mark_list(const std::vector<int>& lines)
{
    if (lines.empty()) return {};
    std::string out = std::to_string(lines.size());
    for (int line : lines) {
        out += ',';
        out += std::to_string(line);
    }
    return out;
}

std::vector<int> parse_mark_list(std::string_view list)
{
    std::vector<int> lines;
    bool first = true;   // field 0 is the count, not a line
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view field = list.substr(0, comma);
        int v = 0;
        const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
        // The leading count is never compared with the fields read: "9,4,x,-2,7" gives [4, 7].
        if (!first && r.ec == std::errc() && r.ptr == field.data() + field.size() && v > 0)
            lines.push_back(v);
        first = false;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return lines;
}

std::string with_marks_line(std::string_view text, const SourceMarks& marks)
{
    std::string out;
    out.reserve(text.size() + 64);
    out.append(text);
    out += "\r\n";
    out.append(marks_line_prefix);
    out += mark_list(marks.bookmarks);
    out += '|';
    out += mark_list(marks.breakpoints);
    return out;
}

SplitSource split_marks_line(std::string_view file)
{
    // The last line by the rule every reader splits by, as the assembler finds it too.
    const std::string_view last = text::last_line(file);
    if (!last.starts_with(marks_line_prefix)) return {file, {}};
    const auto start = static_cast<std::size_t>(last.data() - file.data());
    const std::string_view body = last.substr(marks_line_prefix.size());
    const std::size_t bar = body.find('|');
    SourceMarks marks;
    marks.bookmarks = parse_mark_list(body.substr(0, bar));
    // With no bar, the breakpoints stay empty.
    if (bar != std::string_view::npos) marks.breakpoints = parse_mark_list(body.substr(bar + 1));
    std::size_t end = start;
    // For "A", CR LF and a marks line, start is 3 and end steps back to 1, leaving "A".
    if (end > 0 && file[end - 1] == '\n') --end;
    if (end > 0 && file[end - 1] == '\r') --end;
    return {file.substr(0, end), std::move(marks)};
}

}   // namespace platform
