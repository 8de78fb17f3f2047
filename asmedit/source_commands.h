#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text and name rules behind the assembler editor's file and edit commands.
namespace asmedit {

// The window caption: this and the source's file name ("UNTITLED" for none).
inline constexpr std::string_view caption_prefix = "Assembler - ";

// Open refuses these as sources: .hex, .obj and .lst in any letter case.
bool refused_source_extension(std::string_view path);
// Save As: a final extension (".asm", or the BASIC editors' ".bas") in any case
// is dropped, then appended in lower case.
std::string save_as_name(std::string_view name, std::string_view extension = ".asm");
// The title of a printed listing: the name less a final ".asm", then ".lst".
std::string listing_title(std::string_view name);

// Comment/Uncomment of whole selected lines: the marker (";", or "'" in BASIC)
// after each line's leading TABs, or taken away again when every non-empty line
// already has it.
std::string toggle_comment(std::string_view selected, char marker = ';');

// The TABs a new line takes from the line before it.
std::string leading_tabs(std::string_view line);

// An answer to the extension prompt: lower case, one leading "." dropped.
std::string extension_answer(std::string_view answer);
// The fill value prompt's answer (upper-cased, one digit padded): 0-255, or none.
std::optional<int> fill_value_answer(std::string& answer);
// The starting address prompt's answer (padded to four digits): 0-65535, or none.
std::optional<int> start_address_answer(std::string_view answer);

}   // namespace asmedit
