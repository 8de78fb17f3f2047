#pragma once

#include "platform/source_editor_widget.h"

#include <QByteArray>
#include <vector>

// A pane for the marks tests: shown, with an undo history, holding a text and marks by
// line, each a set of bits 1 << SourceEditor::Marker (bookmarks, breakpoints, error marks).
namespace marked_pane {

using platform::SourceEditor;

inline void load(SourceEditor& pane, const QByteArray& text, const std::vector<unsigned>& marks)
{
    platform::EditorPaneSettings settings;
    settings.undo_levels = 10;
    pane.apply_settings(settings);
    pane.resize(800, 400);
    pane.show();
    pane.load_file_bytes(text, false);
    std::vector<int> errors;
    for (std::size_t l = 0; l < marks.size(); ++l) {
        const int line = static_cast<int>(l) + 1;
        if (marks[l] & (1u << SourceEditor::bookmark)) pane.toggle_bookmark(line);
        if (marks[l] & (1u << SourceEditor::breakpoint)) pane.toggle_breakpoint(line);
        if (marks[l] & (1u << SourceEditor::error_line)) errors.push_back(line);
    }
    pane.set_error_lines(errors);
}

// The marks of every line of the pane, as `load` takes them.
inline std::vector<unsigned> marks_of(const SourceEditor& pane)
{
    const unsigned kept = (1u << SourceEditor::bookmark) | (1u << SourceEditor::breakpoint);
    std::vector<unsigned> m;
    for (int l = 0; l < pane.lines(); ++l)
        m.push_back(static_cast<unsigned>(pane.markersAtLine(l)) & kept);
    for (const int l : pane.error_lines())
        m[static_cast<std::size_t>(l - 1)] |= 1u << SourceEditor::error_line;
    return m;
}

}   // namespace marked_pane
