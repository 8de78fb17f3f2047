#pragma once

#include "editor/source_file_kind.h"
#include "basicedit/basicedit_command_ids.h"

#include <string>
#include <string_view>

// The text rules of both BASIC editor windows: what sets their sources apart and
// the start a new line takes from the line before it.
namespace basicedit {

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
    .empty_text = "The editor is empty.",
    .untitled_by_name = false,
    .autosave = {"Basic Compiler Auto Save", "Basic Compiler Auto Save Interval",
                 "Basic Compiler Auto Save Copies"},
    .focus_mousemove_key = "Focus With MouseMove - Compiler",
    .focus_mousemove_item = cmd::menufocusmousemove,
    .marks = {"Compiler Enable Bookmarks", "Compiler Enable Breakpoints",
              "Compiler Save Bookmarks And Breakpoints"},
    .help_panel = {"Show Help Panel", "Show Help Panel Mode"},
};

// What Enter puts at the start of the new line: "ASM:" after a line that begins
// with it (in that case), else the TABs the line before begins with.
std::string new_line_text(std::string_view previous_line);

}   // namespace basicedit
