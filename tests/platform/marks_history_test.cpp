#include "platform/marks_history.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::DeletedSpan;
using platform::LineMarks;
using platform::MarksHistory;

constexpr unsigned bookmark = 1, breakpoint = 2;

// A text and its line marks as the editor control keeps them: a line start deleted
// merges the line's marks into the line before, lines put in at a line start come
// before that line's marks. Its undo history holds the history's tokens as the
// editor puts them there: after a command's deletion, and where the command adds them.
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
    // The span the editor reports for a deletion of [from, to).
    DeletedSpan span(long from, long to) const
    {
        const int a = line_of(from), b = line_of(to);
        return {a, from == line_start(a), b, to == line_start(b), to >= line_end(b)};
    }

    // A command's change, one undo step.
    void command(const std::function<void()>& change)
    {
        history.command_ran();
        redo_steps.clear();
        undo_steps.emplace_back();
        change();
    }
    // A deletion: the token of the marks it took, if it took a line start.
    std::optional<int> erase(long pos, long length)
    {
        history.deleting(span(pos, pos + length));
        undo_steps.back().push_back(
            {false, pos,
             text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(length))});
        raw_erase(pos, length);
        const auto t = history.record_deletion();
        if (t) token(*t);
        return t;
    }
    void insert(long pos, const std::string& s)
    {
        undo_steps.back().push_back({true, pos, s});
        raw_insert(pos, s);
    }
    void token(int t) { undo_steps.back().push_back({false, -1, {}, t}); }

    void undo()
    {
        auto step = std::move(undo_steps.back());
        undo_steps.pop_back();
        for (auto a = step.rbegin(); a != step.rend(); ++a) {
            if (a->pos < 0) {
                history.undone(a->token);
            } else if (a->inserted) {
                history.deleting(span(a->pos, a->pos + static_cast<long>(a->data.size())));
                raw_erase(a->pos, static_cast<long>(a->data.size()));
            } else {
                raw_insert(a->pos, a->data);
                history.text_restored();
            }
        }
        redo_steps.push_back(std::move(step));
    }
    void redo()
    {
        auto step = std::move(redo_steps.back());
        redo_steps.pop_back();
        for (const Action& a : step) {
            if (a.pos < 0) {
                history.redone(a.token);
            } else if (a.inserted) {
                raw_insert(a.pos, a.data);
            } else {
                history.deleting(span(a.pos, a.pos + static_cast<long>(a.data.size())));
                raw_erase(a.pos, static_cast<long>(a.data.size()));
            }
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
    void raw_erase(long pos, long length)
    {
        const int a = line_of(pos);
        const auto lost = std::count(text.begin() + pos, text.begin() + pos + length, '\n');
        text.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
        for (long i = 0; i < lost; ++i) {
            marks[static_cast<std::size_t>(a)] |= marks[static_cast<std::size_t>(a) + 1];
            marks.erase(marks.begin() + a + 1);
        }
    }
    void raw_insert(long pos, const std::string& s)
    {
        const int a = line_of(pos);
        const bool at_start = pos == line_start(a);
        text.insert(static_cast<std::size_t>(pos), s);
        marks.insert(marks.begin() + a + (at_start ? 0 : 1),
                     static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')), 0u);
    }
    std::vector<std::vector<Action>> undo_steps, redo_steps;
};

// A move of text as the editor's drop makes it: taken out, put in at `at` (a position
// before the move), the marks of the lines whose start moved given to where that start
// now stands if a line begins there.
void move(Pane& p, long from, long to, long at)
{
    const int first = p.line_of(from);
    std::vector<long> starts;
    for (int l = first; l <= p.line_of(to); ++l) starts.push_back(p.line_start(l));
    const std::string text =
        p.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    const std::optional<int> taken = p.erase(from, to - from);
    if (at > to) at -= to - from;
    p.insert(at, text);
    if (taken)
        p.token(p.history.give(*taken, [&](int line) {
            const long i = line - first;
            if (i < 0 || i >= static_cast<long>(starts.size())) return -1;
            const long now = at + starts[static_cast<std::size_t>(i)] - from;
            return now == p.line_start(p.line_of(now)) ? p.line_of(now) : -1;
        }));
}

// A command that rewrites lines [first, last] keeping their marks by number.
void rewrite(Pane& p, int first, int last, const std::string& lines)
{
    const int taken = p.history.take_lines(first, last - first + 1);
    p.token(taken);
    const long from = p.line_start(first), to = p.line_end(last);
    p.erase(from, to - from);
    p.insert(from, lines);
    p.token(p.history.give(taken, [&](int line) { return line; }));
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
        {"lines put in and marked since leave with their text", "L2*,L4!",
         [](Pane& p) { p.insert(p.line_start(2), "X\n"); }, [](Pane& p) { toggle(p, 2, bookmark); },
         "L1,L2*,X*,L3,L4!,L5,", "L1,L2*,L3,L4!,L5,", "L1,L2*,X,L3,L4!,L5,"},
        {"lines rewritten keep their marks by number", "L2*,L3!,L4*",
         [](Pane& p) { rewrite(p, 1, 2, "l2\nl3"); }, [](Pane& p) { toggle(p, 3, bookmark); },
         "L1,l2*,l3!,L4,L5,", "L1,L2*,L3!,L4,L5,", "L1,l2*,l3!,L4,L5,"},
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
