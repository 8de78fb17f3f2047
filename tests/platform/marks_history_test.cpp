#include "platform/marks_history.h"
#include "platform/plain_text.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::ChangeBy;
using platform::LineMarks;
using platform::MarksHistory;

constexpr unsigned bookmark = 1, breakpoint = 2;

// A text and its line marks as the editor control keeps them: a line start deleted
// merges the line's marks into the line before, lines put in at a line start come
// before that line's marks. It tells the history of every change as the editor does,
// and its undo history holds the history's tokens where the editor puts them: after
// the change each belongs to.
class Pane : public LineMarks {
public:
    explicit Pane(std::string t) : text(std::move(t))
    {
        marks.assign(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1), 0u);
    }
    int line_count() const override { return static_cast<int>(marks.size()); }
    unsigned marks_on(int line) const override { return marks[static_cast<std::size_t>(line)]; }
    void add_marks(int line, unsigned kinds) override
    {
        marks[static_cast<std::size_t>(line)] |= kinds;
    }
    void remove_marks(int line, unsigned kinds) override
    {
        marks[static_cast<std::size_t>(line)] &= ~kinds;
    }

    long line_start(int line) const
    {
        long pos = 0;
        for (int l = 0; l < line; ++l) pos = static_cast<long>(text.find('\n', pos)) + 1;
        return pos;
    }
    int line_of(long pos) const
    {
        return static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
    }
    long line_end(int line) const
    {
        const auto end = text.find('\n', static_cast<std::size_t>(line_start(line)));
        return end == std::string::npos ? static_cast<long>(text.size()) : static_cast<long>(end);
    }

    // A command's changes, one undo step, one user action.
    void command(const std::function<void()>& change)
    {
        redo_steps.clear();
        undo_steps.emplace_back();
        change();
    }
    // A move command's changes (a drop, a paste over a selection).
    void move_command(const std::function<void()>& change)
    {
        history.move_begins();
        command(change);
        history.move_ends();
    }
    // Lines [first, first + before) made the whole lines `now` in place, as a command
    // that rewrites lines does it: one change, the history told before and after.
    void rewrite(int first, int before, const std::string& now)
    {
        const long from = line_start(first);
        const long to = line_start(first + before);
        const int after = static_cast<int>(std::count(now.begin(), now.end(), '\n'));
        const std::optional<int> t = history.rewriting(first, before, after, true);
        if (t) undo_steps.back().push_back({false, -1, {}, *t});
        erase(from, to - from);
        insert(from, now);
        history.rewritten();
        if (t) undo_steps.back().push_back({false, -1, {}, *t});
    }
    void erase(long pos, long length) { erase_by(pos, length, ChangeBy::command); }
    void insert(long pos, const std::string& s) { insert_by(pos, s, ChangeBy::command); }

    void undo()
    {
        auto step = std::move(undo_steps.back());
        undo_steps.pop_back();
        for (auto a = step.rbegin(); a != step.rend(); ++a) {
            if (a->pos < 0) history.undone(a->token);
            else if (a->inserted)
                erase_by(a->pos, static_cast<long>(a->data.size()), ChangeBy::undo);
            else insert_by(a->pos, a->data, ChangeBy::undo);
        }
        redo_steps.push_back(std::move(step));
    }
    void redo()
    {
        auto step = std::move(redo_steps.back());
        redo_steps.pop_back();
        for (const Action& a : step) {
            if (a.pos < 0) history.redone(a.token);
            else if (a.inserted) insert_by(a.pos, a.data, ChangeBy::redo);
            else erase_by(a.pos, static_cast<long>(a.data.size()), ChangeBy::redo);
        }
        undo_steps.push_back(std::move(step));
    }

    // Each line with its marks: "*" a bookmark, "!" a breakpoint.
    std::string shown() const
    {
        std::string out;
        for (int l = 0; l < line_count(); ++l) {
            if (l) out += ',';
            out += text.substr(static_cast<std::size_t>(line_start(l)),
                               static_cast<std::size_t>(line_end(l) - line_start(l)));
            if (marks_on(l) & bookmark) out += '*';
            if (marks_on(l) & breakpoint) out += '!';
        }
        return out;
    }

    std::string text;
    std::vector<unsigned> marks;
    MarksHistory history{*this, bookmark | breakpoint};

