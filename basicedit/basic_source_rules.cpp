/*
 * Text helpers for a new line's start and for a line as the compiler reads it.
 */
#include "basicedit/basic_source_rules.h"

#include <algorithm>

#include "editor/source_text_rules.h"

namespace basicedit {

std::string new_line_text(std::string_view previous_line)
{
    if (previous_line.starts_with("ASM:")) return "ASM:";
    return editor::leading_tabs(previous_line);
}

std::string compiler_line(std::string_view line)
{
    std::string out(line);
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    // An all-TAB line gives npos, which min clamps, so the whole line is erased.
    out.erase(0, std::min(out.find_first_not_of('\t'), out.size()));
    return out;
}

}   // namespace basicedit
