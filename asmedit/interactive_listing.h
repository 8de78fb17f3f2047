#pragma once

#include "shell/result.h"

#include <string>
#include <vector>

// The numbered listing of the interactive assembler editor: each line has an
// automatic label ("L001", ...), an instruction ("" for an empty line) and a flag
// telling whether an instruction refers to the label. Label, instruction and flag
// always move together.
namespace asmedit {

struct ListingLine {
    std::string label;
    std::string instruction;
    bool label_used = false;
};

class InteractiveListing {
public:
    InteractiveListing() { listing_reset(); }

    // Empties the listing, restarts the label numbers and makes 30 empty lines.
    void listing_reset();
    // "L" and the counter's next number, at least three digits ("L001", "L1000"):
    // numbers past 999 keep all their digits, so no two lines share a label.
    std::string next_label();
    void listing_add(const std::string& instruction);
    void add_lines();   // ten empty lines at the end

    // Puts the instruction after the last one: a new line at the end when the last
    // line holds an instruction (true: the view goes to the end), else into the
    // first empty line after the last instruction.
    bool append(const std::string& instruction);
    // Line operations on line n (1-based); a line past the end is ignored (false).
    bool delete_line(int n);
    bool insert_line(int n);
    bool update_line(int n, const std::string& instruction);

    int line_count() const { return static_cast<int>(m_lines.size()); }
    const std::vector<ListingLine>& lines() const { return m_lines; }
    const ListingLine& line(int n) const { return m_lines.at(static_cast<std::size_t>(n - 1)); }
    std::vector<std::string> labels() const;
    void set_label_used(int n);
    int last_instruction_line() const;   // 0 when every line is empty

    // The assembler source of the listing, lines ending in CR LF, closed by ".END".
    // A label is written where an instruction refers to it, also on a line after
    // the last instruction. A reference to a label that is no longer in the
    // listing (its line was deleted) is refused with a message, since the
    // source would not assemble.
    shell::Result<std::string> source_text() const;
    // Whether the listing holds work that `saved`, the source text last written
    // ("" for none), lacks. A listing without instructions holds none.
    bool unsaved_since(const std::string& saved) const;

private:
    std::vector<ListingLine> m_lines;
    int m_label_counter = 0;
};

// The labels of the listing's kind ("L" and digits) that an instruction names.
std::vector<std::string> referenced_labels(const std::string& instruction);

}   // namespace asmedit
