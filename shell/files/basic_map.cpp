/*
 * Reads the BASIC statement map out of a compiler listing: it walks the listing's lines looking
 * for numbered statement markers in sequence, and collects ascending address and line pairs.
 * entry_at then finds a PC by binary search over those addresses.
 */
#include "shell/files/basic_map.h"

#include "core/hex_text.h"
#include "platform/file_names.h"
#include "platform/plain_text.h"
#include "shell/files/file_access.h"
#include "shell/files/file_procedures.h"

#include <algorithm>

namespace shell {
namespace {

void add_entry(BasicMap& map, int address, int line)
{
    if (map.basic_map_addrs.empty() || address > map.basic_map_addrs.back()) {
        map.basic_map_addrs.push_back(address);
        map.basic_map_lines.push_back(line);
    } else {
        // Lines without code share the address of the statement after them; the last one keeps it.
        map.basic_map_addrs.back() = address;
        map.basic_map_lines.back() = line;
    }
}

}   // namespace

int BasicMap::entry_at(int pc) const
{
    // The addresses ascend: the step looks up every PC here.
    const auto it = std::lower_bound(basic_map_addrs.begin(), basic_map_addrs.end(), pc);
    return it == basic_map_addrs.end() || *it != pc
               ? -1
               : static_cast<int>(it - basic_map_addrs.begin());
}

BasicMap build_basic_map(const std::string& program_file, const std::string& open_bas_path,
                         const platform::WrittenAt* listing_written)
{
    BasicMap map;
    map.program_file = program_file;
    // A name shorter than four characters cannot end in ".obj" or ".hex".
    if (program_file.size() < 4) return map;
    const std::string ext = program_file.substr(program_file.size() - 4);
    // The comparison is case-sensitive, so ".OBJ" gives an empty map.
    if (ext != ".obj" && ext != ".hex") return map;
    const std::string base = program_file.substr(0, program_file.size() - 4);
    if (find_file(base + ".bas").empty() || find_file(base + ".asm").empty()
        || find_file(base + ".lst").empty())
        return map;
    const std::string listing_path = base + ".lst";
    const Result<std::string> listing =
        listing_written ? read_written_bytes(*listing_written, platform::name_of(listing_path),
                                             listing_path, listing_bound)
                        : read_file_bytes(listing_path, listing_bound);
    if (!listing) {
        map.refusal = listing.message;
        return map;
    }

    int expected = 1;
    const std::string_view text = *listing.value;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = text::next_line(text, at);
        // Text from column 24 on is the listing's comment field, and the address is read from
        // columns 7 to 10 as four hex digits.
        const std::string_view rest = line.size() > 24 ? line.substr(24) : std::string_view();
        if (!rest.starts_with("; ")) continue;
        if (rest == "; Library code" || rest == "; End of user code") break;
        // Markers must come in order. "; 1:" does not match "; 10:" because of the colon, and if a
        // number never appears, no later marker matches either.
        const std::string marker = "; " + std::to_string(expected) + ":";
        if (!rest.starts_with(marker)) continue;
        // A marker without a valid address gives no entry but keeps the sequence.
        const int address = core::hex4_value(line.substr(7, 4));
        if (address >= 0) add_entry(map, address, expected);
        ++expected;
    }
    // The map is valid only when it has entries and the open BASIC file is this base's .bas,
    // compared without regard to letter case.
    if (map.basic_map_count() > 0 && lower_case(open_bas_path) == lower_case(base + ".bas"))
        map.basic_map_valid = true;
    return map;
}

}   // namespace shell
