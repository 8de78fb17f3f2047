#pragma once

#include "editor/source_file_kind.h"
#include "basicedit/basicedit_command_ids.h"

#include <string>
#include <string_view>

// The text rules of both BASIC editor windows: what sets their sources apart and
// the start a new line takes from the line before it.
namespace basicedit {

// "Info On Bookmarks And Breakpoints" of the BASIC compiler window.
inline constexpr const char* basic_marks_info[] = {
    "When the bookmarks and/or breakpoints are enabled, the special marks column in the "
    "editor will be displayed.",
    "Left click on the marks column will toggle bookmark for the corresponding line. Right "
    "mouse click on the marks column will toggle breakpoint for the corresponding line.",
    "Left mouse click on the line numbers column will select the whole corresponding line of "
    "code in the editor, and this feature can be used as editing aid to easily copy/cut lines "
    "from one place to another. Right click moves cursor position to the beginning of the line.",
    "",
    "When bookmarks (and/or breakpoints) are enabled, the special 'Navigate to bookmarks and "
    "breakpoints' button will be displayed in the editor bottom right corner.",
    "Left click on the B-button will display the list of bookmarks in the Help Panel, for easy "
    "navigation through the code with a single click. Right mouse click on the B-button will "
    "display the list of breakpoints.",
    "Along with the line number, first 30 characters of the basic code line will be quoted in "
    "the Help Panel.",
    "",
    "The breakpoints feature requires the code to be compiled, assembled and loaded into the "
    "simulator.",
    "Breakpoints can be added or removed even after the basic code compilation.",
    "If the basic code has been modified, it needs to be compiled again for the proper "
    "operation of the breakpoints.",
    "When the basic code line marked with a breakpoint has been reached during the code "
    "simulation, the simulation rate will be switched to Step By Step.",
};

// A marked line as the compiler reads it: without NULs and leading TABs.
std::string compiler_line(std::string_view line);

// Both windows' sources: their texts, file type and setting names.
inline constexpr editor::SourceFileKind basic_source_kind{
    .caption_prefix = "BASIC Compiler - ",
    .extension = ".bas",
    .comment_marker = '\'',
    .file_filter = "Basic BAS files (*.bas);;All files (*.*)",
    .open_title = "Open BASIC Source File",
    .save_title = "Save BASIC Source As",
    .modified_question = "Basic source has been modified.\r\nDo you want to save it?",
    .foreign_text_refusal =
        "Only Latin-1 characters can be searched for or replaced in a BASIC source.",
    .foreign_paste_refusal =
        "Only Latin-1 characters can be pasted or dropped into a BASIC "
        "source: the text was not put in.",
    .empty_text = "The editor is empty.",
    .untitled_by_name = false,
    .autosave = {"Basic Compiler Auto Save", "Basic Compiler Auto Save Interval",
                 "Basic Compiler Auto Save Copies"},
    .focus_mousemove_key = "Focus With MouseMove - Compiler",
    .focus_mousemove_item = cmd::menufocusmousemove,
    .marks = {"Compiler Enable Bookmarks", "Compiler Enable Breakpoints",
              "Compiler Save Bookmarks And Breakpoints"},
    .help_panel = {"Show Help Panel", "Show Help Panel Mode"},
    .marks_info = basic_marks_info,
    .navigation_quote = compiler_line,
    .run_guards = {.stop_needs_run = true, .resume_needs_run = true, .step_needs_step_rate = false},
};

// What Enter puts at the start of the new line: "ASM:" after a line that begins
// with it (in that case), else the TABs the line before begins with.
std::string new_line_text(std::string_view previous_line);

}   // namespace basicedit
