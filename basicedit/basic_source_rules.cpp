#include "basicedit/basic_source_rules.h"

#include "editor/source_text_rules.h"

namespace basicedit {

std::string new_line_text(std::string_view previous_line)
{
    if (previous_line.starts_with("ASM:")) return "ASM:";
    return editor::leading_tabs(previous_line);
}

}   // namespace basicedit
