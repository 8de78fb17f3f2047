/*
 * Turns BASIC editor breakpoint lines into code addresses through the line-to-address map, but
 * only during a run and only when the map belongs to the loaded program.
 */
#include "basicedit/basic_breakpoints.h"

#include "shell/files/basic_map.h"

#include <algorithm>

namespace basicedit {

std::vector<int> basic_break_addresses(std::span<const int> lines, const shell::BasicMap& map,
                                       const std::string& loaded_program, bool sim_running)
{
    std::vector<int> addresses;
    if (!sim_running || map.basic_map_count() == 0 || loaded_program.empty()
        || map.program_file != loaded_program)
        return addresses;
    // The shorter of the two arrays bounds the scan, so a map whose arrays differ in length is
    // never indexed past either.
    const std::size_t count = std::min(map.basic_map_addrs.size(), map.basic_map_lines.size());
    for (const int line : lines) {
        // The first line at or after the breakpoint's that begins a statement.
        int best = -1;
        for (std::size_t i = 0; i < count; ++i) {
            const int l = map.basic_map_lines[i];
            if (l >= line && (best < 0 || l < map.basic_map_lines[static_cast<std::size_t>(best)]))
                best = static_cast<int>(i);
        }
        if (best >= 0) addresses.push_back(map.basic_map_addrs[static_cast<std::size_t>(best)]);
    }
    return addresses;
}

}   // namespace basicedit
