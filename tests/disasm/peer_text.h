#pragma once

#include <regex>
#include <string>

// Text rewriting shared by the checks against peer disassemblers.
namespace disasm_test {

// Replaces every match of re by what make(match) gives.
template <typename F>
std::string replace_all(const std::string& s, const std::regex& re, F make)
{
    std::string out;
    auto last = s.cbegin();
    for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        out += make(*it);
        last = (*it)[0].second;
    }
    out.append(last, s.cend());
    return out;
}

// Lower-case hex numbers with the suffix "h" ("0c000h", "012h") as decimal numbers.
inline std::string decimal_numbers(const std::string& s)
{
    static const std::regex re(R"((^|[^0-9a-z])([0-9][0-9a-f]*)h)");
    return replace_all(s, re, [](const std::smatch& m) {
        return m[1].str() + std::to_string(std::stoi(m[2], nullptr, 16));
    });
}

}   // namespace disasm_test
