#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bookmarks and breakpoints of a source, kept in one last line of its file.
namespace platform {

// The last line of a saved source that carries its marks begins with this.
inline constexpr std::string_view marks_line_prefix = "'quillmarn_bookmarks_and_breakpoints_info:";

struct SourceMarks {
    std::vector<int> bookmarks;   // 1-based line numbers, ascending
    std::vector<int> breakpoints;
    bool operator==(const SourceMarks&) const = default;
};

// "" for no lines; otherwise the count, then each line: "2,3,17".
std::string mark_list(const std::vector<int>& lines);
// The lines of a mark list; fields that are no positive number are skipped.
std::vector<int> parse_mark_list(std::string_view list);

// The file of a text and its marks: the text, CR LF, the marks line (without a
// line end of its own), so that splitting gives back exactly the text.
std::string with_marks_line(std::string_view text, const SourceMarks& marks);

struct SplitSource {
    std::string_view text;
    std::optional<SourceMarks> marks;   // none when the last line is no marks line
};
// Takes a marks line (and the line end before it) off the end of a file: its last
// line, found by the one rule of lines, and a line end after it goes with it.
SplitSource split_marks_line(std::string_view file);

}   // namespace platform
