#include "platform/source_editor_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <optional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Bookmarks and breakpoints follow their lines by one rule, whatever command changes
// the text. The control runs a seeded random sequence of edits (drags, Cut, Copy,
// Paste, Delete and Backspace runs, the control's line keys, typing, marks set and
// cleared, Undo and Redo), and after every step its marks must be those of the plain
// model below, written from the rule as the manual gives it, not from the control.
namespace {

using platform::SourceEditor;

constexpr unsigned bookmark = 1u << SourceEditor::bookmark;
constexpr unsigned breakpoint = 1u << SourceEditor::breakpoint;

// The model: a text is its lines, each with its text and its line end; a line is the
// same line for as long as it has the same id, and the marks belong to the id. Undo
// and Redo bring back the lines (the ids) a text had, and with them their marks: a
// line a command removed has, when Undo brings it back, the marks it had; a mark set
// or cleared since stays with the line it was set or cleared on.
struct Line {
    int id = 0;
    std::string text, end;
};

// What a deletion takes that a move may put down again: the whole lines it removes
// (text and line end), and the last line of a text without a final line end when its
// whole text goes.
struct Taken {
    struct Whole {
        std::string bytes;
        int id = 0;
        bool used = false;
    };
    std::vector<Whole> whole;
    std::optional<Whole> last;
    bool last_stays = false;   // the line it was on is still in the text (emptied)
};

class Model {
public:
    std::vector<Line> lines;
    std::map<int, unsigned> marks;

    explicit Model(const std::string& text, const std::vector<unsigned>& fixture_marks)
    {
        std::size_t p = 0;
        for (;;) {
            const std::size_t e = text.find("\r\n", p);
            Line l{next_id++, text.substr(p, e == std::string::npos ? e : e - p),
                   e == std::string::npos ? "" : "\r\n"};
            marks[l.id] = lines.size() < fixture_marks.size() ? fixture_marks[lines.size()] : 0;
            lines.push_back(l);
            if (e == std::string::npos) break;
            p = e + 2;
        }
    }
    std::string text() const
    {
        std::string t;
        for (const Line& l : lines) t += l.text + l.end;
        return t;
    }
    long start(int line) const
    {
        long s = 0;
        for (int i = 0; i < line; ++i)
            s += static_cast<long>(lines[i].text.size() + lines[i].end.size());
        return s;
    }
    // The line holding `pos`: from its start to the end of its text.
    int line_at(long pos) const
    {
        for (int i = 0; i + 1 < static_cast<int>(lines.size()); ++i)
            if (pos <= start(i) + static_cast<long>(lines[i].text.size())) return i;
        return static_cast<int>(lines.size()) - 1;
    }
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
            if (s >= a && s + size <= b && !lines[l].end.empty())
                t.whole.push_back({lines[l].text + lines[l].end, lines[l].id});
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
    // command (a move): an inserted whole line, landing at a line start, that is one
    // the command removed is that line again; the last line of the text moved
    // without a line end is left behind (emptied, a new line) unless it lands where
    // it was.
    void insert(long p, const std::string& t, Taken* taken = nullptr)
    {
        const int l = line_at(p);
        const std::size_t off = static_cast<std::size_t>(p - start(l));
        std::vector<Line> pieces;
        for (std::size_t q = 0;;) {
            const std::size_t e = t.find("\r\n", q);
            pieces.push_back({0, t.substr(q, e == std::string::npos ? e : e - q),
                              e == std::string::npos ? "" : "\r\n"});
            if (e == std::string::npos) break;
            q = e + 2;
        }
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
            const auto id_of_whole = [&](const Line& piece) {
                if (taken)
                    for (Taken::Whole& w : taken->whole)
                        if (!w.used && w.bytes == piece.text + piece.end) {
                            w.used = true;
                            return w.id;
                        }
                return next_id++;
            };
            std::vector<Line> made;
            made.push_back(
                {off == 0 ? id_of_whole(pieces[0]) : old.id, head + pieces[0].text, pieces[0].end});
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

// The fixture's marks: LD A,1 bookmarked, LD C,3 a breakpoint, LD D,4 a
// bookmark, LD B,2 both.
const std::vector<unsigned> fixture_marks = {
    0, bookmark, breakpoint, bookmark, bookmark | breakpoint, 0};

class EditRun {
public:
    // `toggles`: marks are set and cleared on the way; `undo`: the control keeps an
    // undo history (without one, an action ends when the events are next processed).
    EditRun(unsigned seed, const std::string& fixture, bool toggles, bool undo = true)
        : m_seed(seed), m_toggles(toggles), m_undo(undo), m_random(seed),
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
        for (int l = 0; l < static_cast<int>(fixture_marks.size()); ++l) {
            if (fixture_marks[l] & bookmark) m_pane.toggle_bookmark(l + 1);
            if (fixture_marks[l] & breakpoint) m_pane.toggle_breakpoint(l + 1);
        }
        QApplication::clipboard()->clear();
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
        if ((length() < 60 || m_model.lines.size() < 6) && chance(50)) {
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
        const int kind = pick(100);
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
            Taken taken;
            if (a < b) taken = m_model.remove(a, b);
            m_model.insert(a, enter ? "\r\n" : "x", &taken);
            changed = true;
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
        for (unsigned k : m) s << (k & bookmark ? "B" : "-") << (k & breakpoint ? "K" : "-") << " ";
        return s.str();
    }

    unsigned m_seed;
    bool m_toggles;
    bool m_undo;
    std::mt19937 m_random;
    SourceEditor m_pane;
    Model m_model;
    std::string m_clipboard;
    int m_step = 0;
    std::string m_what;
    std::string m_failure;
};

const std::string fixture_text =
    "\tORG 0\r\n\tLD A,1\r\n\tLD C,3\r\n\tLD D,4\r\n\tLD B,2\r\n\tHALT";

// Every step agrees with the model, marks set and cleared on the way; Undo back to
// the start agrees too. The fixture with and without a final line end.
TEST(MarksModel, EveryEditAgreesWithTheRule)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string fixture = fixture_text + (seed % 2 == 0 ? "\r\n" : "");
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
    for (const unsigned seed : {11u, 12u}) {
        const std::string fixture = fixture_text + (seed % 2 == 0 ? "\r\n" : "");
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EditRun run(seed, fixture, false);
        ASSERT_TRUE(run.steps(1000)) << run.failure();
        ASSERT_TRUE(run.undo_all()) << run.failure();
        EXPECT_EQ(run.text(), fixture);
        std::vector<unsigned> expected = fixture_marks;
        if (seed % 2 == 0) expected.push_back(0);   // the empty line after the final line end
        EXPECT_EQ(run.pane_marks(), expected);
    }
}

// Without an undo history the marks follow their lines all the same.
TEST(MarksModel, WithoutAnUndoHistoryEveryEditAgreesWithTheRule)
{
    for (const unsigned seed : {21u, 22u}) {
        const std::string fixture = fixture_text + (seed % 2 == 0 ? "\r\n" : "");
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        EditRun run(seed, fixture, true, false);
        ASSERT_TRUE(run.steps(1000)) << run.failure();
    }
}

}   // namespace
