#include "platform/source_editor_widget.h"
#include "tests/platform/ui/line_model.h"
#include "tests/platform/ui/marked_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Bookmarks, breakpoints and error marks follow their lines by one rule, whatever command changes
// the text. The control runs a seeded random sequence of edits (drags, Cut, Copy,
// Paste, Delete and Backspace runs, the control's line keys, typing, Tab and Shift+Tab
// over lines and at several carets, a re-lay of every line as Format Code makes it,
// Comment/Uncomment, Replace All, marks set and cleared, Undo and Redo), and after
// every step its marks must be those of the plain model below, written from the rule
// as the manual gives it, not from the control.
namespace {

using platform::SourceEditor;

constexpr unsigned bookmark = 1u << SourceEditor::bookmark;
constexpr unsigned breakpoint = 1u << SourceEditor::breakpoint;
constexpr unsigned error = 1u << SourceEditor::error_line;

// The model: a text is its lines, each with its text and its line end; a line is the
// same line for as long as it has the same id, and the marks belong to the id. Undo
// and Redo bring back the lines (the ids) a text had, and with them their marks: a
// line a command removed has, when Undo brings it back, the marks it had; a mark set
// or cleared since stays with the line it was set or cleared on.
using line_model::indented;
using line_model::Line;
using line_model::relaid;
using line_model::toggled;

// What a deletion takes that a move may put down again: the pieces with a line end
// it removes, in order (the whole lines, and first the rest of the line it starts in
// when it starts inside one), and the last line of a text without a final line end
// when its whole text goes.
struct Taken {
    struct Whole {
        std::string bytes;
        int id = 0;
        bool used = false;
        bool whole = true;   // a whole line, not the rest of one
    };
    std::vector<Whole> whole;
    std::optional<Whole> last;
    bool last_stays = false;   // the line it was on is still in the text (emptied)
};

// A text's lines with their ends: CR LF, a lone LF or a lone CR ends a line, and what
// follows the last line end is one more line (empty when the text ends in one).
std::vector<Line> split_lines(const std::string& t)
{
    std::vector<Line> out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\r' && t[i] != '\n') continue;
        const std::size_t n = t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
        out.push_back({0, t.substr(from, i - from), t.substr(i, n)});
        i += n - 1;
        from = i + 1;
    }
    out.push_back({0, t.substr(from), ""});
    return out;
}

class Model {
public:
    std::vector<Line> lines;
    std::map<int, unsigned> marks;

    explicit Model(const std::string& text, const std::vector<unsigned>& fixture_marks)
    {
        for (Line l : split_lines(text)) {
            l.id = next_id++;
            marks[l.id] = lines.size() < fixture_marks.size() ? fixture_marks[lines.size()] : 0;
            lines.push_back(l);
        }
    }
    std::string text() const { return line_model::text_of(lines); }
    long start(int line) const { return line_model::start_of(lines, line); }
    // The line holding `pos`: from its start to the end of its text.
    int line_at(long pos) const { return line_model::line_at(lines, pos); }
    int line_with_id(int id) const
    {
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            if (lines[i].id == id) return i;
        return -1;
    }

    // A deletion of [a, b). From inside a line it joins the lines whose starts it
    // removes to that line, which stays the line it was; from a line start it
    // removes the whole lines it passes, and the line where it ends stays itself
    // (its head deleted, as typing at its start would).
    Taken remove(long a, long b)
    {
        const int la = line_at(a), lb = line_at(b);
        const long sa = start(la), sb = start(lb);
        Taken t;
        for (int l = la; l <= lb; ++l) {
            const long s = start(l);
            const long size = static_cast<long>(lines[l].text.size() + lines[l].end.size());
            if (s + size > b || lines[l].end.empty()) continue;
            if (s >= a) t.whole.push_back({lines[l].text + lines[l].end, lines[l].id});
            else
                t.whole.push_back(
                    {lines[l].text.substr(static_cast<std::size_t>(a - s)) + lines[l].end, 0, false,
                     false});
        }
        const long total = static_cast<long>(text().size());
        const Line& last = lines.back();
        if (lb + 1 == static_cast<int>(lines.size()) && last.end.empty() && b == total && sb >= a
            && !last.text.empty())
            t.last = Taken::Whole{last.text, last.id};
        const int kept = la < lb && a == sa ? lines[lb].id : lines[la].id;
        Line merged{kept,
                    lines[la].text.substr(0, static_cast<std::size_t>(a - sa))
                        + lines[lb].text.substr(static_cast<std::size_t>(b - sb)),
                    lines[lb].end};
        t.last_stays = t.last && t.last->id == kept;
        lines.erase(lines.begin() + la, lines.begin() + lb + 1);
        lines.insert(lines.begin() + la, merged);
        return t;
    }

