#include "basicedit/basic_source_rules.h"

#include "asmedit/source_commands.h"

namespace basicedit {

std::string new_line_text(std::string_view previous_line)
{
    if (previous_line.starts_with("ASM:")) return "ASM:";
    return asmedit::leading_tabs(previous_line);
}

}   // namespace basicedit