private:
    struct Action {
        bool inserted = false;
        long pos = 0;   // -1: a token
        std::string data;
        int token = 0;
    };
    void erase_by(long pos, long length, ChangeBy by)
    {
        const std::string data =
            text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
        const int first = line_of(pos), last = line_of(pos + length);
        history.deleting({first, pos == line_start(first), last,
                          pos + length == static_cast<long>(text.size()), data},
                         by);
        const auto lost = std::count(data.begin(), data.end(), '\n');
        text.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
        for (long i = 0; i < lost; ++i) {
            marks[static_cast<std::size_t>(first)] |= marks[static_cast<std::size_t>(first) + 1];
            marks.erase(marks.begin() + first + 1);
        }
        const std::optional<int> t = history.deleted(by, true);
        if (by != ChangeBy::command) return;
        undo_steps.back().push_back({false, pos, data});
        if (t) undo_steps.back().push_back({false, -1, {}, *t});
    }
    void insert_by(long pos, const std::string& s, ChangeBy by)
    {
        const int first = line_of(pos);
        const bool at_start = pos == line_start(first);
        const auto added = std::count(s.begin(), s.end(), '\n');
        text.insert(static_cast<std::size_t>(pos), s);
        marks.insert(marks.begin() + first + (at_start ? 0 : 1), static_cast<std::size_t>(added),
                     0u);
        const std::optional<int> t = history.inserted(
            {first, at_start, static_cast<int>(added),
             pos + static_cast<long>(s.size()) == static_cast<long>(text.size()), s},
            by, true);
        if (by != ChangeBy::command) return;
        undo_steps.back().push_back({true, pos, s});
        if (t) undo_steps.back().push_back({false, -1, {}, *t});
    }
    std::vector<std::vector<Action>> undo_steps, redo_steps;
};

// A move of text as the editor's drop makes it, in one user action: taken out, put in
// at `at` (a position before the move).
void move(Pane& p, long from, long to, long at)
{
    const std::string text =
        p.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    p.history.move_begins();
    p.erase(from, to - from);
    if (at > to) at -= to - from;
    p.insert(at, text);
    p.history.move_ends();
}

// [from, to) replaced by `text` as a paste over a selection makes it.
void paste_over(Pane& p, long from, long to, const std::string& text)
{
    p.history.move_begins();
    p.erase(from, to - from);
    p.insert(from, text);
    p.history.move_ends();
}

void set_marks(Pane& p, const std::string& marked)
{
    // "L2*,L3!": the named lines' marks.
    std::size_t at = 0;
    while (at < marked.size()) {
        std::size_t end = marked.find(',', at);
        if (end == std::string::npos) end = marked.size();
        std::string item = marked.substr(at, end - at);
        unsigned k = 0;
        while (!item.empty() && (item.back() == '*' || item.back() == '!')) {
            k |= item.back() == '*' ? bookmark : breakpoint;
            item.pop_back();
        }
        for (int l = 0; l < p.line_count(); ++l)
            if (p.text.substr(static_cast<std::size_t>(p.line_start(l)),
                              static_cast<std::size_t>(p.line_end(l) - p.line_start(l)))
                == item)
                p.add_marks(l, k);
        at = end + 1;
    }
}

void toggle(Pane& p, int line, unsigned kind)
{
    if (p.marks_on(line) & kind) p.remove_marks(line, kind);
    else p.add_marks(line, kind);
}

struct Sequence {
    const char* what;
    const char* marked;   // the marks before
    std::function<void(Pane&)> command;
    std::function<void(Pane&)> since;   // the user's mark changes after the command
    const char* after;                  // after the command and the changes since
    const char* undone;
    const char* redone;
};