    // An insertion of `t` at `p`. A line keeps its id with its first character: at
    // a line start the inserted whole lines come in before it; inside a line the
    // lines after the inserted text's first line end are new. `taken`, within one
    // move command: each inserted piece with a line end puts down the first piece of
    // the same bytes the command removed and has not put down yet; a whole line put
    // down at a line start is that line again, anywhere else it is joined (its id
    // gone); the last line of the text moved without a line end is left behind
    // (emptied, a new line) unless it lands where it was.
    void insert(long p, const std::string& t, Taken* taken = nullptr)
    {
        const int l = line_at(p);
        const std::size_t off = static_cast<std::size_t>(p - start(l));
        const std::vector<Line> pieces = split_lines(t);
        const Line old = lines[l];
        const std::string head = old.text.substr(0, off), tail = old.text.substr(off);
        const bool ends_text = l + 1 == static_cast<int>(lines.size()) && tail.empty();
        const std::string& final_text = pieces.back().text;
        // Whether the final piece (no line end) is the moved last line, and where it lands.
        const bool final_is_last = taken && taken->last && !taken->last->used && !final_text.empty()
                                   && final_text == taken->last->bytes;
        const bool final_whole = (pieces.size() > 1 || off == 0) && ends_text;
        if (final_is_last) taken->last->used = true;
        if (pieces.size() == 1) {
            lines[l].text.insert(off, t);
        } else {
            const auto put_down = [&](const Line& piece) -> const Taken::Whole* {
                if (taken)
                    for (Taken::Whole& w : taken->whole)
                        if (!w.used && w.bytes == piece.text + piece.end) {
                            w.used = true;
                            return &w;
                        }
                return nullptr;
            };
            const auto id_of_whole = [&](const Line& piece) {
                const Taken::Whole* w = put_down(piece);
                return w && w->whole ? w->id : next_id++;
            };
            std::vector<Line> made;
            int first_id = old.id;
            if (off == 0) first_id = id_of_whole(pieces[0]);
            else put_down(pieces[0]);
            made.push_back({first_id, head + pieces[0].text, pieces[0].end});
            for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
                made.push_back({id_of_whole(pieces[i]), pieces[i].text, pieces[i].end});
            int last_id = off == 0 ? old.id : next_id++;
            if (final_is_last && final_whole && !taken->last_stays && off != 0)
                last_id = taken->last->id;
            made.push_back({last_id, final_text + tail, old.end});
            lines.erase(lines.begin() + l);
            lines.insert(lines.begin() + l, made.begin(), made.end());
        }
        if (final_is_last && !final_whole && taken->last_stays) {
            // The line the moved last line left is a new, empty line.
            const int left = line_with_id(taken->last->id);
            if (left >= 0) lines[left].id = next_id++;
        }
    }

    void toggle(int line, unsigned kind) { marks[lines[line].id] ^= kind; }
    unsigned marks_on(int line) const
    {
        const auto it = marks.find(lines[line].id);
        return it == marks.end() ? 0 : it->second;
    }

    // A command changed the text: its lines before it are one Undo step.
    void command_ran(const std::vector<Line>& before)
    {
        undo.push_back(before);
        redo.clear();
    }
    bool undo_step()
    {
        if (undo.empty()) return false;
        redo.push_back(lines);
        lines = undo.back();
        undo.pop_back();
        return true;
    }
    bool redo_step()
    {
        if (redo.empty()) return false;
        undo.push_back(lines);
        lines = redo.back();
        redo.pop_back();
        return true;
    }
    std::size_t undo_depth() const { return undo.size(); }

private:
    int next_id = 1;
    std::vector<std::vector<Line>> undo, redo;
};

