#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The marks of a text's lines as the history reads and changes them: each kind of
// mark is one bit; lines count from 0.
class LineMarks {
public:
    virtual ~LineMarks() = default;
    virtual int line_count() const = 0;
    virtual unsigned marks_on(int line) const = 0;
    virtual void add_marks(int line, unsigned kinds) = 0;
    virtual void remove_marks(int line, unsigned kinds) = 0;
    // The marks in `kinds` of lines [first, first + count), within the text, taken off
    // them; and marks put on the lines from `first`, `kinds[i]` on line first + i. Line
    // by line here; a kind kept in a list does each in one pass.
    virtual std::vector<unsigned> take_marks(int first, int count, unsigned kinds);
    virtual void give_marks(int first, const std::vector<unsigned>& kinds);
};

// The lines (from 0) that carry one kind of mark kept beside the control's own, in a
// list, so that many of them cost the control nothing. They move with the text as the
// control moves its marks: lines put in at a line start come before it, inside a line
// after it; the line ends a deletion removes join the next lines' marks to the line it
// starts in. Which marks a change keeps, moves or gives back is the history's (the
// list is one more kind of mark there).
class MarkedLines {
public:
    const std::vector<int>& lines() const { return m_lines; }
    // The lines `lines` within [0, line_count), once each.
    void assign(std::vector<int> lines, int line_count);
    void clear() { std::vector<int>().swap(m_lines); }   // its storage goes too
    bool empty() const { return m_lines.empty(); }
    bool has(int line) const;
    void add(int line);
    void remove(int line);
    // The lines of [first, first + count) that carry the mark: `bit` set in their slot
    // of `kinds` (the line first + i in slot i), the mark taken off them.
    void take(int first, int count, unsigned bit, std::vector<unsigned>& kinds);
    // The mark put on the lines from `first` whose slot of `kinds` holds `bit`.
    void give(int first, const std::vector<unsigned>& kinds, unsigned bit);
    // `count` lines were put in before line `from`.
    void lines_put_in(int from, int count);
    // The `count` lines after `line` were joined to it.
    void lines_joined(int line, int count);

private:
    std::vector<int> m_lines;   // ascending
};

// A deletion about to be made: the bytes it deletes and where they stand.
struct Deletion {
    int first_line = 0;             // the line it starts in
    bool from_line_start = false;   // it starts where that line starts
    int last_line = 0;              // the line it ends in
    bool ends_text = false;         // it runs to the end of the text
    std::string_view bytes;
};

// An insertion just made: the bytes it put in and where they stand now.
struct Insertion {
    int first_line = 0;           // the line it starts in
    bool at_line_start = false;   // it starts where that line starts
    int lines_added = 0;          // the line ends it added
    bool ends_text = false;       // it runs to the end of the text
    std::string_view bytes;
};

// Who made a change: a command, or the control's Undo or Redo.
enum class ChangeBy { command, undo, redo };

// Where a mark goes. Bookmarks, breakpoints and error marks belong to lines, and every
// change of the text, whatever command, Undo or Redo makes it, is a deletion or an
// insertion, or a rewrite of lines in place. One rule, in a user's terms:
// - a line whose text the change did not change keeps its marks wherever that text
//   goes: moved, or pushed by lines inserted or removed around it;
// - typing inside a line, at its start included, keeps its marks, and so does a
//   command that changes lines in place (Format Code, Comment, Tab, Replace All);
// - a line whose start the change removes (joined into the line before, or deleted)
//   loses its marks, and Undo gives them back to that line;
// - no line gets a mark its text did not have, except by Undo giving back what was
//   taken.
// Precisely, a line's start being the place just after the line end before it (the
// text's start for the first line), a line end CR LF, a lone LF or a lone CR (the
// one rule of `plain_text.h`), and a whole line a line's text with its line end
// (for the last line of a text without a final line end, its text to the end):
// - A deletion within one line moves no mark.
// - A deletion from inside a line removes the starts of the lines after it up to the
//   one where it ends: those lose their marks (deleted whole, or the rest of the
//   last joined to the first line, which keeps its own).
// - A deletion from a line start deletes the whole lines it passes: they lose their
//   marks; the line where it ends keeps its own (it lost its head, or nothing when
//   the deletion ends at its start).
// - An insertion leaves each mark with the line that holds the first character that
//   line had: the lines it makes are new and unmarked. At a line start the inserted
//   whole lines come before the line; inside a line the lines after the first
//   inserted line end are new, the last holding the rest of the line.
// - A rewrite of lines in place pairs the lines by number: each keeps its marks;
//   where the new text has fewer lines the old ones after the last pair go with
//   their marks, where it has more the new ones come unmarked.
// - A move is what a move command makes (a drop that moves, a paste over a
//   selection), between `move_begins` and `move_ends`; nothing else is matched by
//   its bytes. Each whole line it removed is put down at most once, in the order
//   removed, wherever it lands: one that lands at a line start is that line again
//   and has its marks there; one that lands inside a line is joined to it and loses
//   them. The last line without a line end lands only on the line it is dropped
//   into, so its marks go (the emptied line keeps none), unless it lands where it
//   was, at a line start at the text's end.
// Undo and Redo apply the same rule to their own changes, which undo exactly what
// the command did: the lines a command removed come back with the marks they had,
// the lines it made go with the marks set on them since and come back with them on
// Redo, and every other mark set or cleared since stays where the text carries it.
//
// The history keeps, for each change that removed or made lines, the marks of those
// lines while they are out of the text, under a token the editor puts in the
// control's undo history after the change; the control hands the token back on Undo
// and Redo. A deletion's token comes back on Undo before its text is put back (the
// marks come back with the text), an insertion's before its text goes. A rewrite's
// token stands both before and after its change, so that Undo and Redo alike meet it
// before the change and again after it.
class MarksHistory {
public:
    // `kinds`: the bits of the marks kept (bookmarks, breakpoints and error marks; the
    // others, the run's marks, are left to the control).
    MarksHistory(LineMarks& marks, unsigned kinds) : m_marks(marks), m_kinds(kinds) {}

