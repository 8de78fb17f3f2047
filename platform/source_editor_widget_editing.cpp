// The editing commands of a pane: each is one change of the control, so that it costs
// in proportion to the text and every mark follows its line by the one rule.
#include "platform/source_editor_widget.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the control indents: its tab width, its indentation step and whether it
// indents with TABs; whether Tab in a line's leading blanks indents the line.
struct Indentation {
    int tab = 8;
    int step = 8;
    bool tabs = true;
    bool tab_indents = true;
};

// A row's line changed as the control changes it, a deletion or an insertion at a
// time, so that a rectangle's corner in it moves as the control moves it: past a
// deletion back by its length, inside one to its start; past an insertion on by its
// length, at one left before it.
struct RowLine {
    std::string text;
    std::vector<std::size_t*> corners;

    void erase(std::size_t at, std::size_t n)
    {
        if (n == 0) return;
        text.erase(at, n);
        for (std::size_t* c : corners)
            if (*c > at) *c = *c > at + n ? *c - n : at;
    }
    void insert(std::size_t at, std::string_view s)
    {
        if (s.empty()) return;
        text.insert(at, s);
        for (std::size_t* c : corners)
            if (*c > at) *c += s.size();
    }
};

namespace {

// The column after `c` when it stands at `column`: a TAB to the next tab stop.
int next_column(char c, int column, int tab)
{
    return c == '\t' ? (column / tab + 1) * tab : column + 1;
}

// The blanks and TABs a line starts with: in columns, and where the rest begins.
struct Indent {
    int columns = 0;
    std::size_t body = 0;
};
Indent indent_of(std::string_view line, int tab)
{
    Indent i;
    for (; i.body < line.size() && (line[i.body] == ' ' || line[i.body] == '\t'); ++i.body)
        i.columns = next_column(line[i.body], i.columns, tab);
    return i;
}

int column_of(std::string_view line, std::size_t at, int tab)
{
    int column = 0;
    for (std::size_t p = 0; p < at && p < line.size(); ++p)
        column = next_column(line[p], column, tab);
    return column;
}

// `columns` of indentation in TABs then blanks, or in blanks.
std::string indentation(int columns, const Indentation& how)
{
    std::string out(how.tabs ? static_cast<std::size_t>(columns / how.tab) : 0, '\t');
    out.append(static_cast<std::size_t>(how.tabs ? columns % how.tab : columns), ' ');
    return out;
}

// The line's indentation made `columns` (none below 0), the old taken out and the new
// put in; where its text then begins.
std::size_t set_indentation(RowLine& line, int columns, const Indentation& how)
{
    const Indent now = indent_of(line.text, how.tab);
    columns = std::max(columns, 0);
    if (columns == now.columns) return now.body;
    const std::string lead = indentation(columns, how);
    line.erase(0, now.body);
    line.insert(0, lead);
    return lead.size();
}

// The lines of `text`, each with its own line end, indented or taken back one step
// as the control does it: the blanks and TABs a line starts with, counted in columns,
// made the new column in TABs then blanks; an empty line is not indented.
std::string indented_lines(std::string_view text, bool forwards, const Indentation& how)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t start = 0;;) {
        const std::size_t end = text::line_end(text, start);
        const std::size_t next = end + text::line_end_length(text, end);
        const std::string_view line = text.substr(start, end - start);
        const Indent i = indent_of(line, how.tab);
        const int now = forwards ? (end > start ? i.columns + how.step : i.columns)
                                 : std::max(i.columns - how.step, 0);
        if (now == i.columns) {
            out.append(text.substr(start, next - start));
        } else {
            out.append(indentation(now, how));
            out.append(text.substr(start + i.body, next - start - i.body));
        }
        if (next >= text.size()) return out;
        start = next;
    }
}