std::string bytes_of(const QByteArray& b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::unique_ptr<QMimeData> copy_of(const QMimeData* m)
{
    auto c = std::make_unique<QMimeData>();
    if (m)
        for (const QString& f : m->formats()) c->setData(f, m->data(f));
    return c;
}

// The fixtures' marks by line: on the first fixture LD A,1 bookmarked, LD C,3 a
// breakpoint, LD D,4 a bookmark, LD B,2 both; on the second the first NOP bookmarked,
// the second a breakpoint, and the last line, of blanks, both. Error marks, one more
// kind, on ORG, LD C,3 and HALT (the second fixture: ORG, the second NOP and its last
// NOP).
const std::vector<unsigned> fixture_marks = {error,
                                             bookmark,
                                             breakpoint | error,
                                             bookmark,
                                             bookmark | breakpoint,
                                             error,
                                             bookmark | breakpoint};

class EditRun {
public:
    // `toggles`: marks are set and cleared on the way; `undo`: the control keeps an
    // undo history (without one, an action ends when the events are next processed).
    // `in_place`: only the commands that change lines in place, marks set and
    // cleared, Undo and Redo.
    EditRun(unsigned seed, const std::string& fixture, bool toggles, bool undo = true,
            bool in_place = false)
        : m_seed(seed), m_toggles(toggles), m_undo(undo), m_in_place(in_place), m_random(seed),
          m_model(fixture, fixture_marks)
    {
        platform::EditorPaneSettings settings;
        settings.undo_levels = undo ? 10 : 0;
        m_pane.apply_settings(settings);
        m_pane.set_syntax_language(platform::SyntaxLanguage::assembler);
        m_pane.finish_setup();
        m_pane.resize(1600, 1400);
        m_pane.show();
        m_pane.load_file_bytes(QByteArray::fromStdString(fixture), false);
        std::vector<int> errors;
        for (int l = 0; l < static_cast<int>(fixture_marks.size()); ++l) {
            if (fixture_marks[l] & bookmark) m_pane.toggle_bookmark(l + 1);
            if (fixture_marks[l] & breakpoint) m_pane.toggle_breakpoint(l + 1);
            if (fixture_marks[l] & error) errors.push_back(l + 1);
        }
        m_pane.set_error_lines(errors);
        QApplication::clipboard()->clear();
        QObject::connect(
            &m_pane, &QsciScintillaBase::SCN_MODIFIED, &m_pane,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                if (type
                    & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))
                    ++m_changes;
            });
    }

    // Runs `steps` random edits, checking after each; false at the first difference.
    bool steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_step = i;
            if (!one_step()) return false;
            if (!m_undo) QCoreApplication::processEvents();
            if (!agrees()) return false;
        }
        return true;
    }
    // Undo to the start, checking after each step.
    bool undo_all()
    {
        m_what = "Undo back to the start";
        while (m_model.undo_step()) {
            m_pane.undo_edit();
            if (!agrees()) return false;
        }
        if (m_pane.isUndoAvailable()) return fail("the control can undo further than the model");
        return true;
    }
    std::vector<unsigned> pane_marks() const
    {
        std::vector<unsigned> m;
        for (int l = 0; l < m_pane.lines(); ++l)
            m.push_back(static_cast<unsigned>(m_pane.markersAtLine(l)) & (bookmark | breakpoint));
        for (const int l : m_pane.error_lines()) m[static_cast<std::size_t>(l - 1)] |= error;
        return m;
    }
    const std::string& failure() const { return m_failure; }
    std::string text() const { return bytes_of(m_pane.editor_bytes()); }