    // A deletion is about to be made: the lines whose start it removes lose their
    // marks (before the control would merge them into the line that stays).
    void deleting(const Deletion& d, ChangeBy by);
    // It is made. `recording`: the control keeps an undo history. The token to put
    // in it, if any.
    std::optional<int> deleted(ChangeBy by, bool recording);
    // An insertion was made: moved lines get their marks (and, on Undo, the lines a
    // deletion took get theirs back). The token, if any.
    std::optional<int> inserted(const Insertion& i, ChangeBy by, bool recording);

    // A command rewrites lines in place in one change of the control: lines
    // [first, first + before) become [first, first + after). `recording`: the control
    // keeps an undo history. The token to put in it before the change and again after
    // it, if any.
    std::optional<int> rewriting(int first, int before, int after, bool recording);
    // The change is made: the lines have their marks, paired by number.
    void rewritten() { end_pass(); }

    // A move command runs (see above).
    void move_begins();
    void move_ends();

    // The control undid or redid a token.
    void undone(int token);
    void redone(int token);
    // The control's undo history was emptied.
    void clear();
    // The marks in `kinds` were all replaced: none the history holds comes back.
    void forget(unsigned kinds);
    std::size_t size() const { return m_records.size(); }

private:
    // What a move may put down again: a whole line removed, its marks in `kinds`
    // (and, with a record, in slot `index` of record `record`), or the rest of a line
    // whose start stayed (not `whole`).
    struct Removed {
        unsigned kinds = 0;
        int record = -1;
        int index = 0;
        bool whole = true;
    };
    // The pieces with a line end a move removed, in the order removed, each put down
    // at most once: a piece comes back as the first of the same bytes not yet put down.
    class RemovedLines {
    public:
        void add(std::string_view line, const Removed& r);
        void append(RemovedLines&& more);
        void set_record(int record);
        std::optional<Removed> take(std::string_view line);
        bool empty() const { return m_entries.empty(); }

    private:
        struct Entry {
            std::size_t at = 0, size = 0;   // in m_bytes
            Removed removed;
            bool used = false;
        };
        std::string_view bytes_of(std::size_t entry) const
        {
            return std::string_view(m_bytes).substr(m_entries[entry].at, m_entries[entry].size);
        }
        void sort();
        std::string m_bytes;
        std::vector<Entry> m_entries;
        std::size_t m_next = 0;   // the entries before it are all put down
        // Made only when a line comes back out of order: the entries by their bytes,
        // then in order, and for the first of each run of the same bytes how many of
        // the run are put down (always the first ones).
        std::vector<std::size_t> m_sorted;
        std::vector<std::size_t> m_run_used;
    };
    // The last line of the text, without a line end, whose whole text a deletion
    // took: its marks are still on `line` (emptied) unless `taken`.
    struct LastLine {
        std::string bytes;
        int line = 0;
        bool taken = false;
        Removed removed;
    };
    struct Pool {
        RemovedLines whole;
        std::optional<LastLine> last;
        bool empty() const { return whole.empty() && !last; }
    };
    // A created line that is a moved line: its marks are slot `index` of record
    // `record`.
    struct Link {
        int line = 0;   // from the record's first
        int record = 0;
        int index = 0;
    };
    // The last line a move took away from `line`, and the new, empty line there.
    struct LeftLine {
        int line = 0;
        unsigned taken = 0;
        unsigned fresh = 0;
    };
    enum class Kind { deletion, insertion, rewrite };
    struct Record {
        Kind kind = Kind::deletion;
        int first = 0;                 // the first line removed, made or rewritten
        std::vector<unsigned> kinds;   // their marks while out of the text
        std::vector<Link> moved;       // an insertion's moved lines
        std::optional<LeftLine> left;
        bool undone = false;
        // A rewrite: its lines before and after; `kinds` holds the marks of the lines
        // the side out of the text has beyond the other's.
        int before = 0, after = 0;
    };
    // A rewrite under way: lines [first, first + from) becoming [first, first + to),
    // their marks taken off until the change is made. The control's own notices of
    // the change say nothing meanwhile.
    struct Pass {
        int record = -1;
        int first = 0, from = 0, to = 0;
        std::vector<unsigned> kinds;
    };

    std::vector<unsigned> take(int first, int count);
    void give(int first, const std::vector<unsigned>& kinds);
    unsigned take_line(int line);
    unsigned* slot(int record, int index);
    int add(Record r);
    void command_runs();
    void shift_last_line(const Insertion& i);
    void begin_pass(int record, int first, int from, int to);
    void end_pass();

    LineMarks& m_marks;
    unsigned m_kinds;
    std::map<int, Record> m_records;
    int m_next = 0;
    std::size_t m_undone = 0;
    std::optional<int> m_pending;   // a record to give back once its text is back
    bool m_moving = false;          // a move command runs
    Pool m_pool;                    // the whole lines the move removed
    std::optional<Pass> m_pass;
    // The deletion under way: the lines it removes and their marks, and what a move
    // may put down again.
    int m_taken_first = 0;
    std::vector<unsigned> m_taken;
    // The line that stays and its marks: the control drops every mark when the
    // whole text goes.
    int m_staying_line = 0;
    unsigned m_staying = 0;
    Pool m_deleting;
};

}   // namespace platform