// Each command, then marks set and cleared since, undone and redone: Undo gives back
// exactly what the command took or moved, every other mark stays as the user left it.
TEST(MarksHistory, UndoGivesBackWhatTheCommandTookAndRedoTakesItAgain)
{
    const auto none = [](Pane&) {};
    const Sequence sequences[] = {
        {"a whole line cut, a mark set below and one cleared since", "L2*,L3!",
         [](Pane& p) { p.erase(p.line_start(1), 3); },
         [](Pane& p) {
             toggle(p, 1, breakpoint);   // L3's cleared
             toggle(p, 2, breakpoint);   // L4's set
         },
         "L1,L3,L4!,L5,", "L1,L2*,L3,L4!,L5,", "L1,L3,L4!,L5,"},
        {"two whole lines deleted", "L1!,L2*,L3!,L4*", [](Pane& p) { p.erase(p.line_start(1), 6); },
         none, "L1!,L4*,L5,", "L1!,L2*,L3!,L4*,L5,", "L1!,L4*,L5,"},
        {"a line joined to the one before", "L2*,L3!", [](Pane& p) { p.erase(p.line_end(1), 1); },
         none, "L1,L2L3*,L4,L5,", "L1,L2*,L3!,L4,L5,", "L1,L2L3*,L4,L5,"},
        {"a line's last character and its end deleted", "L2*,L3!,L4*",
         [](Pane& p) { p.erase(p.line_end(1) - 1, 2); }, none, "L1,LL3*,L4*,L5,",
         "L1,L2*,L3!,L4*,L5,", "L1,LL3*,L4*,L5,"},
        {"the last lines deleted to the end", "L4!,L5*",
         [](Pane& p) {
             p.erase(p.line_start(3), static_cast<long>(p.text.size()) - p.line_start(3));
         },
         none, "L1,L2,L3,", "L1,L2,L3,L4!,L5*,", "L1,L2,L3,"},
        {"a marked line moved down", "L2*!,L3!",
         [](Pane& p) { move(p, p.line_start(1), p.line_start(2), p.line_start(4)); }, none,
         "L1,L3!,L4,L2*!,L5,", "L1,L2*!,L3!,L4,L5,", "L1,L3!,L4,L2*!,L5,"},
        {"two marked lines moved up", "L1*,L4!,L5*",
         [](Pane& p) { move(p, p.line_start(3), p.line_start(5), p.line_start(0)); }, none,
         "L4!,L5*,L1*,L2,L3,", "L1*,L2,L3,L4!,L5*,", "L4!,L5*,L1*,L2,L3,"},
        {"a moved line marked since goes back with its marks", "L2*",
         [](Pane& p) { move(p, p.line_start(1), p.line_start(2), p.line_start(4)); },
         [](Pane& p) { toggle(p, 3, breakpoint); }, "L1,L3,L4,L2*!,L5,", "L1,L2*!,L3,L4,L5,",
         "L1,L3,L4,L2*!,L5,"},
        {"a line dropped inside another: its marks go, the other's stay", "L2*,L5!",
         [](Pane& p) { move(p, p.line_start(1), p.line_start(2), p.line_start(4) + 1); }, none,
         "L1,L3,L4,LL2!,5,", "L1,L2*,L3,L4,L5!,", "L1,L3,L4,LL2!,5,"},
        {"lines put in and marked since leave with their text and come back with Redo", "L2*,L4!",
         [](Pane& p) { p.insert(p.line_start(2), "X\n"); }, [](Pane& p) { toggle(p, 2, bookmark); },
         "L1,L2*,X*,L3,L4!,L5,", "L1,L2*,L3,L4!,L5,", "L1,L2*,X*,L3,L4!,L5,"},
        // A command that rewrites lines in place (Format Code, Comment, Tab, Replace All)
        // pairs them by number in one change: each keeps its marks; of the lines one
        // side has more, the old go with their marks and the new come unmarked; the
        // lines outside are untouched.
        {"lines rewritten each within itself keep their marks", "L2*,L3!,L4*",
         [](Pane& p) { p.rewrite(1, 2, "l2\nl3\n"); }, [](Pane& p) { toggle(p, 3, bookmark); },
         "L1,l2*,l3!,L4,L5,", "L1,L2*,L3!,L4,L5,", "L1,l2*,l3!,L4,L5,"},
        {"lines rewritten fewer: the line after them keeps its own", "L2*,L3!,L4*",
         [](Pane& p) { p.rewrite(1, 2, "x\n"); }, none, "L1,x*,L4*,L5,", "L1,L2*,L3!,L4*,L5,",
         "L1,x*,L4*,L5,"},
        {"lines rewritten more, the new one marked since", "L2*,L3!",
         [](Pane& p) { p.rewrite(1, 1, "x\ny\n"); }, [](Pane& p) { toggle(p, 2, breakpoint); },
         "L1,x*,y!,L3!,L4,L5,", "L1,L2*,L3!,L4,L5,", "L1,x*,y!,L3!,L4,L5,"},
        {"a rewritten line marked since stays marked on its line", "L2*",
         [](Pane& p) { p.rewrite(1, 2, "x\ny\n"); }, [](Pane& p) { toggle(p, 2, bookmark); },
         "L1,x*,y*,L4,L5,", "L1,L2*,L3*,L4,L5,", "L1,x*,y*,L4,L5,"},
        // A partial selection ending at a line start, dropped at a line start: the
        // line it ends at is joined to the one it starts in and loses its marks; the
        // whole line it carries lands whole and keeps its; no line gets another's.
        {"a selection from inside L1 to the start of L3 dropped at the start of L5",
         "L1*,L2!,L3*,L4*!",
         [](Pane& p) { move(p, p.line_start(0) + 1, p.line_start(2), p.line_start(4)); }, none,
         "LL3*,L4*!,1,L2!,L5,", "L1*,L2!,L3*,L4*!,L5,", "LL3*,L4*!,1,L2!,L5,"},
        {"the same dropped at the top", "L1*,L2!,L3*,L4*!",
         [](Pane& p) { move(p, p.line_start(0) + 1, p.line_start(2), 0); }, none,
         "1,L2!,LL3*,L4*!,L5,", "L1*,L2!,L3*,L4*!,L5,", "1,L2!,LL3*,L4*!,L5,"},
        {"lines put back in another order in one action keep their marks", "L1*,L2!",
         [](Pane& p) { paste_over(p, 0, 6, "L2\nL1\n"); }, none, "L2!,L1*,L3,L4,L5,",
         "L1*,L2!,L3,L4,L5,", "L2!,L1*,L3,L4,L5,"},
        {"a drop at the start of a marked line keeps that line's marks", "L2!,L5*",
         [](Pane& p) { move(p, p.line_start(0) + 1, p.line_start(2), p.line_start(4)); }, none,
         "LL3,L4,1,L2!,L5*,", "L1,L2!,L3,L4,L5*,", "LL3,L4,1,L2!,L5*,"},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        Pane p("L1\nL2\nL3\nL4\nL5\n");
        set_marks(p, s.marked);
        p.command([&] { s.command(p); });
        s.since(p);
        EXPECT_EQ(p.shown(), s.after);
        p.undo();
        EXPECT_EQ(p.shown(), s.undone);
        p.redo();
        EXPECT_EQ(p.shown(), s.redone);
        p.undo();
        EXPECT_EQ(p.shown(), s.undone) << "a second Undo";
    }
}