private:
    long length() const { return static_cast<long>(m_model.text().size()); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }

    // A place a caret can stand: never between a CR and its LF.
    bool caret_place(long p) const
    {
        const std::string t = m_model.text();
        return p == 0 || p >= static_cast<long>(t.size()) || !(t[p - 1] == '\r' && t[p] == '\n');
    }
    long place()
    {
        const int lines = static_cast<int>(m_model.lines.size());
        const int line = pick(lines);
        const int kind = pick(10);
        if (kind < 4) return m_model.start(line);
        if (kind < 5) return length();
        if (kind < 6) return 0;
        if (kind < 7)
            return m_model.start(line) + static_cast<long>(m_model.lines[line].text.size());
        long p;
        do p = pick(static_cast<int>(length()) + 1);
        while (!caret_place(p));
        return p;
    }
    // A range [a, b), a < b, mostly of a few lines or less; false when the text is empty.
    bool range(long& a, long& b)
    {
        if (length() == 0) return false;
        for (int tries = 0; tries < 50; ++tries) {
            a = place();
            const int line = m_model.line_at(a);
            const int lines = static_cast<int>(m_model.lines.size());
            const int later = std::min(lines - 1, line + 1 + pick(3));
            const int kind = pick(20);
            if (kind < 7) b = later > line ? m_model.start(later) : length();
            else if (kind < 12)
                b = a + 1 + pick(static_cast<int>(m_model.lines[line].text.size()) + 1);
            else if (kind < 15)
                b = m_model.start(later) + static_cast<long>(m_model.lines[later].text.size());
            else if (kind < 17) b = length();
            else b = place();
            b = std::min(b, length());
            if (!caret_place(b)) ++b;
            if (a > b) std::swap(a, b);
            if (a < b) return true;
        }
        return false;
    }
    void select(long a, long b)
    {
        m_pane.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(a), b);
    }
    QPoint point_of(long pos)
    {
        m_pane.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
        m_pane.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
        return {static_cast<int>(
                    m_pane.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos))
                    + 1,
                static_cast<int>(
                    m_pane.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos))
                    + 2};
    }
    std::string bytes(long a, long b) const
    {
        return m_model.text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    }
    // The run of a key from the caret or over the selection [a, b): what the model
    // deletes for each press. The presses from the caret are one Undo step, as the
    // control joins them; the deletion of a selection is a step of its own.
    void key_run(long a, long b, bool back, int presses)
    {
        std::vector<Line> before = m_model.lines;
        bool changed = false;
        long caret = b;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(&m_pane, back ? Qt::Key_Backspace : Qt::Key_Delete);
            const std::string t = m_model.text();
            if (i == 0 && a < b) {
                m_model.remove(a, b);
                caret = a;
                m_model.command_ran(before);
                before = m_model.lines;
                continue;
            }
            if (back && caret > 0) {
                const long n =
                    caret >= 2 && t.compare(static_cast<std::size_t>(caret - 2), 2, "\r\n") == 0
                        ? 2
                        : 1;
                m_model.remove(caret - n, caret);
                caret -= n;
                changed = true;
            } else if (!back && caret < static_cast<long>(t.size())) {
                const long n = t.compare(static_cast<std::size_t>(caret), 2, "\r\n") == 0 ? 2 : 1;
                m_model.remove(caret, caret + n);
                changed = true;
            }
        }
        if (changed) m_model.command_ran(before);
    }

    bool one_step()
    {
        const std::vector<Line> before = m_model.lines;
        bool changed = false;
        long a = 0, b = 0;
        std::ostringstream what;
        // Long texts get shorter: deletions only; short ones get lines from elsewhere.
        const bool shorten = length() > 400 || m_model.lines.size() > 30;
        if (!m_in_place && (length() < 60 || m_model.lines.size() < 6) && chance(50)) {
            static const char* const lines[] = {"\tLD E,5\r\n",         "\tNOP\r\n", "\tLD C,3\r\n",
                                                "LOOP:\tDJNZ LOOP\r\n", "\tHALT",    "\r\n"};
            m_clipboard.clear();
            for (int n = 1 + pick(3); n > 0; --n) m_clipboard += lines[pick(6)];
            QApplication::clipboard()->setText(QString::fromLatin1(m_clipboard));
            a = b = place();
            what << "Paste of other lines at " << a;
            select(a, b);
            m_pane.paste_clipboard();
            m_model.insert(a, m_clipboard);
            m_model.command_ran(before);
            m_pane.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
            m_what = what.str();
            return true;
        }
        int kind = pick(125);
        if (m_in_place) {
            kind = chance(60) ? 100 + pick(25) : 80 + pick(20);
            // Several carets may empty a line between a lone CR and an LF, joining them.
            if (kind >= 106 && kind < 110) return true;
        }
        if (kind < 30) {   // a drag of a range to a place
            if (!range(a, b)) return true;
            const long to = place();
            what << "drag [" << a << "," << b << ") to " << to;
            select(a, b);
            const std::unique_ptr<QMimeData> kept = copy_of(QApplication::clipboard()->mimeData());
            m_pane.copy_selection();
            const std::unique_ptr<QMimeData> dragged =
                copy_of(QApplication::clipboard()->mimeData());
            QApplication::clipboard()->setMimeData(copy_of(kept.get()).release());
            const QPoint at = point_of(to);
            if (m_pane.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                     static_cast<unsigned long>(at.x()), static_cast<long>(at.y()))
                != to)
                return fail(what.str() + ": the drop point does not reach its place");
            select(a, b);
            m_pane.drop_at(at, dragged.get(), true, true);
            if (to < a || to > b) {   // onto its own selection it changes nothing
                const std::string moved = bytes(a, b);
                Taken taken = m_model.remove(a, b);
                m_model.insert(to > b ? to - (b - a) : to, moved, &taken);
                changed = true;
            }
        } else if (kind < 37) {   // Cut
            if (!range(a, b)) return true;
            what << "Cut [" << a << "," << b << ")";
            select(a, b);
            m_clipboard = bytes(a, b);
            m_pane.cut_selection();
            m_model.remove(a, b);
            changed = true;
        } else if (kind < 41) {   // Copy
            if (!range(a, b)) return true;
            what << "Copy [" << a << "," << b << ")";
            select(a, b);
            m_clipboard = bytes(a, b);
            m_pane.copy_selection();
        } else if (kind < 50) {   // Paste, over a selection or at the caret
            if (m_clipboard.empty() || shorten) return true;
            a = b = place();
            if (chance(50) && !range(a, b)) return true;
            what << "Paste over [" << a << "," << b << ")";
            select(a, b);
            m_pane.paste_clipboard();
            Taken taken;
            if (a < b) taken = m_model.remove(a, b);
            m_model.insert(a, m_clipboard, &taken);
            changed = true;
        } else if (kind < 66) {   // Delete or Backspace runs
            const bool back = kind >= 58;
            a = b = place();
            if (chance(30) && !range(a, b)) return true;
            const int presses = 1 + pick(4);
            what << (back ? "Backspace" : "Delete") << " x" << presses << " from [" << a << "," << b
                 << ")";
            select(a, b);
            key_run(a, b, back, presses);
        } else if (kind < 69) {   // the control's transpose key
            a = b = place();
            what << "Ctrl+T at " << a;
            select(a, b);
            QTest::keyClick(&m_pane, Qt::Key_T, Qt::ControlModifier);
        } else if (kind < 74) {   // the control's line cut and line delete
            a = b = place();
            const bool cut = chance(50);
            what << (cut ? "Ctrl+L" : "Ctrl+Shift+L") << " at " << a;
            select(a, b);
            const int line = m_model.line_at(a);
            const long from = m_model.start(line);
            const long to = line + 1 < static_cast<int>(m_model.lines.size())
                                ? m_model.start(line + 1)
                                : length();
            QTest::keyClick(&m_pane, Qt::Key_L,
                            cut ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            if (from < to) {
                if (cut) m_clipboard = bytes(from, to);
                m_model.remove(from, to);
                changed = true;
            }
        } else if (kind < 80) {   // typing a letter or a line end, over a selection or not
            if (shorten) return true;
            a = b = place();
            if (chance(20) && !range(a, b)) return true;
            const bool enter = chance(40);
            what << "typing " << (enter ? "Enter" : "x") << " over [" << a << "," << b << ")";
            select(a, b);
            QTest::keyClick(&m_pane, enter ? Qt::Key_Return : Qt::Key_X);
            // Typing is no move: nothing it removed comes back by its bytes.
            if (a < b) m_model.remove(a, b);
            m_model.insert(a, enter ? "\r\n" : "x");
            changed = true;
        } else if (kind >= 100) {   // a command that changes lines in place
            if (!in_place(kind - 100, what)) return false;
        } else if (kind < 88) {   // a mark set or cleared
            if (!m_toggles) return true;
            const int line = pick(static_cast<int>(m_model.lines.size()));
            const bool book = chance(50);
            what << "toggle " << (book ? "bookmark" : "breakpoint") << " on line " << line + 1;
            book ? m_pane.toggle_bookmark(line + 1) : m_pane.toggle_breakpoint(line + 1);
            m_model.toggle(line, book ? bookmark : breakpoint);
        } else if (!m_undo) {
            return true;
        } else if (kind < 95) {
            what << "Undo";
            m_pane.undo_edit();
            m_model.undo_step();
        } else {
            what << "Redo";
            m_pane.redo_edit();
            m_model.redo_step();
        }
        if (changed) m_model.command_ran(before);
        // The next command is a step of its own: a run of the same key would join the
        // step before, which the model does not follow.
        m_pane.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
        m_what = what.str();
        return true;
    }

    // The lines of the model from `first` to `last` made `now` (as many lines), each
    // the same line as before: the commands that change lines in place.
    void relay(int first, int last, const std::vector<std::string>& now)
    {
        for (int l = first; l <= last; ++l) m_model.lines[l].text = now[l - first];
    }
    std::vector<std::string> texts(int first, int last) const
    {
        std::vector<std::string> t;
        for (int l = first; l <= last; ++l) t.push_back(m_model.lines[l].text);
        return t;
    }

    // Tab and Shift+Tab over lines and at several carets, a re-lay of every line,
    // Comment/Uncomment, Replace All: each line keeps its marks.
    bool in_place(int kind, std::ostringstream& what)
    {
        const std::vector<Line> before = m_model.lines;
        const std::string text_before = m_model.text();
        const int count = static_cast<int>(m_model.lines.size());
        bool typed = false;
        if (kind < 6) {   // Tab or Shift+Tab over a selection of several lines
            long a = 0, b = 0;
            if (!range(a, b)) return true;
            const int la = m_model.line_at(a);
            int lb = m_model.line_at(b);
            if (la == lb) return true;
            const bool forwards = kind < 3;
            what << (forwards ? "Tab" : "Shift+Tab") << " over [" << a << "," << b << ")";
            select(a, b);
            QTest::keyClick(&m_pane, forwards ? Qt::Key_Tab : Qt::Key_Backtab,
                            forwards ? Qt::NoModifier : Qt::ShiftModifier);
            if (m_model.start(lb) == b) --lb;   // the line the selection ends at the start of
            std::vector<std::string> now;
            for (const std::string& l : texts(la, lb)) now.push_back(indented(l, forwards));
            relay(la, lb, now);
        } else if (kind < 10) {   // Tab, Shift+Tab or typing at several carets
            if (length() == 0) return true;
            const long a = place(), b = place();
            if (m_model.line_at(a) == m_model.line_at(b)) return true;
            const int key = kind - 6;
            what << (key == 0   ? "Tab"
                     : key == 1 ? "Shift+Tab"
                                : "typing x")
                 << " at the carets of [" << a << "," << b << ")";
            m_pane.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR,
                                 static_cast<unsigned long>(a));
            m_pane.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                                 static_cast<unsigned long>(b));
            const int changes_before = m_changes;
            if (key == 1) QTest::keyClick(&m_pane, Qt::Key_Backtab, Qt::ShiftModifier);
            else QTest::keyClick(&m_pane, key == 0 ? Qt::Key_Tab : Qt::Key_X);
            // A step even where it put back what it took: the control's changes say so.
            typed = m_changes > changes_before;
            // The control changes each line within itself: the model takes its text.
            const std::vector<Line> now = split_lines(text());
            if (static_cast<int>(now.size()) != count)
                return fail(what.str() + ": the carets changed the line count");
            for (int l = 0; l < count; ++l) {
                if (now[l].end != m_model.lines[l].end)
                    return fail(what.str() + ": the carets changed a line end");
                m_model.lines[l].text = now[l].text;
            }
        } else if (kind < 14) {   // Format Code: every line re-laid in one rewrite
            what << "a re-lay of every line";
            std::vector<std::string> now;
            for (const std::string& l : texts(0, count - 1)) now.push_back(relaid(l));
            relay(0, count - 1, now);
            m_pane.rewrite_text(m_model.text());
        } else if (kind < 19) {   // Comment/Uncomment over the lines of a selection
            long a = place(), b = a;
            if (chance(70) && !range(a, b)) return true;
            what << "Comment/Uncomment over [" << a << "," << b << ")";
            select(a, b);
            int la = m_model.line_at(a), lb = m_model.line_at(b);
            if (lb > la && m_model.start(lb) == b) --lb;
            m_pane.begin_update();
            m_pane.select_whole_lines();
            const QString selected = m_pane.selected_text();
            if (!selected.isEmpty()) {
                relay(la, lb, toggled(texts(la, lb)));
                std::string now;
                for (int l = la; l <= lb; ++l)
                    now += m_model.lines[l].text + (l < lb ? m_model.lines[l].end : "");
                m_pane.set_selected_text(
                    QString::fromLatin1(now.data(), static_cast<qsizetype>(now.size())));
            }
            m_pane.end_update();
        } else {   // Replace All, the same text included
            static const char* const pairs[][2] = {{"NOP", "NOP"},  {"nop", "NOP"}, {"LD", "LD"},
                                                   {"ld", "LDX"},   {"\t", "\t"},   {",", ", "},
                                                   {"HALT", "halt"}};
            const auto& p = pairs[pick(7)];
            what << "Replace All of " << p[0] << " by " << p[1];
            const int hits =
                m_pane.replace_all(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
            const int found = line_model::replaced_all(m_model.lines, p[0], p[1]);
            if (hits != found) return fail(what.str() + ": the count differs");
        }
        if (typed || m_model.text() != text_before) m_model.command_ran(before);
        return true;
    }

    bool agrees()
    {
        if (text() != m_model.text()) return fail("the text differs");
        std::vector<unsigned> expected;
        for (int l = 0; l < static_cast<int>(m_model.lines.size()); ++l)
            expected.push_back(m_model.marks_on(l));
        if (pane_marks() != expected) return fail("the marks differ");
        return true;
    }
    bool fail(const std::string& why)
    {
        std::ostringstream s;
        s << "seed " << m_seed << ", step " << m_step << " (" << m_what << "): " << why
          << "\ncontrol text: " << escaped(text()) << "\nmodel text:   " << escaped(m_model.text())
          << "\ncontrol marks: " << listed(pane_marks()) << "\nmodel marks:   ";
        std::vector<unsigned> expected;
        for (int l = 0; l < static_cast<int>(m_model.lines.size()); ++l)
            expected.push_back(m_model.marks_on(l));
        s << listed(expected);
        m_failure = s.str();
        return false;
    }
    static std::string escaped(const std::string& t)
    {
        std::string out;
        for (char c : t)
            out += c == '\r'   ? std::string("\\r")
                   : c == '\n' ? "\\n\n  "
                   : c == '\t' ? " "
                               : std::string(1, c);
        return out;
    }
    static std::string listed(const std::vector<unsigned>& m)
    {
        std::ostringstream s;
        for (unsigned k : m)
            s << (k & bookmark ? "B" : "-") << (k & breakpoint ? "K" : "-")
              << (k & error ? "E" : "-") << " ";
        return s.str();
    }

    unsigned m_seed;
    bool m_toggles;
    bool m_undo;
    bool m_in_place;
    std::mt19937 m_random;
    SourceEditor m_pane;
    Model m_model;
    std::string m_clipboard;
    int m_step = 0;
    int m_changes = 0;   // the changes of the text the control notified
    std::string m_what;
    std::string m_failure;
};

