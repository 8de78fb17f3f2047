// The marks of the pane: bookmarks and breakpoints with the marks line of a file,
// the marks column and its navigate button, error and tracking marks.
#include "platform/source_editor_widget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

namespace platform {

QByteArray SourceEditor::file_bytes(bool marks) const
{
    return marks ? file_bytes_with(current_marks()) : editor_bytes();
}

QByteArray SourceEditor::file_bytes_with(const SourceMarks& marks) const
{
    const QByteArray text = editor_bytes();
    const std::string file = with_marks_line(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), marks);
    return QByteArray(file.data(), static_cast<qsizetype>(file.size()));
}

void SourceEditor::load_file_view(std::string_view file, bool marks)
{
    const SplitSource split = marks ? split_marks_line(file) : SplitSource{file, {}};
    // A loaded text starts a fresh undo history: it is not copied into the old one.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    set_editor_view(split.text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_history.clear();
    apply_undo_collection();
    markerDeleteAll();
    if (split.marks) {
        for (int line : split.marks->bookmarks) add_marker(line, bookmark);
        for (int line : split.marks->breakpoints) add_marker(line, breakpoint);
    }
    setCursorPosition(0, 0);
    m_saved_text = QByteArray(split.text.data(), static_cast<qsizetype>(split.text.size()));
    m_differing = false;
    setModified(false);
}

void SourceEditor::toggle_marker(int line, Marker m)
{
    if (line < 1 || line > lines()) return;
    if (markersAtLine(line - 1) & (1u << m)) markerDelete(line - 1, m);
    else markerAdd(line - 1, m);
}

void SourceEditor::add_marker(int line, Marker m)
{
    if (line < 1 || line > lines()) return;
    if (!(markersAtLine(line - 1) & (1u << m))) markerAdd(line - 1, m);
}

SourceMarks SourceEditor::current_marks() const
{
    return {marker_lines(bookmark), marker_lines(breakpoint)};
}

namespace {

// The bookmarks and breakpoints of a pane, as the marks history reads and changes them.
class PaneMarks : public LineMarks {
public:
    explicit PaneMarks(SourceEditor& pane) : m_pane(pane) {}
    int line_count() const override { return m_pane.lines(); }
    unsigned marks_on(int line) const override
    {
        return static_cast<unsigned>(m_pane.markersAtLine(line)) & kept_marks;
    }
    void add_marks(int line, unsigned kinds) override
    {
        for (const auto m : {SourceEditor::bookmark, SourceEditor::breakpoint})
            if ((kinds & (1u << m)) && !(m_pane.markersAtLine(line) & (1u << m)))
                m_pane.markerAdd(line, m);
    }
    void remove_marks(int line, unsigned kinds) override
    {
        for (const auto m : {SourceEditor::bookmark, SourceEditor::breakpoint})
            if (kinds & (1u << m)) m_pane.markerDelete(line, m);
    }
    static constexpr unsigned kept_marks =
        (1u << SourceEditor::bookmark) | (1u << SourceEditor::breakpoint);

private:
    SourceEditor& m_pane;
};

}   // namespace

std::unique_ptr<LineMarks> SourceEditor::pane_marks(SourceEditor& pane)
{
    return std::make_unique<PaneMarks>(pane);
}

unsigned SourceEditor::kept_marks()
{
    return PaneMarks::kept_marks;
}

