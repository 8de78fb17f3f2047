// The error marks of a pane: one more kind of mark (see MarksHistory), kept in a list
// and marked in the control only on the lines in view.
#include "platform/source_editor_widget.h"

#include <algorithm>

namespace platform {

void SourceEditor::set_error_lines(std::vector<int> lines)
{
    for (int& l : lines) --l;
    m_error_lines.assign(std::move(lines), this->lines());
    // An error mark belongs to the assembly or compile that made it: Undo brings back
    // none of an earlier one.
    m_history.forget(1u << error_line);
    show_error_lines_in_view();
}

void SourceEditor::mark_line(int line)
{
    if (line >= 1 && line <= lines()) m_error_lines.add(line - 1);
    show_error_lines_in_view();
}

void SourceEditor::clear_line_marks()
{
    m_error_lines.clear();
    m_history.forget(1u << error_line);
    show_error_lines_in_view();
    markerDeleteAll(error_line);
}

std::vector<int> SourceEditor::error_lines() const
{
    std::vector<int> out = m_error_lines.lines();
    for (int& l : out) ++l;
    return out;
}

void SourceEditor::goto_next_marked_line()
{
    const std::vector<int>& lines = m_error_lines.lines();
    if (lines.empty()) return;
    const auto next = std::upper_bound(lines.begin(), lines.end(), caret_line() - 1);
    goto_line((next != lines.end() ? *next : lines.front()) + 1);   // round the end
}

void SourceEditor::show_error_lines_in_view()
{
    for (int handle : m_error_handles) SendScintilla(SCI_MARKERDELETEHANDLE, handle);
    m_error_handles.clear();
    const std::vector<int>& lines = m_error_lines.lines();
    if (lines.empty()) return;
    const int first = firstVisibleLine();
    const int last = first + lines_on_screen();
    const int count = this->lines();
    for (auto l = std::lower_bound(lines.begin(), lines.end(), first);
         l != lines.end() && *l <= last && *l < count; ++l)
        m_error_handles.push_back(markerAdd(*l, error_line));
}

}   // namespace platform