const std::string fixture_text =
    "\tORG 0\r\n\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n\tHALT";
// Identical lines, a line ended by a lone LF, and a last line of blanks (the TAB Enter
// leaves) without a line end.
const std::string blanks_fixture = "\tORG 0\r\n\tNOP\r\n\tNOP\r\n\tLD A,1\n\tNOP\r\n\tHALT\r\n\t";

// The fixture of a seed: the first with and without a final line end, the second.
std::string fixture_of(unsigned seed)
{
    return seed % 3 == 2 ? blanks_fixture : fixture_text + (seed % 3 == 1 ? "\r\n" : "");
}

// Every step agrees with the model, marks set and cleared on the way; Undo back to
// the start agrees too.
TEST(MarksModel, EveryEditAgreesWithTheRule)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string fixture = fixture_of(seed);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EditRun run(seed, fixture, true);
        ASSERT_TRUE(run.steps(2000)) << run.failure();
        ASSERT_TRUE(run.undo_all()) << run.failure();
        EXPECT_EQ(run.text(), fixture);
    }
}

// With no mark set or cleared on the way, Undo back to the start gives the
// fixture's marks exactly.
TEST(MarksModel, UndoBackToTheStartGivesTheFixturesMarks)
{
    for (const unsigned seed : {11u, 12u, 13u}) {
        const std::string fixture = fixture_of(seed);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EditRun run(seed, fixture, false);
        ASSERT_TRUE(run.steps(1000)) << run.failure();
        ASSERT_TRUE(run.undo_all()) << run.failure();
        EXPECT_EQ(run.text(), fixture);
        std::vector<unsigned> expected = fixture_marks;
        expected.resize(split_lines(fixture).size());
        EXPECT_EQ(run.pane_marks(), expected);
    }
}

