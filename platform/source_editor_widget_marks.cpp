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
    // With marks, the text gets a marks line built from the current bookmarks and breakpoints;
    // without them, only the editor bytes are returned.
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
    // Without marks, the whole file is the text and there are no marks to place.
    const SplitSource split = marks ? split_marks_line(file) : SplitSource{file, {}};
    // A loaded text starts a fresh undo history: it is not copied into the old one.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    set_editor_view(split.text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_history.clear();
    apply_undo_collection();
    // Markers of every kind are removed, tracking and hit marks included, before the file's own
    // marks are placed.
    markerDeleteAll();
    if (split.marks) {
        // Lines from the marks line are 1-based, and add_marker ignores any that lie outside the
        // loaded text.
        for (int line : split.marks->bookmarks) add_marker(line, bookmark);
        for (int line : split.marks->breakpoints) add_marker(line, breakpoint);
    }
    setCursorPosition(0, 0);
    // The loaded text is kept as the saved state, next to the control's modified flag being
    // cleared.
    m_saved_text = QByteArray(split.text.data(), static_cast<qsizetype>(split.text.size()));
    setModified(false);
}

void SourceEditor::toggle_marker(int line, Marker m)
{
    if (line < 1 || line > lines()) return;
    // markersAtLine returns a bit mask indexed by marker number, and lines here are 1-based while
    // the control's are 0-based.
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

// The marks of a pane as the marks history reads and changes them: bookmarks and
// breakpoints, marks of the control, and the error marks, a list.
class PaneMarks : public LineMarks {
public:
    // The control's bookmark and breakpoint markers and the error list are combined into one bit
    // mask per line, using the bits of control_marks and error_mark.
    PaneMarks(SourceEditor& pane, MarkedLines& errors) : m_pane(pane), m_errors(errors) {}
    int line_count() const override { return m_pane.lines(); }
    unsigned marks_on(int line) const override
    {
        return (static_cast<unsigned>(m_pane.markersAtLine(line)) & control_marks)
               | (m_errors.has(line) ? error_mark : 0u);
    }
    void add_marks(int line, unsigned kinds) override
    {
        add_control_marks(line, kinds);
        if (kinds & error_mark) m_errors.add(line);
    }
    void remove_marks(int line, unsigned kinds) override
    {
        for (const auto m : {SourceEditor::bookmark, SourceEditor::breakpoint})
            if (kinds & (1u << m)) m_pane.markerDelete(line, m);
        if (kinds & error_mark) m_errors.remove(line);
    }
    std::vector<unsigned> take_marks(int first, int count, unsigned kinds) override
    {
        // The base class takes only the control's marks, and the error list then adds its error
        // bit into the same per-line vector.
        std::vector<unsigned> taken = LineMarks::take_marks(first, count, kinds & control_marks);
        if (kinds & error_mark) m_errors.take(first, count, error_mark, taken);
        return taken;
    }
    void give_marks(int first, const std::vector<unsigned>& kinds) override
    {
        const std::size_t within = static_cast<std::size_t>(
            std::clamp(line_count() - first, 0, static_cast<int>(kinds.size())));
        const std::vector<unsigned> given(kinds.begin(),
                                          kinds.begin() + static_cast<std::ptrdiff_t>(within));
        for (std::size_t i = 0; i < given.size(); ++i)
            add_control_marks(first + static_cast<int>(i), given[i]);
        m_errors.give(first, given, error_mark);
    }
    static constexpr unsigned control_marks =
        (1u << SourceEditor::bookmark) | (1u << SourceEditor::breakpoint);
    static constexpr unsigned error_mark = 1u << SourceEditor::error_line;

private:
    void add_control_marks(int line, unsigned kinds)
    {
        // A mark the line has already is not put on it twice.
        const unsigned missing =
            kinds & control_marks & ~static_cast<unsigned>(m_pane.markersAtLine(line));
        // SCI_MARKERADDSET adds all the missing marker bits of the line in one message.
        if (missing)
            m_pane.SendScintilla(QsciScintillaBase::SCI_MARKERADDSET,
                                 static_cast<unsigned long>(line), static_cast<long>(missing));
    }

    SourceEditor& m_pane;
    MarkedLines& m_errors;
};

}   // namespace

std::unique_ptr<LineMarks> SourceEditor::pane_marks(SourceEditor& pane)
{
    // The marks object works on this pane's own error list, so the history changes the same list
    // the pane shows.
    return std::make_unique<PaneMarks>(pane, pane.m_error_lines);
}

unsigned SourceEditor::kept_marks()
{
    // These are the kinds of mark the history follows; tracking and hit marks are not among them.
    return PaneMarks::control_marks | PaneMarks::error_mark;
}

