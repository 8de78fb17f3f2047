#include "platform/source_editor_widget.h"

#include "platform/latin1.h"
#include "platform/plain_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <string>

// How text leaves the pane (copy, cut, drag, the X primary selection) and comes in
// (paste, the middle button, drop). The control turns a NUL into a blank on the way
// out and stops at one on the way in, so the pane reads and puts in the bytes itself.
namespace platform {

namespace {

// Line ends made the pane's CR LF, as the control makes them in what it puts in.
QByteArray with_crlf(const QByteArray& bytes)
{
    return QByteArray::fromStdString(text::crlf_line_ends(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

}   // namespace

QByteArray SourceEditor::bytes_between(long from, long to) const
{
    if (to <= from) return {};
    const auto* p = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return QByteArray(p, static_cast<qsizetype>(to - from));
}

void SourceEditor::insert_bytes(long at, const char* bytes, qsizetype size)
{
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(size), bytes);
}

std::vector<std::pair<long, long>> SourceEditor::selection_ranges() const
{
    std::vector<std::pair<long, long>> ranges;
    const long count = SendScintilla(SCI_GETSELECTIONS);
    for (long i = 0; i < count; ++i)
        ranges.emplace_back(SendScintilla(SCI_GETSELECTIONNSTART, static_cast<unsigned long>(i)),
                            SendScintilla(SCI_GETSELECTIONNEND, static_cast<unsigned long>(i)));
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

QByteArray SourceEditor::selection_bytes() const
{
    const bool rectangle = SendScintilla(SCI_GETSELECTIONMODE) == SC_SEL_RECTANGLE;
    QByteArray bytes;
    for (const auto& [from, to] : selection_ranges()) {
        bytes += bytes_between(from, to);
        if (rectangle) bytes += "\r\n";
    }
    return bytes;
}

QByteArray SourceEditor::copied_bytes(const QByteArray& copied) const
{
    // What the control copies (for Copy, Cut, a drag, the X primary selection) is the
    // selection, with each NUL made a blank: the selection's own bytes take its place.
    // A copy of anything else is passed on as it came.
    const QByteArray bytes = selection_bytes();
    QByteArray blanked = bytes;
    blanked.replace('\0', ' ');
    return blanked == copied ? bytes : copied;
}

QMimeData* SourceEditor::mime_data(const QByteArray& bytes, bool rectangular) const
{
    QMimeData* mime = QsciScintilla::toMimeData(bytes, rectangular);
    // Other programs get the text as Latin-1, the panes the bytes themselves.
    mime->setText(
        latin1(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    mime->setData(source_bytes_format, bytes);
    return mime;
}

QMimeData* SourceEditor::toMimeData(const QByteArray& text, bool rectangular) const
{
    return mime_data(copied_bytes(text), rectangular);
}

QByteArray SourceEditor::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    if (source->hasFormat(source_bytes_format)) text = source->data(source_bytes_format);
    return text;
}

void SourceEditor::copy_lines()
{
    const long first = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONSTART));
    const long last = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONEND));
    const QByteArray lines =
        bytes_between(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)),
                      SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(last + 1)));
    QApplication::clipboard()->setMimeData(mime_data(lines, false));
}

void SourceEditor::cut_selection()
{
    // A rectangle's rows go in one change; carets only, which take nothing out, are
    // the control's own.
    const std::vector<RectangleRow> rows = rectangle_rows();
    if (isReadOnly() || std::all_of(rows.begin(), rows.end(), [](const RectangleRow& r) {
            return r.from == r.to;
        })) {
        cut();
        return;
    }
    copy();
    delete_rectangle();
}

SourceEditor::Pasted SourceEditor::pasted_text(const QMimeData* source) const
{
    Pasted text;
    if (!source) return text;
    // The text is read once: another program's clipboard may answer only the first
    // read, and what is checked must be what goes in. The control's reading is asked
    // only whether the text is a rectangle, from the formats alone.
    QMimeData formats;
    for (const QString& f : source->formats()) formats.setData(f, {});
    QsciScintilla::fromMimeData(&formats, text.rectangular);
    if (source->hasFormat(source_bytes_format)) {
        text.bytes = source->data(source_bytes_format);   // each line its own end
        return text;
    }
    const QString plain = source->text();
    if (can_hold(plain)) text.bytes = with_crlf(plain.toLatin1());
    else text.refused = true;
    return text;
}

void SourceEditor::paste()
{
    put_in(pasted_text(QApplication::clipboard()->mimeData()));
    // A line up or down then keeps the caret's place on screen, as after the control's.
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::paste_at(QPoint at, const QMimeData* source)
{
    const long pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()),
                                   static_cast<long>(at.y()));
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos));
    put_in(pasted_text(source));
}

void SourceEditor::put_in(const Pasted& text)
{
    if (isReadOnly()) return;
    if (text.refused) emit foreign_text_refused();
    if (text.bytes.isEmpty()) return;
    // A paste over a selection moves the lines it puts back (see MarksHistory).
    m_history.move_begins();
    if (text.rectangular) {
        beginUndoAction();
        insert_rectangle(delete_selection(), text.bytes);
        endUndoAction();
    } else {
        replace_selection(text.bytes);
    }
    m_history.move_ends();
}