// Only a move command matches lines by their bytes, and within it each removed line is
// put down once, in the order removed, at a line start or inside a line.
TEST(MarksHistory, OnlyAMoveMatchesLinesByTheirBytesEachOnceInOrder)
{
    struct Case {
        const char* what;
        const char* text;
        int marked_line;
        std::function<void(Pane&)> command;
        const char* after;
    };
    const Case cases[] = {
        // The control's own Tab over lines changes each line on its own: the last
        // line's blanks deleted to the end and another line's blanks put in are no move.
        {"lines indented one by one, the last of blanks", "START:\n\tHALT\n\t", 2,
         [](Pane& p) {
             p.erase(p.line_start(2), 1);
             p.insert(p.line_start(2), "\t\t");
             p.erase(p.line_start(1), 1);
             p.insert(p.line_start(1), "\t\t");
             p.insert(0, "\t");
         },
         "\tSTART:,\t\tHALT,\t\t*!"},
        {"identical lines dropped inside a line: the first is joined",
         "\tORG\n\tNOP\n\tNOP\n\tLD\n\tHALT", 1,
         [](Pane& p) { move(p, p.line_start(1), p.line_start(3), p.line_start(4) + 3); },
         "\tORG,\tLD,\tHA\tNOP,\tNOP,LT"},
        {"the second of them lands whole", "\tORG\n\tNOP\n\tNOP\n\tLD\n\tHALT", 2,
         [](Pane& p) { move(p, p.line_start(1), p.line_start(3), p.line_start(4) + 3); },
         "\tORG,\tLD,\tHA\tNOP,\tNOP*!,LT"},
        // From inside a line, the first piece is no line: the whole line after it lands
        // whole at a line start, whatever its bytes.
        {"a selection from inside a line dropped at a line start", "XP\nP\nA\nB", 1,
         [](Pane& p) { move(p, 1, p.line_start(2), p.line_start(3)); }, "XA,P,P*!,B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pane p(c.text);
        p.add_marks(c.marked_line, bookmark | breakpoint);
        const std::string before = p.shown();
        p.command([&] { c.command(p); });
        EXPECT_EQ(p.shown(), c.after);
        p.undo();
        EXPECT_EQ(p.shown(), before);
        p.redo();
        EXPECT_EQ(p.shown(), c.after);
    }
}

// The lines of `t` with their line ends (CR LF, a lone LF, a lone CR), and what
// follows the last line end.
std::vector<std::string_view> lines_of(std::string_view t)
{
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\r' && t[i] != '\n') continue;
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        out.push_back(t.substr(from, i + 1 - from));
        from = i + 1;
    }
    out.push_back(t.substr(from));
    return out;
}