void SourceEditor::marks_follow_change(long pos, int type, long length, long lines_added,
                                       const char* text, int token)
{
    // Container notifications carry the tokens that add_mark_token put into the undo stack, and
    // undo or redo of such a token is passed on to the history.
    if (type & SC_MOD_CONTAINER) {
        if (type & SC_PERFORMED_UNDO) m_history.undone(token);
        else if (type & SC_PERFORMED_REDO) m_history.redone(token);
        return;
    }
    const ChangeBy by = type & SC_PERFORMED_UNDO   ? ChangeBy::undo
                        : type & SC_PERFORMED_REDO ? ChangeBy::redo
                                                   : ChangeBy::command;
    const bool recording = collecting_undo();
    // A deletion is read before the text goes, while its bytes and lines can still be looked up.
    if (type & SC_MOD_BEFOREDELETE) m_history.deleting(deletion_at(pos, length), by);
    // The error list moves with the text as the control moves its own marks, before the
    // history gives any mark back.
    if (type & SC_MOD_DELETETEXT) {
        // lines_added is negative on a deletion, so its negation is the number of lines removed
        // after the line holding pos.
        m_error_lines.lines_joined(static_cast<int>(line_of(pos)), static_cast<int>(-lines_added));
        add_mark_token(m_history.deleted(by, recording));
    }
    if (type & SC_MOD_INSERTTEXT) {
        const Insertion i = insertion_at(pos, length, lines_added, text);
        // An insertion at a line start pushes that line down too; an insertion inside a line
        // leaves it in place and moves only the lines after it.
        m_error_lines.lines_put_in(i.at_line_start ? i.first_line : i.first_line + 1,
                                   i.lines_added);
        add_mark_token(m_history.inserted(i, by, recording));
    }
}

Deletion SourceEditor::deletion_at(long pos, long length) const
{
    const auto line = [](long l) { return static_cast<unsigned long>(l); };
    const long first = SendScintilla(SCI_LINEFROMPOSITION, line(pos));
    const long last = SendScintilla(SCI_LINEFROMPOSITION, line(pos + length));
    const auto* bytes =
        reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, line(pos), length));
    // The deletion records its first line, whether it starts at that line's start, its last line,
    // whether it reaches the text's end, and the bytes about to be removed.
    return {static_cast<int>(first), pos == SendScintilla(SCI_POSITIONFROMLINE, line(first)),
            static_cast<int>(last), pos + length == SendScintilla(SCI_GETLENGTH),
            std::string_view(bytes, static_cast<std::size_t>(std::max(length, 0L)))};
}

Insertion SourceEditor::insertion_at(long pos, long length, long lines_added,
                                     const char* text) const
{
    const auto line = [](long l) { return static_cast<unsigned long>(l); };
    const long first = SendScintilla(SCI_LINEFROMPOSITION, line(pos));
    // Without text from the notification, the inserted bytes are read from the document, where
    // they already are.
    if (!text)
        text = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, line(pos), length));
    return {static_cast<int>(first), pos == SendScintilla(SCI_POSITIONFROMLINE, line(first)),
            static_cast<int>(lines_added), pos + length == SendScintilla(SCI_GETLENGTH),
            std::string_view(text, static_cast<std::size_t>(std::max(length, 0L)))};
}

void SourceEditor::add_mark_token(std::optional<int> token)
{
    // The token joins the step of the change before it, so a run of deletions stays
    // one step, as the control alone makes it.
    if (token && collecting_undo())
        SendScintilla(SCI_ADDUNDOACTION, static_cast<unsigned long>(*token),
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
    // The result is a 1-based line, or 0 when no line has the mark.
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
    // Error marks are kept in their own list, since the control holds them only for lines on
    // screen.
    if (m == error_line) return error_lines();   // marked in the control only on screen
    std::vector<int> out;
    // This yields the marked lines in ascending order, 1-based.
    for (int l = markerFindNext(0, 1u << m); l >= 0; l = markerFindNext(l + 1, 1u << m))
        out.push_back(l + 1);
    return out;
}

void SourceEditor::set_marker_lines(Marker m, const std::vector<int>& lines)
{
    // The kind is replaced whole; lines out of range are dropped and duplicates add nothing,
    // because add_marker checks both.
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
        // A left click reports 1 and a right click 2; other buttons send no signal.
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
    // The button sits at the viewport's bottom-right corner, 2 pixels in, and is raised above the
    // viewport.
    m_navigate->move(v->x() + v->width() - m_navigate->width() - 2,
                     v->y() + v->height() - m_navigate->height() - 2);
    m_navigate->raise();
}

void SourceEditor::resizeEvent(QResizeEvent* e)
{
    // The base class lays out the viewport first, so the button is placed against its new size.
    QsciScintilla::resizeEvent(e);
    place_navigate_button();
}

void SourceEditor::set_marks_column_mode(MarksColumn mode)
{
    using enum MarksColumn;
    // The button is made on the first call and shown only in the two modes that show marks.
    if (!m_navigate) m_navigate = new NavigateButton(this);
    m_navigate->setVisible(mode == marks || mode == marks_and_tracking);
    place_navigate_button();
    m_marks_column_mode = mode;
    const unsigned tracking = 1u << next_instruction;
    const unsigned marked = (1u << bookmark) | (1u << breakpoint);
    unsigned mask = 0;
    // Tracking modes show only the next-instruction marker in the margin; the current-instruction
    // marker is never in this mask.
    if (mode == tracking_mode_1 || mode == tracking_mode_2) mask = tracking;
    else if (mode == marks) mask = marked;
    else if (mode == marks_and_tracking) mask = marked | tracking;
    setMarginMarkerMask(marks_margin, static_cast<int>(mask));
    // A margin width of 0 hides the marks column when no kind of mark is shown in it.
    setMarginWidth(marks_margin, mask ? 16 : 0);
}

void SourceEditor::mark_current_instruction(int line)
{
    // Only one current-instruction mark exists at a time, and a line out of range leaves none.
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
    // A line out of range stores 0 and puts no mark.
    m_hit_line = line > 0 && line <= lines() ? line : 0;
    if (m_hit_line) markerAdd(m_hit_line - 1, hit);
}

}   // namespace platform