void SourceEditor::keeping_marks(long from, long to, const std::function<void()>& change)
{
    auto line_of = [this](long pos) {
        return static_cast<int>(
            SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    };
    const int first = line_of(from), last = line_of(to);
    const int lines_before = lines();
    beginUndoAction();
    const int taken = m_history.take_lines(first, last - first + 1);
    add_mark_token(taken);
    change();
    // Lines above the change keep their marks and lines below move with their text
    // (the control carries them); the changed lines keep theirs by number, within
    // what the change left.
    const int new_last = std::max(first, last + lines() - lines_before);
    add_mark_token(m_history.give(taken, [&](int line) { return std::min(line, new_last); }));
    endUndoAction();
    if (!collecting_undo()) m_history.clear();
}

void SourceEditor::marks_follow_change(long pos, int type, long length, int token)
{
    if (type & SC_MOD_CONTAINER) {
        if (type & SC_PERFORMED_UNDO) m_history.undone(token);
        else if (type & SC_PERFORMED_REDO) m_history.redone(token);
        return;
    }
    const bool by_command = type & SC_PERFORMED_USER;
    if (by_command && (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) m_history.command_ran();
    if (type & SC_MOD_BEFOREDELETE) m_history.deleting(deleted_span(pos, pos + length));
    if ((type & SC_MOD_DELETETEXT) && by_command && (collecting_undo() || m_moving))
        if (const std::optional<int> t = m_history.record_deletion()) {
            add_mark_token(*t);
            m_last_deletion_token = t;
        }
    if ((type & SC_MOD_INSERTTEXT) && (type & SC_PERFORMED_UNDO)) m_history.text_restored();
}

DeletedSpan SourceEditor::deleted_span(long from, long to) const
{
    const long a = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
    const long b = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(to));
    const auto line = [](long l) { return static_cast<unsigned long>(l); };
    return {static_cast<int>(a), from == SendScintilla(SCI_POSITIONFROMLINE, line(a)),
            static_cast<int>(b), to == SendScintilla(SCI_POSITIONFROMLINE, line(b)),
            to >= SendScintilla(SCI_GETLINEENDPOSITION, line(b))};
}

void SourceEditor::add_mark_token(int token)
{
    // The token may join the step of the change before it, so a run of deletions
    // stays one step, as the control alone makes it.
    if (token >= 0 && collecting_undo())
        SendScintilla(SCI_ADDUNDOACTION, static_cast<unsigned long>(token),
                      static_cast<long>(UNDO_MAY_COALESCE));
}

void SourceEditor::goto_next_marker(Marker m)
{
    if (const int line = next_marker_line(caret_line(), m); line > 0) goto_line(line);
}

void SourceEditor::goto_previous_marker(Marker m)
{
    if (const int line = previous_marker_line(caret_line(), m); line > 0) goto_line(line);
}

int SourceEditor::next_marker_line(int from_line, Marker m) const
{
    int found = markerFindNext(std::max(from_line, 0), 1u << m);   // from_line is 1-based: the next
    if (found < 0) found = markerFindNext(0, 1u << m);
    return found < 0 ? 0 : found + 1;
}

int SourceEditor::previous_marker_line(int from_line, Marker m) const
{
    int found = from_line >= 2 ? markerFindPrevious(from_line - 2, 1u << m) : -1;
    if (found < 0) found = markerFindPrevious(lines() - 1, 1u << m);
    return found < 0 ? 0 : found + 1;
}

std::vector<int> SourceEditor::marker_lines(Marker m) const
{
    std::vector<int> out;
    for (int l = markerFindNext(0, 1u << m); l >= 0; l = markerFindNext(l + 1, 1u << m))
        out.push_back(l + 1);
    return out;
}

void SourceEditor::set_marker_lines(Marker m, const std::vector<int>& lines)
{
    markerDeleteAll(m);
    for (int line : lines) add_marker(line, m);
}

QString SourceEditor::bookmark_list() const
{
    return QString::fromStdString(mark_list(marker_lines(bookmark)));
}

QString SourceEditor::breakpoint_list() const
{
    return QString::fromStdString(mark_list(marker_lines(breakpoint)));
}

namespace {

// A label that reports which mouse button pressed it.
class NavigateButton : public QLabel {
public:
    NavigateButton(SourceEditor* pane) : QLabel(QStringLiteral("B"), pane), m_pane(pane)
    {
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
        // In the desktop's button colours, as the editor's scroll bars beside it:
        // the window's theme background under the desktop's text is unreadable in
        // the dark themes.
        QPalette p = palette();
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
        setPalette(p);
        setToolTip(QStringLiteral("Navigate to bookmarks and breakpoints"));
        setCursor(Qt::PointingHandCursor);
        resize(18, 18);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        const int button = e->button() == Qt::LeftButton    ? 1
                           : e->button() == Qt::RightButton ? 2
                                                            : 0;
        if (button) emit m_pane->navigate_button_click(button);
    }

private:
    SourceEditor* m_pane;
};

}   // namespace

void SourceEditor::place_navigate_button()
{
    if (!m_navigate) return;
    const QWidget* v = viewport();
    m_navigate->move(v->x() + v->width() - m_navigate->width() - 2,
                     v->y() + v->height() - m_navigate->height() - 2);
    m_navigate->raise();
}

void SourceEditor::resizeEvent(QResizeEvent* e)
{
    QsciScintilla::resizeEvent(e);
    place_navigate_button();
}

void SourceEditor::set_marks_column_mode(MarksColumn mode)
{
    using enum MarksColumn;
    if (!m_navigate) m_navigate = new NavigateButton(this);
    m_navigate->setVisible(mode == marks || mode == marks_and_tracking);
    place_navigate_button();
    m_marks_column_mode = mode;
    const unsigned tracking = 1u << next_instruction;
    const unsigned marked = (1u << bookmark) | (1u << breakpoint);
    unsigned mask = 0;
    if (mode == tracking_mode_1 || mode == tracking_mode_2) mask = tracking;
    else if (mode == marks) mask = marked;
    else if (mode == marks_and_tracking) mask = marked | tracking;
    setMarginMarkerMask(marks_margin, static_cast<int>(mask));
    setMarginWidth(marks_margin, mask ? 16 : 0);
}

void SourceEditor::goto_next_marked_line()
{
    const int line = next_marker_line(caret_line(), error_line);
    if (line > 0) goto_line(line);
}

void SourceEditor::mark_current_instruction(int line)
{
    markerDeleteAll(current_instruction);
    add_marker(line, current_instruction);
}

void SourceEditor::mark_next_instruction(int line)
{
    markerDeleteAll(next_instruction);
    add_marker(line, next_instruction);
}

void SourceEditor::clear_tracking_marks()
{
    markerDeleteAll(current_instruction);
    markerDeleteAll(next_instruction);
}

void SourceEditor::show_hit_line(int line)
{
    markerDeleteAll(hit);
    m_hit_line = line > 0 && line <= lines() ? line : 0;
    if (m_hit_line) markerAdd(m_hit_line - 1, hit);
}

}   // namespace platform
