#pragma once

#include "editor/autosave_options.h"
#include "editor/help_panel_list.h"

#include <span>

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

// When the run items refuse, with a pop-up, instead of forwarding to the run: Start
// always refuses during a run; Stop and Resume may refuse without one ("Simulation
// already stopped...", "Simulation is not running..."), Step away from Step By Step
// ("Simulation is not in Step By Step mode...").
struct RunItemGuards {
    bool stop_needs_run;
    bool resume_needs_run;
    bool step_needs_step_rate;
};

// What sets one editor's source windows apart from another's.
struct SourceFileKind {
    const char* caption_prefix;   // before the file name in the caption
    const char* extension;        // Save As makes the name end in it; autosave copies
    char comment_marker;          // Comment/Uncomment
    const char* file_filter;      // the file choosers'
    const char* open_title;
    const char* save_title;
    const char* modified_question;       // before unsaved edits are dropped
    const char* foreign_text_refusal;    // Find or Replace All given a text outside Latin-1
    const char* foreign_paste_refusal;   // a paste or a drop of such a text
    const char* empty_text;              // Print of an empty pane
    // A file whose name ends in "UNTITLED" counts as none, as the assembler's always has.
    bool untitled_by_name;
    AutosaveKeys autosave;
    const char* focus_mousemove_key;
    const char* focus_mousemove_item;   // its checkable menu item
    MarksKeys marks;
    HelpPanelKeys help_panel;
    // "Info On Bookmarks And Breakpoints": its lines, each ended by CR LF.
    std::span<const char* const> marks_info;
    // How the help panel's navigation list quotes a marked line.
    LineQuote navigation_quote;
    RunItemGuards run_guards;
};

}   // namespace editor
