#pragma once

#include <string>
#include <string_view>

// The text rules every source editor window shares: the name Save As gives, the
// comment toggle and the indentation a new line takes.
namespace editor {

// Save As: a final `extension` (".asm", ".bas") in any case is dropped, then
// appended in lower case.
std::string save_as_name(std::string_view name, std::string_view extension = ".asm");

// Comment/Uncomment of whole selected lines: the marker (";", or "'" in BASIC)
// after each line's leading TABs, or taken away again when every non-empty line
// already has it. Lines split by the one rule, each keeping its own line end.
std::string toggle_comment(std::string_view selected, char marker = ';');

// The TABs a new line takes from the line before it.
std::string leading_tabs(std::string_view line);

}   // namespace editor