// The faults the random runs found, each a row: a command, the text and marks it
// leaves, and Undo and Redo giving back exactly the text and marks before and after.
TEST(MarksModel, TheFaultsFoundAsRows)
{
    struct Row {
        const char* what;
        std::string text;
        std::vector<unsigned> marks;
        std::function<void(SourceEditor&)> run;
        std::string after;
        std::vector<unsigned> marks_after;
    };
    const auto select = [](SourceEditor& p, long a, long b) {
        p.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(a), b);
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](SourceEditor& p) {
            p.selectAll();
            QTest::keyClick(&p, k, m);
        };
    };
    // Lines 2 and 3 dragged whole and dropped inside line 5, between HA and LT.
    const auto drag_nops = [select](SourceEditor& p) {
        const QByteArray t = p.editor_bytes();
        const long from = t.indexOf("\tNOP"), to = t.indexOf("\tLD");
        select(p, from, to);
        p.copy_selection();
        const std::unique_ptr<QMimeData> dragged = copy_of(QApplication::clipboard()->mimeData());
        const long at = t.indexOf("LT");
        const QPoint point(
            static_cast<int>(p.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at))
                + 1,
            static_cast<int>(p.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at))
                + 2);
        select(p, from, to);
        p.drop_at(point, dragged.get(), true, true);
    };
    const std::string nops = "\tORG 0\r\n\tNOP\r\n\tNOP\r\n\tLD A,1\r\n\tHALT";
    const std::string dropped = "\tORG 0\r\n\tLD A,1\r\n\tHA\tNOP\r\n\tNOP\r\nLT";
    const unsigned both = bookmark | breakpoint;
    const Row rows[] = {
        {"Ctrl+A, Tab over a last line of blanks",
         "START:\r\n\tHALT\r\n\t",
         {0, 0, both},
         key(Qt::Key_Tab),
         "\tSTART:\r\n\t\tHALT\r\n\t\t",
         {0, 0, both}},
        {"Ctrl+A, Shift+Tab over a last line of blanks",
         "\tSTART:\r\n\t\tHALT\r\n\t\t",
         {0, 0, both},
         key(Qt::Key_Backtab, Qt::ShiftModifier),
         "START:\r\n\tHALT\r\n\t",
         {0, 0, both}},
        {"a re-lay of every line emptying a last line of blanks",
         "START:\r\n  HALT\r\n\t",
         {0, 0, both},
         [](SourceEditor& p) { p.rewrite_text("START:\r\n\tHALT\r\n"); },
         "START:\r\n\tHALT\r\n",
         {0, 0, both}},
        {"identical lines dropped inside a line, the first marked: it is the one joined",
         nops,
         {0, breakpoint},
         drag_nops,
         dropped,
         {0, 0, 0, 0, 0}},
        {"identical lines dropped inside a line, the second marked: it lands whole",
         nops,
         {0, 0, breakpoint},
         drag_nops,
         dropped,
         {0, 0, 0, breakpoint, 0}},
        {"whole lines made fewer up to a line start: the line after keeps its own",
         "A\r\nB\r\nC\r\nD",
         {0, bookmark, 0, breakpoint},
         [select](SourceEditor& p) {
             select(p, 0, 9);
             p.set_selected_text(QStringLiteral("X\r\n"));
         },
         "X\r\nD",
         {0, breakpoint}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SourceEditor pane;
        pane.resize(800, 400);
        pane.show();
        pane.load_file_bytes(QByteArray::fromStdString(r.text), false);
        const auto marks = [&pane] {
            std::vector<unsigned> m;
            for (int l = 0; l < pane.lines(); ++l)
                m.push_back(static_cast<unsigned>(pane.markersAtLine(l)) & (bookmark | breakpoint));
            return m;
        };
        for (std::size_t l = 0; l < r.marks.size(); ++l) {
            if (r.marks[l] & bookmark) pane.toggle_bookmark(static_cast<int>(l) + 1);
            if (r.marks[l] & breakpoint) pane.toggle_breakpoint(static_cast<int>(l) + 1);
        }
        std::vector<unsigned> before = r.marks;
        before.resize(static_cast<std::size_t>(pane.lines()));
        pane.setFocus();
        r.run(pane);
        EXPECT_EQ(bytes_of(pane.editor_bytes()), r.after);
        EXPECT_EQ(marks(), r.marks_after);
        pane.undo_edit();
        EXPECT_EQ(bytes_of(pane.editor_bytes()), r.text);
        EXPECT_EQ(marks(), before);
        EXPECT_FALSE(pane.isUndoAvailable()) << "more than one Undo step";
        pane.redo_edit();
        EXPECT_EQ(bytes_of(pane.editor_bytes()), r.after);
        EXPECT_EQ(marks(), r.marks_after);
    }
}

