#include "editor/source_text_rules.h"

#include "platform/plain_text.h"

#include <vector>

namespace editor {

std::string save_as_name(std::string_view name, std::string_view extension)
{
    if (name.size() >= extension.size()
        && text::to_lower(name.substr(name.size() - extension.size())) == extension)
        name.remove_suffix(extension.size());
    return std::string(name) + std::string(extension);
}

std::string toggle_comment(std::string_view selected, char marker)
{
    if (selected.empty()) return {};
    struct Line {
        std::string tabs, rest;
    };
    std::vector<Line> lines;
    for (std::size_t p = 0;;) {
        const std::size_t e = selected.find("\r\n", p);
        std::string_view l = selected.substr(p, e == std::string_view::npos ? e : e - p);
        const std::size_t t = std::min(l.find_first_not_of('\t'), l.size());
        lines.push_back({std::string(l.substr(0, t)), std::string(l.substr(t))});
        if (e == std::string_view::npos) break;
        p = e + 2;
    }
    bool commented = true;
    for (const Line& l : lines)
        if (!l.rest.empty() && l.rest[0] != marker) commented = false;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i > 0) out += "\r\n";
        out += l.tabs;
        if (l.rest.empty()) continue;
        out += commented ? l.rest.substr(1) : marker + l.rest;
    }
    return out;
}

std::string leading_tabs(std::string_view line)
{
    return std::string(line.substr(0, std::min(line.find_first_not_of('\t'), line.size())));
}

}   // namespace editor