// Tab or Shift+Tab at one row of a rectangle, as the control does it at each: Tab
// deletes the row's text, then indents the line to the next step when the caret stands
// in its leading blanks, or puts in a TAB (or blanks to the next tab stop); Shift+Tab
// in the leading blanks takes the indentation back one step, elsewhere it moves the
// caret back to the tab stop before. Where the caret then stands.
std::size_t indent_row(RowLine& line, std::size_t from, std::size_t to, std::size_t caret,
                       bool forwards, const Indentation& how)
{
    if (forwards) {
        line.erase(from, to - from);
        const Indent i = indent_of(line.text, how.tab);
        const int column = column_of(line.text, from, how.tab);
        if (how.tab_indents && column <= i.columns)
            return set_indentation(line, i.columns + how.step - i.columns % how.step, how);
        const std::string put =
            how.tabs ? std::string("\t")
                     : std::string(static_cast<std::size_t>(how.tab - column % how.tab), ' ');
        line.insert(from, put);
        return from + put.size();
    }
    const Indent i = indent_of(line.text, how.tab);
    const int column = column_of(line.text, caret, how.tab);
    if (how.tab_indents && column <= i.columns)
        return set_indentation(line, i.columns - how.step, how);
    // The last place at or before the caret no further than the tab stop before it.
    const int stop = std::max((column - 1) / how.tab * how.tab, 0);
    std::size_t back = 0;
    for (int c = 0; back < caret;) {
        const int next = next_column(line.text[back], c, how.tab);
        if (next > stop) break;
        c = next;
        ++back;
    }
    return back;
}

}   // namespace

void SourceEditor::insert_text(const QString& text)
{
    const QByteArray b = text.toLatin1();
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(b.size()), b.constData());
}

QString SourceEditor::selected_text() const
{
    return QString::fromLatin1(
        bytes_between(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND)));
}

void SourceEditor::set_selected_text(const QString& text)
{
    const QByteArray b = text.toLatin1();
    const long from = SendScintilla(SCI_GETSELECTIONSTART);
    rewrite(from, SendScintilla(SCI_GETSELECTIONEND),
            std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(from), from + b.size());
}

void SourceEditor::rewrite_text(std::string_view bytes)
{
    rewrite(0, SendScintilla(SCI_GETLENGTH), bytes);
}

void SourceEditor::replace_range(long from, long to, std::string_view bytes)
{
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(from));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(to));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
}

void SourceEditor::rewrite(long from, long to, std::string_view bytes)
{
    // One change of the control for all the lines that differ, never one a line: each
    // change costs the control in proportion to the text before it. The history is
    // told the lines pair by number, so a line changed within itself keeps its
    // marks; nothing changed leaves no Undo step.
    if (isReadOnly()) return;
    const auto byte_at = [this](long pos) {
        return static_cast<char>(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(pos)));
    };
    const long length = SendScintilla(SCI_GETLENGTH);
    // Whole lines, so that the lines of the old and the new text count alike.
    long start = line_start(line_of(from));
    long end = line_start(line_of(to) + 1);
    std::string joined;
    std::string_view now = bytes;
    for (;;) {
        if (start < from || to < end) {
            const QByteArray before = bytes_between(start, from), after = bytes_between(to, end);
            joined.assign(before.constData(), static_cast<std::size_t>(before.size()));
            joined.append(bytes);
            joined.append(after.constData(), static_cast<std::size_t>(after.size()));
            now = joined;
        }
        // A CR that a new LF would join to, outside the lines, or the other way
        // round: the line beyond is taken in too.
        const char ahead = start > 0 ? byte_at(start - 1) : 0;
        const char behind = end < length ? byte_at(end) : 0;
        if (ahead == '\r' && (now.empty() ? behind : now.front()) == '\n')
            start = line_start(line_of(start - 1));
        else if ((now.empty() ? ahead : now.back()) == '\r' && behind == '\n')
            end = line_start(line_of(end) + 1);
        else break;
    }
    // The old text where the control keeps it, read before anything changes.
    const std::string_view was(
        reinterpret_cast<const char*>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start)),
        static_cast<std::size_t>(end - start));
    if (was == now) return;
    text::LineSpan span = text::differing_lines(was, now);
    span.first += static_cast<int>(line_of(start));
    // A change over most of a text that keeps its lines replaces it whole: the control
    // lays out a whole text faster than it takes out its lines one by one, and every
    // line then pairs with itself.
    if (start == 0 && end == length && span.was_lines == span.now_lines
        && 2 * (span.was_to - span.was_from) > was.size())
        span = {0, lines(), lines(), 0, was.size(), 0, now.size()};
    beginUndoAction();
    const std::optional<int> token =
        m_history.rewriting(span.first, span.was_lines, span.now_lines, collecting_undo());
    add_mark_token(token);
    replace_range(start + static_cast<long>(span.was_from), start + static_cast<long>(span.was_to),
                  now.substr(span.now_from, span.now_to - span.now_from));
    m_history.rewritten();
    add_mark_token(token);
    endUndoAction();
}

