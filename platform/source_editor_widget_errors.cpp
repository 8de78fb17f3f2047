// The error marks of a pane: one list of lines that follows the text, marked in the
// control only on the lines in view.
#include "platform/source_editor_widget.h"

#include <algorithm>

namespace platform {

void SourceEditor::set_error_lines(std::vector<int> lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const int count = this->lines();
    std::erase_if(lines, [count](int l) { return l < 1 || l > count; });
    m_error_lines = std::move(lines);
    if (!m_error_lines_followed) {
        // Once, when a pane is first given error marks.
        m_error_lines_followed = true;
        connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int pos, int type, const char*, int length, int lines_added, int, int, int,
                       int, int) {
                    if (!m_error_lines.empty()) follow_error_lines(pos, type, length, lines_added);
                });
        connect(this, &QsciScintillaBase::SCN_UPDATEUI, this,
                [this](int) { show_error_lines_in_view(); });
    }
    show_error_lines_in_view();
}

void SourceEditor::mark_line(int line)
{
    std::vector<int> lines = m_error_lines;
    lines.push_back(line);
    set_error_lines(std::move(lines));
}

void SourceEditor::clear_line_marks()
{
    m_error_lines.clear();
    show_error_lines_in_view();
    markerDeleteAll(error_line);
}

void SourceEditor::goto_next_marked_line()
{
    if (m_error_lines.empty()) return;
    const auto next = std::upper_bound(m_error_lines.begin(), m_error_lines.end(), caret_line());
    goto_line(next != m_error_lines.end() ? *next : m_error_lines.front());   // round the end
}

void SourceEditor::follow_error_lines(long pos, int type, long length, long lines_added)
{
    // The same rule as the bookmarks', in lines from 1: an insertion at a line start
    // pushes that line and those after it, one inside a line only those after it; a
    // deletion removes the marks of the lines whose start it removes (the whole lines
    // it passes from a line start, else the lines after its first) and pulls the rest.
    const auto line_of = [this](long p) {
        return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(p)))
               + 1;
    };
    const auto at_line_start = [this, &line_of](long p) {
        return p == SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line_of(p) - 1));
    };
    std::vector<int>& lines = m_error_lines;
    if ((type & SC_MOD_INSERTTEXT) && lines_added > 0) {
        const int first = line_of(pos);
        const int from = at_line_start(pos) ? first : first + 1;
        for (auto l = std::lower_bound(lines.begin(), lines.end(), from); l != lines.end(); ++l)
            *l += static_cast<int>(lines_added);
    }
    if (type & SC_MOD_BEFOREDELETE) {
        const int first = line_of(pos), last = line_of(pos + length);
        if (last == first) return;
        const bool whole = at_line_start(pos);
        // The lines that lose their marks: [gone_from, gone_to).
        const int gone_from = whole ? first : first + 1;
        const int gone_to = whole ? last : last + 1;
        const auto a = std::lower_bound(lines.begin(), lines.end(), gone_from);
        const auto b = std::lower_bound(a, lines.end(), gone_to);
        for (auto l = b; l != lines.end(); ++l) *l -= last - first;
        lines.erase(a, b);
    }
}

void SourceEditor::show_error_lines_in_view()
{
    for (int handle : m_error_handles) SendScintilla(SCI_MARKERDELETEHANDLE, handle);
    m_error_handles.clear();
    if (m_error_lines.empty()) return;
    const int first = first_visible_line();
    const int last = first + lines_on_screen();
    for (auto l = std::lower_bound(m_error_lines.begin(), m_error_lines.end(), first);
         l != m_error_lines.end() && *l <= last && *l <= lines(); ++l)
        m_error_handles.push_back(markerAdd(*l - 1, error_line));
}

}   // namespace platform
