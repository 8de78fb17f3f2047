/*
 * Pure string rules for the source editors: the Save As name, the comment toggle over whole lines,
 * and the TABs carried to a new line. None of them touches a window or a file.
 */
#include "editor/source_text_rules.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <vector>

namespace editor {

std::string save_as_name(std::string_view name, std::string_view extension)
{
    // The tail is lowered before it is compared, so "prog.ASM" becomes "prog.asm" and "prog"
    // becomes "prog.asm".
    if (name.size() >= extension.size()
        && text::to_lower(name.substr(name.size() - extension.size())) == extension)
        name.remove_suffix(extension.size());
    return std::string(name) + std::string(extension);
}

std::string toggle_comment(std::string_view selected, char marker)
{
    if (selected.empty()) return {};
    struct Line {
        std::string_view tabs, rest, end;
    };
    std::vector<Line> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text::line_end(selected, start);
        const std::size_t next = end + text::line_end_length(selected, end);
        const std::string_view l = selected.substr(start, end - start);
        // For a line of only TABs, find_first_not_of gives npos; min makes the whole line `tabs`
        // and leaves `rest` empty.
        const std::size_t t = std::min(l.find_first_not_of('\t'), l.size());
        lines.push_back({l.substr(0, t), l.substr(t), selected.substr(end, next - end)});
        // When no line end follows, its length is zero, next equals end, and the split stops after
        // this last line.
        if (next == end) break;
        start = next;
    }
    // Empty lines don't count, so a selection with only blank or TAB-only lines counts as
    // commented and comes back unchanged.
    bool commented = true;
    for (const Line& l : lines)
        if (!l.rest.empty() && l.rest[0] != marker) commented = false;
    std::string out;
    out.reserve(selected.size() + lines.size());
    for (const Line& l : lines) {
        out += l.tabs;
        if (!l.rest.empty()) {
            if (commented) out += l.rest.substr(1);
            else (out += marker) += l.rest;
        }
        out += l.end;
    }
    return out;
}

std::string leading_tabs(std::string_view line)
{
    return std::string(line.substr(0, std::min(line.find_first_not_of('\t'), line.size())));
}

}   // namespace editor
