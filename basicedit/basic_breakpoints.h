#pragma once

#include <span>
#include <string>
#include <vector>

namespace shell {
struct BasicMap;
}   // namespace shell

// The BASIC editor's source breakpoints as the addresses the step compares PC with.
namespace basicedit {

// The address of each breakpoint line, in the order of `lines`. A line that made
// no code of its own (a declaration, a comment, an empty line) stops where the next
// line in source order that made code begins, and a line with none after it stops
// nowhere: it has no address in the list. Nothing is armed outside a run, with an
// empty map, or with a map that was built for another program than the one loaded
// (`loaded_program`, "" after Clear Memory or a refused load).
std::vector<int> basic_break_addresses(std::span<const int> lines, const shell::BasicMap& map,
                                       const std::string& loaded_program, bool sim_running);

}   // namespace basicedit
