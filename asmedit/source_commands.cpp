/*
 * Applies the assembler editor's name and prompt rules: the extensions Open refuses, the printed
 * listing's title, and the cleaning of the extension, fill value and start address answers. The
 * hex parsing is left to core::hex2_value and hex4_value, and a negative result from either means
 * no value.
 */
#include "asmedit/source_commands.h"

#include "core/hex_text.h"
#include "platform/plain_text.h"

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

std::string listing_title(std::string_view name)
{
    // "Prog.ASM" loses its last four characters and gives "Prog.lst", while "prog.txt" gives
    // "prog.txt.lst".
    if (ends_with_asm(name)) name.remove_suffix(4);
    return std::string(name) + ".lst";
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
    // "a" becomes "0A". The caller sees this padded, upper-cased text because answer is taken by
    // reference.
    if (answer.size() == 1) answer.insert(answer.begin(), '0');
    const int v = core::hex2_value(answer);
    if (v < 0) return std::nullopt;
    return v;
}

std::optional<int> start_address_answer(std::string_view answer)
{
    std::string a(answer);
    // "1F" becomes "001F". An answer of four or more characters is passed on unpadded.
    if (a.size() < 4) a = std::string(4 - a.size(), '0') + a;
    a = text::to_upper(a);
    const int v = core::hex4_value(a);
    if (v < 0) return std::nullopt;
    return v;
}

}   // namespace asmedit