// The commands that change lines in place keep each line's own line end, a lone CR
// too, and each line its marks, through Undo and Redo. (A lone CR that another change
// puts before an LF joins the two into one line end, which the model does not follow:
// only these commands run here.)
TEST(MarksModel, CommandsInPlaceKeepEachLinesOwnLineEnd)
{
    const std::string fixture = "\tORG 0\r\n\tNOP\r\tNOP\n\tLD A,1\r\n\tNOP\r\r\n\tHALT\n\t";
    for (const unsigned seed : {31u, 32u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EditRun run(seed, fixture, true, true, true);
        ASSERT_TRUE(run.steps(1000)) << run.failure();
        ASSERT_TRUE(run.undo_all()) << run.failure();
        EXPECT_EQ(run.text(), fixture);
    }
}

// Without an undo history the marks follow their lines all the same.
TEST(MarksModel, WithoutAnUndoHistoryEveryEditAgreesWithTheRule)
{
    for (const unsigned seed : {21u, 22u, 23u}) {
        const std::string fixture = fixture_of(seed);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EditRun run(seed, fixture, true, false);
        ASSERT_TRUE(run.steps(1000)) << run.failure();
    }
}

}   // namespace

namespace {

// Over a rectangle from the first line to the last, each row changed within its own
// line: Tab, Shift+Tab at carets, Delete and a paste of the same rectangle leave every
// line its marks, error marks included; a paste of a taller rectangle adds lines at the
// end, unmarked. Undo gives back the text and the marks, Redo the command's again.
TEST(MarksModel, RectangleCommandsKeepEveryLinesMarks)
{
    using B = QsciScintillaBase;
    const std::string text = "\tORG 0\r\n\tLD A,1\r\n  LD C,3\r\nLOOP:\tNOP\r\n\tLD B,2\r\n\tHALT";
    const std::vector<unsigned> marks = {error, bookmark,         breakpoint | error,
                                         0,     bookmark | error, breakpoint};
    // A rectangle from the first line's start to `column` of the last line.
    const auto rectangle = [](SourceEditor& p, long column) {
        const long last =
            p.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(p.lines() - 1));
        p.SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, 0UL);
        p.SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET,
                        static_cast<unsigned long>(last + column));
    };
    const auto paste_rows = [](SourceEditor& p, const QByteArray& rows) {
        auto* mime = new QMimeData;
        mime->setText(QString::fromLatin1(rows));
        mime->setData(QStringLiteral("text/x-qscintilla-rectangular"), {});
        QApplication::clipboard()->setMimeData(mime);
        p.paste_clipboard();
    };
    struct Row {
        const char* what;
        std::function<void(SourceEditor&)> run;
        int lines_added;
    };
    const Row rows[] = {
        {"Tab",
         [&](SourceEditor& p) {
             rectangle(p, 3);
             QTest::keyClick(&p, Qt::Key_Tab);
         },
         0},
        {"Shift+Tab at carets",
         [&](SourceEditor& p) {
             rectangle(p, 0);
             QTest::keyClick(&p, Qt::Key_Backtab, Qt::ShiftModifier);
         },
         0},
        {"Delete",
         [&](SourceEditor& p) {
             rectangle(p, 3);
             QTest::keyClick(&p, Qt::Key_Delete);
         },
         0},
        {"a paste over the same rectangle",
         [&](SourceEditor& p) {
             rectangle(p, 3);
             paste_rows(p, "ab\r\ncd\r\nef\r\ngh\r\nij\r\nkl\r\n");
         },
         0},
        {"a paste of a taller rectangle",
         [&](SourceEditor& p) {
             p.set_caret_position(2);
             paste_rows(p, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
         },
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SourceEditor pane;
        marked_pane::load(pane, QByteArray::fromStdString(text), marks);
        const auto marks_now = [&pane] { return marked_pane::marks_of(pane); };
        pane.setFocus();
        r.run(pane);
        const std::string after = bytes_of(pane.editor_bytes());
        ASSERT_NE(after, text);
        std::vector<unsigned> expected = marks;
        expected.resize(marks.size() + static_cast<std::size_t>(r.lines_added), 0u);
        EXPECT_EQ(marks_now(), expected);
        pane.undo_edit();
        EXPECT_EQ(bytes_of(pane.editor_bytes()), text);
        EXPECT_EQ(marks_now(), marks);
        EXPECT_FALSE(pane.isUndoAvailable()) << "more than one Undo step";
        pane.redo_edit();
        EXPECT_EQ(bytes_of(pane.editor_bytes()), after);
        EXPECT_EQ(marks_now(), expected);
    }
}

}   // namespace
