#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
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
};

// A deletion of text about to be made, in lines of the text before it.
struct DeletedSpan {
    int first_line = 0;             // the line where it starts
    bool from_line_start = false;   // it starts where that line starts
    int last_line = 0;              // the line where it ends
    bool to_line_start = false;     // it ends where that line starts: that line stays whole
    bool to_line_end = false;       // it ends at or past the end of that line's text
};

// The marks a text's undoable commands took or moved, so that Undo gives back
// exactly those and Redo takes them again, every other mark staying where the text
// carried it. The control carries marks with their lines, but a line whose start is
// deleted has its marks merged into the line before: the lines a deletion removes
// or joins to another give up their marks first. Each record is a token the editor
// puts in the control's undo history; the control hands it back on Undo and Redo.
//
// A token of a deletion follows the deletion in the undo history: its Undo comes
// just before the text is put back, so the marks are given back once it is
// (text_restored). A token of a command's own taking (take_lines) comes before the
// change, and the token of a giving (give) after it.
class MarksHistory {
public:
    // `kinds`: the bits of the marks kept (the user's own marks; the others are
    // left to the control).
    MarksHistory(LineMarks& marks, unsigned kinds) : m_marks(marks), m_kinds(kinds) {}

    // A deletion, of a command, an Undo or a Redo, is about to remove `span`. The
    // lines it removes whole, and those it joins to the line before (their start
    // is deleted), lose their marks; a line that keeps its start keeps its marks.
    void deleting(const DeletedSpan& span);
    // A command's deletion is done: a record of the marks it took, if it removed a
    // line start; its token.
    std::optional<int> record_deletion();
    // A command is about to change lines [first, first + count): their marks are
    // taken now; its token.
    int take_lines(int first, int count);
    // The lines taken with `token` have been moved: each line to `target_of(line)`
    // (-1: it is no line of its own there). Their marks are put there; the token.
    int give(int token, const std::function<int(int)>& target_of);

    // The control undid or redid a token.
    void undone(int token);
    void redone(int token);
    // The control put text back on Undo.
    void text_restored();
    // A command changed the text: what was undone cannot be redone any more.
    void command_ran();
    // The control's undo history was emptied.
    void clear();
    std::size_t size() const { return m_steps.size(); }

private:
    struct Step {
        int first = 0;
        std::vector<unsigned> kinds;   // the marks of lines first, first + 1, ...
        std::vector<int> targets;      // where a move put them
        bool after_deletion = false;
        bool undone = false;
    };
    struct Taken {
        int first = 0;
        std::vector<unsigned> kinds;
    };
    Taken take(int first, int count);
    void give_back(const Step& s);
    void put_on_targets(const Step& s);
    int add(Step s);
    Step* step_of(int token);

    LineMarks& m_marks;
    unsigned m_kinds;
    std::map<int, Step> m_steps;
    int m_next = 0;
    std::size_t m_undone = 0;
    std::optional<Taken> m_last_taken;   // by the last deletion
    std::optional<int> m_pending;        // a step to give back once its text is back
};

}   // namespace platform