bool SourceEditor::indent_lines(bool forwards)
{
    // As the control indents a selection over several lines, each line by one step
    // (an empty line only back), but in one change: the control's own changes each
    // line on its own. Several carets are left to the control.
    if (isReadOnly() || SendScintilla(SCI_GETSELECTIONS) != 1
        || SendScintilla(SCI_SELECTIONISRECTANGLE))
        return false;
    const long anchor = SendScintilla(SCI_GETANCHOR), caret = SendScintilla(SCI_GETCURRENTPOS);
    const long anchor_line = line_of(anchor), caret_line = line_of(caret);
    if (anchor_line == caret_line) return false;
    const long top = std::min(anchor_line, caret_line);
    // A selection ending at a line start leaves that line out; afterwards it holds its
    // lines whole, up to the start of the line after them.
    long bottom = std::max(anchor_line, caret_line);
    if (line_start(bottom) == std::max(anchor, caret)) --bottom;
    const long from = line_start(top);
    const long to = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(bottom));
    const QByteArray old_bytes = bytes_between(from, to);
    const std::string indented = indented_lines(
        std::string_view(old_bytes.constData(), static_cast<std::size_t>(old_bytes.size())),
        forwards, indentation_of_pane());
    rewrite(from, to, indented);
    const long first_start = line_start(top), last_start = line_start(bottom + 1);
    if (anchor_line < caret_line)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(first_start), last_start);
    else SendScintilla(SCI_SETSEL, static_cast<unsigned long>(last_start), first_start);
    SendScintilla(SCI_CHOOSECARETX);
    SendScintilla(SCI_SCROLLCARET);
    return true;
}

long SourceEditor::line_of(long pos) const
{
    return SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
}

long SourceEditor::line_start(long line) const
{
    return SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

void SourceEditor::select_whole_lines()
{
    int lf = 0, xf = 0, lt = 0, xt = 0;
    getSelection(&lf, &xf, &lt, &xt);
    if (lf < 0) {
        getCursorPosition(&lf, &xf);
        lt = lf;
        xt = xf;
    }
    if (lt > lf && xt == 0) --lt;   // a selection ending at a line start leaves that line out
    const long from = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lf));
    const long to = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lt));
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(from), to);
}