::text::LineSpan plain_differing_lines(std::string_view was, std::string_view now)
{
    const std::vector<std::string_view> w = lines_of(was), n = lines_of(now);
    const std::size_t shared = std::min(w.size(), n.size());
    std::size_t head = 0, tail = 0;
    while (head + 1 < shared && w[head] == n[head]) ++head;
    while (head + tail < shared && w[w.size() - 1 - tail] == n[n.size() - 1 - tail]) ++tail;
    const auto at = [](std::string_view t, const std::vector<std::string_view>& l, std::size_t i) {
        return i < l.size() ? static_cast<std::size_t>(l[i].data() - t.data()) : t.size();
    };
    ::text::LineSpan s{static_cast<int>(head),
                       static_cast<int>(w.size() - head - tail),
                       static_cast<int>(n.size() - head - tail),
                       at(was, w, head),
                       at(was, w, w.size() - tail),
                       at(now, n, head),
                       at(now, n, n.size() - tail)};
    while (s.was_from < s.was_to && s.now_from < s.now_to && was[s.was_from] == now[s.now_from]) {
        ++s.was_from;
        ++s.now_from;
    }
    while (s.was_from < s.was_to && s.now_from < s.now_to
           && was[s.was_to - 1] == now[s.now_to - 1]) {
        --s.was_to;
        --s.now_to;
    }
    return s;
}

// The lines of two texts that differ, by the one line rule: CR LF, a lone LF or a lone
// CR ends a line, and the empty piece after a final line end is the line after.
TEST(MarksHistory, DifferingLinesFollowTheOneLineRule)
{
    struct Case {
        const char* was;
        const char* now;
        ::text::LineSpan span;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc", "a\r\nB\r\nc", {1, 1, 1, 3, 4, 3, 4}},
        {"a\nb\rc\r\n", "a\nb\rC\r\n", {2, 1, 1, 4, 5, 4, 5}},
        // Whole lines fewer, ending at a line start: the line after is no line of theirs.
        {"a\r\nb\r\nc\r\n", "x\r\n", {0, 3, 1, 0, 7, 0, 1}},
        {"a\r\nb\r\n", "a\r\nb\r\nc\r\n", {2, 0, 1, 6, 6, 6, 9}},
        {"\tx\n\ty\n\t", "\t\tx\n\t\ty\n\t\t", {0, 3, 3, 1, 6, 1, 9}},
        {"a\r\n", "a\n", {0, 1, 1, 1, 2, 1, 1}},
    };
    const auto same = [](const ::text::LineSpan& s, const ::text::LineSpan& t) {
        return s.first == t.first && s.was_lines == t.was_lines && s.now_lines == t.now_lines
               && s.was_from == t.was_from && s.was_to == t.was_to && s.now_from == t.now_from
               && s.now_to == t.now_to;
    };
    // Against the plain way: the lines as a list, compared from either end.
    std::mt19937 random(5);
    static const char* const bits[] = {"a", "b", "\r", "\n", "\r\n", "ab"};
    for (int round = 0; round < 20000; ++round) {
        std::string was, now;
        for (int i = std::uniform_int_distribution<int>(0, 6)(random); i > 0; --i)
            was += bits[std::uniform_int_distribution<int>(0, 5)(random)];
        now = was;
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i) {
            const std::size_t at =
                std::uniform_int_distribution<std::size_t>(0, now.size())(random);
            const std::size_t gone =
                std::min(now.size() - at, std::uniform_int_distribution<std::size_t>(0, 2)(random));
            now.replace(at, gone, bits[std::uniform_int_distribution<int>(0, 5)(random)]);
        }
        if (was == now) continue;
        ASSERT_TRUE(same(::text::differing_lines(was, now), plain_differing_lines(was, now)))
            << was << " -> " << now;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.was) + " -> " + c.now);
        const ::text::LineSpan s = ::text::differing_lines(c.was, c.now);
        EXPECT_EQ(s.first, c.span.first);
        EXPECT_EQ(s.was_lines, c.span.was_lines);
        EXPECT_EQ(s.now_lines, c.span.now_lines);
        EXPECT_EQ(s.was_from, c.span.was_from);
        EXPECT_EQ(s.was_to, c.span.was_to);
        EXPECT_EQ(s.now_from, c.span.now_from);
        EXPECT_EQ(s.now_to, c.span.now_to);
    }
}