void SourceEditor::replace_selection(const QByteArray& bytes)
{
    beginUndoAction();
    const long at = delete_selection();
    insert_bytes(at, bytes.constData(), bytes.size());
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(at + bytes.size()));
    endUndoAction();
}

long SourceEditor::delete_selection()
{
    if (const long first = delete_rectangle(Carets::left); first >= 0) return first;
    // Every range, from the last, so the earlier ones stay in place.
    const std::vector<std::pair<long, long>> ranges = selection_ranges();
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        if (it->second > it->first)
            SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(it->first),
                          it->second - it->first);
    return ranges.empty() ? SendScintilla(SCI_GETCURRENTPOS) : ranges.front().first;
}

void SourceEditor::insert_rectangle(long at, QByteArray rows)
{
    // As the control lays out a rectangle of its own: each row on the next line, as far
    // along on screen as `at` stands, a line that falls short padded with blanks to there
    // and lines added at the end; the caret stays at `at`. Points are taken from each
    // line's start, which a wider line number column moves. Where each row goes is read
    // off the text as it stands, and the rows go in with one rewrite.
    const auto x_of = [this](long pos) { return SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos); };
    while (rows.endsWith('\n') || rows.endsWith('\r')) rows.chop(1);
    const std::vector<std::string> pieces = text::split_on(
        std::string_view(rows.constData(), static_cast<std::size_t>(rows.size())), "\r\n");
    const long first = line_of(at);
    const long x = x_of(at) - x_of(line_start(first));
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const std::string wide(32, ' ');
    const double blank =
        static_cast<double>(
            SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_DEFAULT), wide.c_str()))
        / static_cast<double>(wide.size());
    // The blanks that take a row from `px` to `x` or just past it.
    const auto blanks = [&](long px) {
        if (px >= x || blank <= 0) return std::size_t{0};
        return static_cast<std::size_t>(
            std::max(std::ceil((static_cast<double>(x - px) - 1.5) / blank), 1.0));
    };
    const long last = std::min(first + static_cast<long>(pieces.size()) - 1, lines - 1);
    const long from = line_start(first);
    const long to = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
    const std::string_view was(
        reinterpret_cast<const char*>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from)),
        static_cast<std::size_t>(to - from));
    std::string now;
    now.reserve(was.size() + rows.size() + pieces.size() * 8);
    std::size_t done = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const long line = first + static_cast<long>(i);
        if (line >= lines) {
            now.append(was.substr(done));
            done = was.size();
            now.append("\r\n");
            now.append(blanks(0), ' ');
            now.append(pieces[i]);
            continue;
        }
        long pos = at;
        std::size_t pad = 0;
        if (i > 0) {
            const long start = line_start(line);
            const long left = x_of(start);
            pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(left + x),
                                SendScintilla(SCI_POINTYFROMPOSITION, 0UL, start) + 1);
            pad = blanks(x_of(pos) - left);
        }
        const auto put = static_cast<std::size_t>(pos - from);
        now.append(was.substr(done, put - done));
        now.append(pad, ' ');
        now.append(pieces[i]);
        done = put;
    }
    now.append(was.substr(done));
    rewrite(from, to, now);
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
    SendScintilla(SCI_SCROLLCARET);
}

void SourceEditor::dropEvent(QDropEvent* e)
{
    const Pasted text = pasted_text(e->mimeData());
    if (text.refused && !isReadOnly()) {
        e->ignore();
        emit foreign_text_refused();
        return;
    }
    // The control puts a text from elsewhere in as it is unless it holds a NUL or a
    // line end other than CR LF (it makes those CR LF). A move within the pane, and
    // such a text, the pane puts in itself.
    const bool here = e->source() == this || e->source() == viewport();
    if (!here && !text.bytes.contains('\0') && with_crlf(text.bytes) == text.bytes) {
        QsciScintilla::dropEvent(e);
        return;
    }
    if (isReadOnly()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    drop_at(e->position().toPoint(), e->mimeData(), here,
            here && e->dropAction() == Qt::MoveAction);
}

void SourceEditor::drop_at(QPoint at, const QMimeData* source, bool from_here, bool move)
{
    const Pasted text = pasted_text(source);
    if (isReadOnly()) return;
    if (text.refused) emit foreign_text_refused();
    if (text.bytes.isEmpty()) return;
    long pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()),
                             static_cast<long>(at.y()));
    // A drag inside the pane onto its own selection changes nothing.
    const std::vector<std::pair<long, long>> ranges = selection_ranges();
    if (from_here && std::any_of(ranges.begin(), ranges.end(), [pos](const auto& r) {
            return pos >= r.first && pos <= r.second;
        }))
        return;
    // A move is one user action: its lines take their marks along (see MarksHistory).
    if (move) m_history.move_begins();
    beginUndoAction();
    if (move) {
        // The drop point moves back by every range that stands before it, each
        // measured against where it was dropped.
        const long dropped = pos;
        for (const auto& [from, to] : ranges)
            if (dropped > to) pos -= to - from;
        delete_selection();
        pos = std::min(pos, static_cast<long>(SendScintilla(SCI_GETLENGTH)));
    }
    if (text.rectangular) {
        insert_rectangle(pos, text.bytes);
    } else {
        insert_bytes(pos, text.bytes.constData(), text.bytes.size());
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(pos), pos + text.bytes.size());
    }
    endUndoAction();
    if (move) m_history.move_ends();
}

}   // namespace platform