bool SourceEditor::can_hold(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

bool SourceEditor::find_next(const QString& text)
{
    if (text.isEmpty()) return false;
    return findFirst(text, false, false, false, true, true);
}

int SourceEditor::replace_all(const QString& text, const QString& replacement)
{
    const QByteArray find = text.toLatin1();
    const QByteArray with = replacement.toLatin1();
    if (find.isEmpty() || isReadOnly()) return 0;
    // All places are found in the text as it stands, so a replacement that holds the
    // searched text is never searched again.
    const QByteArray all = editor_bytes();
    std::vector<qsizetype> at;
    const QByteArray lower_all = all.toLower();   // ASCII only: Latin-1 letters keep their case
    const QByteArray lower_find = find.toLower();
    for (qsizetype p = lower_all.indexOf(lower_find); p >= 0;
         p = lower_all.indexOf(lower_find, p + find.size()))
        at.push_back(p);
    if (at.empty()) return 0;
    // The text with every place replaced goes in as one rewrite: Replace All never
    // adds or removes a line end of its own.
    std::string now;
    now.reserve(static_cast<std::size_t>(all.size() + (with.size() - find.size()) * at.size()));
    qsizetype done = 0;
    for (const qsizetype p : at) {
        now.append(all.constData() + done, static_cast<std::size_t>(p - done));
        now.append(with.constData(), static_cast<std::size_t>(with.size()));
        done = p + find.size();
    }
    now.append(all.constData() + done, static_cast<std::size_t>(all.size() - done));
    if (std::string_view(all.constData(), static_cast<std::size_t>(all.size())) == now)
        return static_cast<int>(at.size());
    // The caret and the anchor stay with the text around them; one inside a replaced
    // place goes to its start.
    const auto kept = [&](long pos) {
        const auto before = std::upper_bound(at.begin(), at.end(), static_cast<qsizetype>(pos));
        const qsizetype hits = before - at.begin();
        if (hits == 0) return pos;
        const qsizetype last = *(before - 1);
        const qsizetype shift = (with.size() - find.size()) * (hits - 1);
        return static_cast<long>(
            pos < last + find.size() ? last + shift : pos + shift + with.size() - find.size());
    };
    const long anchor = kept(SendScintilla(SCI_GETANCHOR));
    const long caret = kept(SendScintilla(SCI_GETCURRENTPOS));
    rewrite(0, all.size(), now);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    return static_cast<int>(at.size());
}

Indentation SourceEditor::indentation_of_pane() const
{
    Indentation how;
    how.tab = std::max(static_cast<int>(SendScintilla(SCI_GETTABWIDTH)), 1);
    const int step = static_cast<int>(SendScintilla(SCI_GETINDENT));
    how.step = step > 0 ? step : how.tab;
    how.tabs = SendScintilla(SCI_GETUSETABS) != 0;
    how.tab_indents = SendScintilla(SCI_GETTABINDENTS) != 0;
    return how;
}

std::vector<SourceEditor::RectangleRow> SourceEditor::rectangle_rows() const
{
    const long count = SendScintilla(SCI_GETSELECTIONS);
    if (count < 2 && !SendScintilla(SCI_SELECTIONISRECTANGLE)) return {};
    std::vector<RectangleRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        const auto n = static_cast<unsigned long>(i);
        const long from = SendScintilla(SCI_GETSELECTIONNSTART, n);
        const RectangleRow r{from, SendScintilla(SCI_GETSELECTIONNEND, n),
                             SendScintilla(SCI_GETSELECTIONNCARET, n), line_of(from)};
        if (line_of(r.to) != r.line) return {};
        rows.push_back(r);
    }
    // One row a line.
    std::vector<long> lines(rows.size());
    std::transform(rows.begin(), rows.end(), lines.begin(),
                   [](const RectangleRow& r) { return r.line; });
    std::sort(lines.begin(), lines.end());
    if (std::adjacent_find(lines.begin(), lines.end()) != lines.end()) return {};
    return rows;
}

