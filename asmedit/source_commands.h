#pragma once

#include "editor/source_file_kind.h"
#include "asmedit/asmedit_command_ids.h"

#include <optional>
#include <string>
#include <string_view>

// The name and option rules of the assembler editor's own commands.
namespace asmedit {

// "Info On Bookmarks And Breakpoints" of the assembler editor.
inline constexpr const char* assembler_marks_info[] = {
    "When the bookmarks and/or breakpoints are enabled, the special marks column in the editor "
    "will be displayed (it is also used for the Assembler Code Tracking feature).",
    "Left click on the marks column will toggle bookmark for the corresponding line. Right mouse "
    "click on the marks column will toggle breakpoint for the corresponding line.",
    "Left mouse click on the line numbers column will select the whole corresponding line of "
    "code in the editor, and this feature can be used as editing aid to easily copy/cut lines "
    "from one place to another. Right click moves cursor position to the beginning of the line.",
    "",
    "When bookmarks (and/or breakpoints) are enabled, the special 'Navigate to bookmarks and "
    "breakpoints' button will be displayed in the editor bottom right corner.",
    "Left click on the B-button will display the list of bookmarks in the Help Panel, for easy "
    "navigation through the code with a single click. Right mouse click on the B-button will "
    "display the list of breakpoints.",
    "Along with the line number, first 30 characters of the assembler code line will be quoted "
    "in the Help Panel.",
    "",
    "The breakpoints feature requires the code to be assembled and loaded into the simulator.",
    "Also, Assembler Code Tracking option must be turned on.",
    "Breakpoints can be added or removed even after the code assembly.",
    "If the assembler code has been modified, it needs to be assembled again for the proper "
    "operation of the breakpoints.",
    "When the assembler code line marked with a breakpoint has been reached during the code "
    "simulation, the simulation rate will be switched to Step By Step.",
};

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
    .foreign_paste_refusal =
        "Only Latin-1 characters can be pasted or dropped into an "
        "assembler source: the text was not put in.",
    .empty_text = "The source editor is empty.",
    .untitled_by_name = true,
    .autosave = {"Assembler Auto Save", "Assembler Auto Save Interval",
                 "Assembler Auto Save Copies"},
    .focus_mousemove_key = "Focus With MouseMove - Assembler",
    .focus_mousemove_item = cmd::menufocus,
    .marks = {"Assembler Enable Bookmarks", "Assembler Enable Breakpoints",
              "Assembler Save Bookmarks And Breakpoints"},
    .help_panel = {"Assembler Show Help Panel", "Assembler Show Help Panel Mode"},
    .marks_info = assembler_marks_info,
    .navigation_quote = editor::collapsed_line,
    .run_guards = {.stop_needs_run = false,
                   .resume_needs_run = false,
                   .step_needs_step_rate = true},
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
