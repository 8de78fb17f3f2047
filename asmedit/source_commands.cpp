#include "asmedit/source_commands.h"

#include "core/hex_text.h"
#include "platform/plain_text.h"

#include <vector>

namespace asmedit {
namespace {

bool ends_with(std::string_view name, std::string_view extension)
{
    return name.size() >= extension.size()
           && text::to_lower(name.substr(name.size() - extension.size())) == extension;
}

bool ends_with_asm(std::string_view name)
{
    return ends_with(name, ".asm");
}

}   // namespace

bool refused_source_extension(std::string_view path)
{
    if (path.size() < 4) return false;
    const std::string ext = text::to_lower(path.substr(path.size() - 4));
    return ext == ".hex" || ext == ".obj" || ext == ".lst";
}

std::string save_as_name(std::string_view name, std::string_view extension)
{
    if (ends_with(name, extension)) name.remove_suffix(extension.size());
    return std::string(name) + std::string(extension);
}

std::string listing_title(std::string_view name)
{
    if (ends_with_asm(name)) name.remove_suffix(4);
    return std::string(name) + ".lst";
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

std::string extension_answer(std::string_view answer)
{
    std::string e = text::to_lower(answer);
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    return e;
}

std::optional<int> fill_value_answer(std::string& answer)
{
    answer = text::to_upper(answer);
    if (answer.size() == 1) answer.insert(0, "0");
    const int v = core::hex2_value(answer);
    if (v < 0) return std::nullopt;
    return v;
}

std::optional<int> start_address_answer(std::string_view answer)
{
    std::string a(answer);
    if (a.size() < 4) a = std::string(4 - a.size(), '0') + a;
    a = text::to_upper(a);
    const int v = core::hex4_value(a);
    if (v < 0) return std::nullopt;
    return v;
}

}   // namespace asmedit