void SourceEditor::change_rows(
    const std::vector<RectangleRow>& rows,
    const std::function<std::size_t(RowLine&, std::size_t, std::size_t, std::size_t)>& change,
    Carets place)
{
    // Every row's line made anew, and the lines between them kept, in one rewrite: the
    // control would make one change a row, each costing in proportion to the text.
    const bool rectangle = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    // The rectangle's corners, which the control moves with each row's text.
    long corner[2] = {SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR),
                      SendScintilla(SCI_GETRECTANGULARSELECTIONCARET)};
    const long corner_line[2] = {line_of(corner[0]), line_of(corner[1])};
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&rows](std::size_t a, std::size_t b) { return rows[a].from < rows[b].from; });
    const long from = line_start(rows[order.front()].line);
    const long to =
        SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(rows[order.back()].line));
    const std::string_view was(
        reinterpret_cast<const char*>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from)),
        static_cast<std::size_t>(to - from));
    std::string now;
    now.reserve(was.size() + 2 * rows.size());
    std::vector<long> carets(rows.size());
    std::size_t done = 0;
    RowLine line;
    for (const std::size_t i : order) {
        const RectangleRow& r = rows[i];
        const auto start = static_cast<std::size_t>(line_start(r.line) - from);
        const auto end = static_cast<std::size_t>(
            SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(r.line)) - from);
        now.append(was.substr(done, start - done));
        line.text.assign(was.substr(start, end - start));
        const auto at = [&](long pos) { return static_cast<std::size_t>(pos - from) - start; };
        std::size_t in_line[2] = {0, 0};
        line.corners.clear();
        for (int c = 0; c < 2; ++c)
            if (rectangle && corner_line[c] == r.line) {
                in_line[c] = at(corner[c]);
                line.corners.push_back(&in_line[c]);
            }
        const std::size_t caret = change(line, at(r.from), at(r.to), at(r.caret));
        const long line_now = from + static_cast<long>(now.size());
        carets[i] = line_now + static_cast<long>(caret);
        for (int c = 0; c < 2; ++c)
            if (rectangle && corner_line[c] == r.line)
                corner[c] = line_now + static_cast<long>(in_line[c]);
        now.append(line.text);
        done = end;
    }
    now.append(was.substr(done));
    const long main = SendScintilla(SCI_GETMAINSELECTION);
    const bool extends = SendScintilla(SCI_GETMOVEEXTENDSSELECTION) != 0;
    rewrite(from, to, now);
    if (place == Carets::left) return;
    // The selection as the control's own command leaves it, so that the next key acts
    // where the control's would. Tab and Shift+Tab leave each row's caret where it went
    // and the rectangle's corners where the text moved them; a deletion leaves a
    // rectangle of no width from the first row's caret to the last's, every row at the
    // first row's place on screen. The rectangle is set by its corners, which lays out
    // its rows at once (adding carets one by one would cost the control rows times
    // rows); then each row is set where it goes.
    if (rectangle) {
        if (place == Carets::thin) {
            corner[0] = carets.front();
            corner[1] = carets.back();
        }
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, static_cast<unsigned long>(corner[0]));
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, static_cast<unsigned long>(corner[1]));
    }
    if (SendScintilla(SCI_GETSELECTIONS) == static_cast<long>(carets.size()))
        for (std::size_t i = 0; i < carets.size(); ++i) {
            const auto n = static_cast<unsigned long>(i);
            // A row of no width stands where the control lays it out from the first
            // row's place.
            const long to_be = place == Carets::thin && rectangle
                                   ? SendScintilla(SCI_GETSELECTIONNANCHOR, n)
                                   : carets[i];
            if (SendScintilla(SCI_GETSELECTIONNANCHOR, n) != to_be)
                SendScintilla(SCI_SETSELECTIONNANCHOR, n, to_be);
            if (SendScintilla(SCI_GETSELECTIONNCARET, n) != to_be)
                SendScintilla(SCI_SETSELECTIONNCARET, n, to_be);
        }
    if (SendScintilla(SCI_GETMAINSELECTION) != main && main < SendScintilla(SCI_GETSELECTIONS))
        SendScintilla(SCI_SETMAINSELECTION, static_cast<unsigned long>(main));
    if (place == Carets::thin && rectangle) {
        // The control's mode switch also turns on extending a move by the keys; a second
        // one turns that back off.
        SendScintilla(SCI_SETSELECTIONMODE, static_cast<unsigned long>(SC_SEL_THIN));
        if (!extends) SendScintilla(SCI_SETSELECTIONMODE, static_cast<unsigned long>(SC_SEL_THIN));
    }
    // A line up or down then keeps the main caret's place on screen, as after the
    // control's command.
    SendScintilla(SCI_CHOOSECARETX);
    SendScintilla(SCI_SCROLLCARET);
}

void SourceEditor::undo()
{
    // Undo leaves one caret where the text came back, whatever was selected. A rectangle
    // of no width, as a deletion leaves it, keeps its corners where they stood while
    // the text changes under it, and would be laid out again over all its rows when the
    // line number column widens on the way: it goes first.
    if (SendScintilla(SCI_CANUNDO) && SendScintilla(SCI_GETSELECTIONMODE) == SC_SEL_THIN)
        SendScintilla(SCI_SETEMPTYSELECTION,
                      static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    QsciScintilla::undo();
}

bool SourceEditor::indent_rectangle(bool forwards)
{
    if (isReadOnly()) return false;
    const std::vector<RectangleRow> rows = rectangle_rows();
    if (rows.empty()) return false;
    const Indentation how = indentation_of_pane();
    change_rows(
        rows,
        [forwards, &how](RowLine& line, std::size_t from, std::size_t to, std::size_t caret) {
            return indent_row(line, from, to, caret, forwards, how);
        },
        Carets::each);
    return true;
}

long SourceEditor::delete_rectangle(Carets carets)
{
    const std::vector<RectangleRow> rows = rectangle_rows();
    if (isReadOnly() || std::all_of(rows.begin(), rows.end(), [](const RectangleRow& r) {
            return r.from == r.to;
        }))
        return -1;   // carets only: the control's Delete and Backspace at each
    change_rows(
        rows,
        [](RowLine& line, std::size_t from, std::size_t to, std::size_t) {
            line.erase(from, to - from);
            return from;
        },
        carets);
    return std::min_element(
               rows.begin(), rows.end(),
               [](const RectangleRow& a, const RectangleRow& b) { return a.from < b.from; })
        ->from;
}

}   // namespace platform