// The last line of a text without a final line end: moved, its whole text lands in the
// line it is dropped into and its marks go (the emptied line keeps none); deleted, the
// emptied line is the same line and keeps them, as typing in it would.
TEST(MarksHistory, TheLastLineWithoutALineEndLeavesItsMarksOnlyWhenItsTextMoves)
{
    struct Case {
        const char* what;
        std::function<void(Pane&)> command;
        const char* after;
    };
    const Case cases[] = {
        {"moved to the start of L2",
         [](Pane& p) {
             move(p, p.line_start(2), static_cast<long>(p.text.size()), p.line_start(1));
         },
         "L1,L3L2!,"},
        {"deleted", [](Pane& p) { p.erase(p.line_start(2), 2); }, "L1,L2!,*"},
        {"put back where it was",
         [](Pane& p) { paste_over(p, p.line_start(2), p.line_start(2) + 2, "L3"); }, "L1,L2!,L3*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pane p("L1\nL2\nL3");
        set_marks(p, "L2!,L3*");
        p.command([&] { c.command(p); });
        EXPECT_EQ(p.shown(), c.after);
        p.undo();
        EXPECT_EQ(p.shown(), "L1,L2!,L3*");
        p.redo();
        EXPECT_EQ(p.shown(), c.after);
    }
}

// Two commands undone and redone in turn each give back and take their own marks.
TEST(MarksHistory, StepsUndoAndRedoInTurn)
{
    Pane p("L1\nL2\nL3\nL4\nL5\n");
    set_marks(p, "L2*,L3!,L4*!");
    p.command([&] { p.erase(p.line_start(1), 3); });   // L2
    p.command([&] { p.erase(p.line_end(0), 1); });     // L3 joined to L1
    EXPECT_EQ(p.shown(), "L1L3,L4*!,L5,");
    p.undo();
    EXPECT_EQ(p.shown(), "L1,L3!,L4*!,L5,");
    p.undo();
    EXPECT_EQ(p.shown(), "L1,L2*,L3!,L4*!,L5,");
    p.redo();
    p.redo();
    EXPECT_EQ(p.shown(), "L1L3,L4*!,L5,");
    p.undo();
    p.undo();
    EXPECT_EQ(p.shown(), "L1,L2*,L3!,L4*!,L5,");
}

// The history holds no more than the control's undo history can reach: what was
// undone goes when a command runs, and everything when the control's is emptied.
TEST(MarksHistory, HoldsOnlyWhatTheUndoHistoryCanReach)
{
    Pane p("L1\nL2\nL3\nL4\nL5\n");
    set_marks(p, "L2*");
    p.command([&] { p.erase(p.line_start(1), 3); });
    p.command([&] { p.erase(p.line_start(1), 3); });
    EXPECT_EQ(p.history.size(), 2u);
    p.undo();
    p.command([&] { p.insert(0, "x"); });
    EXPECT_EQ(p.history.size(), 1u);
    p.undo();   // the insertion
    p.undo();   // the first cut: its marks still come back
    EXPECT_EQ(p.shown(), "L1,L2*,L3,L4,L5,");
    p.history.clear();
    EXPECT_EQ(p.history.size(), 0u);
}

}   // namespace
