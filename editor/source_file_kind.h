#pragma once

#include "editor/autosave_options.h"

namespace editor {

// The setting names of the marks options: bookmarks and breakpoints enabled, and
// whether Save writes them into the file.
struct MarksKeys {
    const char* bookmarks;
    const char* breakpoints;
    const char* save_marks;
};

// The help panel's switch and its colour mode under an editor's setting names.
struct HelpPanelKeys {
    const char* on;
    const char* colour_mode;
};

// What sets one editor's source windows apart from another's.
struct SourceFileKind {
    const char* caption_prefix;   // before the file name in the caption
    const char* extension;        // Save As makes the name end in it; autosave copies
    char comment_marker;          // Comment/Uncomment
    const char* file_filter;      // the file choosers'
    const char* open_title;
    const char* save_title;
    const char* modified_question;      // before unsaved edits are dropped
    const char* foreign_text_refusal;   // Find or Replace All given a text outside Latin-1
    const char* empty_text;             // Print of an empty pane
    // A file whose name ends in "UNTITLED" counts as none, as the assembler's always has.
    bool untitled_by_name;
    AutosaveKeys autosave;
    const char* focus_mousemove_key;
    const char* focus_mousemove_item;   // its checkable menu item
    MarksKeys marks;
    HelpPanelKeys help_panel;
};

}   // namespace editor
