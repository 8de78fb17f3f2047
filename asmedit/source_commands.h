#pragma once

#include "editor/source_file_kind.h"
#include "asmedit/asmedit_command_ids.h"

#include <optional>
#include <string>
#include <string_view>

// The name and option rules of the assembler editor's own commands.
namespace asmedit {

// The assembler editor's source: its texts, file type and setting names.
inline constexpr editor::SourceFileKind assembler_source_kind{
    .caption_prefix = "Assembler - ",   // then the file name, "UNTITLED" for none
    .extension = ".asm",
    .comment_marker = ';',
    .file_filter = "Assembler ASM files (*.asm);;All files (*.*)",
    .open_title = "Open Assembler Source File",
    .save_title = "Save Assembler Source As",
    .modified_question = "Assembler source has been modified.\r\nDo you want to save it?",
    .foreign_text_refusal =
        "Only Latin-1 characters can be searched for or replaced in an assembler source.",
    .empty_text = "The source editor is empty.",
    .untitled_by_name = true,
    .autosave = {"Assembler Auto Save", "Assembler Auto Save Interval",
                 "Assembler Auto Save Copies"},
    .focus_mousemove_key = "Focus With MouseMove - Assembler",
    .focus_mousemove_item = cmd::menufocus,
    .marks = {"Assembler Enable Bookmarks", "Assembler Enable Breakpoints",
              "Assembler Save Bookmarks And Breakpoints"},
    .help_panel = {"Assembler Show Help Panel", "Assembler Show Help Panel Mode"},
};

// Open refuses these as sources: .hex, .obj and .lst in any letter case.
bool refused_source_extension(std::string_view path);
// The title of a printed listing: the name less a final ".asm", then ".lst".
std::string listing_title(std::string_view name);

// An answer to the extension prompt: lower case, one leading "." dropped.
std::string extension_answer(std::string_view answer);
// The fill value prompt's answer (upper-cased, one digit padded): 0-255, or none.
std::optional<int> fill_value_answer(std::string& answer);
// The starting address prompt's answer (padded to four digits): 0-65535, or none.
std::optional<int> start_address_answer(std::string_view answer);

}   // namespace asmedit
