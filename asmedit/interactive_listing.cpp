/*
 * Keeps the listing as lines numbered from 1, each holding an automatic label, an instruction and
 * a flag marking the label as used. Labels come from a counter that rises with every line created
 * and restarts only on reset. source_text turns the lines into assembler text, checking that each
 * label an instruction names still exists and labelling only the lines that need it.
 */
#include "asmedit/interactive_listing.h"

#include <algorithm>
#include <set>

namespace asmedit {

void InteractiveListing::listing_reset()
{
    m_lines.clear();
    m_label_counter = 0;
    // After a reset the listing holds lines L001 to L030, all blank.
    for (int i = 0; i < 30; ++i) listing_add("");
}

std::string InteractiveListing::next_label()
{
    ++m_label_counter;
    std::string digits = std::to_string(m_label_counter);
    // The number is padded to three digits, so 7 gives "L007" while 1234 stays "L1234"; labels are
    // never reused before a reset.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "L" + digits;
}

void InteractiveListing::listing_add(const std::string& instruction)
{
    m_lines.push_back({next_label(), instruction, false});
}

void InteractiveListing::add_lines()
{
    for (int i = 0; i < 10; ++i) listing_add("");
}

int InteractiveListing::last_instruction_line() const
{
    for (int n = line_count(); n >= 1; --n)
        if (!line(n).instruction.empty()) return n;
    // This gives 0 when every line is blank.
    return 0;
}

bool InteractiveListing::append(const std::string& instruction)
{
    const int last = last_instruction_line();
    if (last == line_count()) {
        listing_add(instruction);
        return true;
    }
    m_lines[static_cast<std::size_t>(last)].instruction = instruction;
    return false;
}

bool InteractiveListing::delete_line(int n)
{
    if (n < 1 || n > line_count()) return false;
    if (line_count() == 1) m_lines[0].instruction.clear();   // the listing never empties
    else m_lines.erase(m_lines.begin() + (n - 1));
    return true;
}

bool InteractiveListing::insert_line(int n)
{
    if (n < 1 || n > line_count()) return false;
    m_lines.insert(m_lines.begin() + (n - 1), ListingLine{next_label(), "", false});
    return true;
}

bool InteractiveListing::update_line(int n, const std::string& instruction)
{
    if (n < 1 || n > line_count()) return false;
    m_lines[static_cast<std::size_t>(n - 1)].instruction = instruction;
    return true;
}

std::vector<std::string> InteractiveListing::labels() const
{
    std::vector<std::string> out;
    out.reserve(m_lines.size());
    for (const ListingLine& l : m_lines) out.push_back(l.label);
    return out;
}

void InteractiveListing::set_label_used(int n)
{
    if (n >= 1 && n <= line_count()) m_lines[static_cast<std::size_t>(n - 1)].label_used = true;
}

std::vector<std::string> referenced_labels(const std::string& instruction)
{
    auto word_char = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
               || c == '_';
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < instruction.size(); ++i) {
        // This matches an L followed by one or more digits, with no letter, digit or underscore on
        // either side: "JMP L012" yields L012, while "XL01" and "L12A" yield nothing.
        if (instruction[i] != 'L' || (i > 0 && word_char(instruction[i - 1]))) continue;
        std::size_t end = i + 1;
        while (end < instruction.size() && instruction[end] >= '0' && instruction[end] <= '9')
            ++end;
        if (end > i + 1 && (end == instruction.size() || !word_char(instruction[end])))
            out.push_back(instruction.substr(i, end - i));
        i = end - 1;
    }
    return out;
}

bool InteractiveListing::unsaved_since(const std::string& saved) const
{
    // An empty listing is never unsaved, and a listing whose text cannot be built always is.
    if (last_instruction_line() == 0) return false;
    const shell::Result<std::string> text = source_text();
    return !text || *text.value != saved;
}

shell::Result<std::string> InteractiveListing::source_text() const
{
    const int last_instruction = last_instruction_line();
    if (last_instruction == 0)
        return shell::Result<std::string>::fail("Interactive Assembler Editor is empty.",
                                                platform::MsgStyle::information,
                                                shell::MsgKind::notice);
    std::set<std::string> referenced;
    for (int n = 1; n <= line_count(); ++n)
        for (const std::string& name : referenced_labels(line(n).instruction)) {
            const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                         [&](const ListingLine& l) { return l.label == name; });
            // This happens, for example, when the line whose label an instruction names was
            // deleted.
            if (it == m_lines.end())
                return shell::Result<std::string>::fail(
                    "The instruction of line " + std::to_string(n) + " refers to the label " + name
                        + ", which is no longer in the listing.",
                    platform::MsgStyle::error, shell::MsgKind::box);
            referenced.insert(name);
        }
    // A referenced label after the last instruction is written on a line of its own.
    int last = last_instruction;
    for (int n = last_instruction + 1; n <= line_count(); ++n)
        if (referenced.count(line(n).label)) last = n;

    std::string out;
    std::string last_written;
    for (int n = 1; n <= last; ++n) {
        const ListingLine& l = line(n);
        // Lines with neither a needed label nor an instruction are skipped; a labelled blank line
        // writes "L005:" followed by a tab and CRLF.
        const bool label = l.label_used || referenced.count(l.label) > 0;
        if (!label && l.instruction.empty()) continue;
        if (label) out += l.label + ":";
        out += "\t" + l.instruction + "\r\n";
        if (!l.instruction.empty()) last_written = l.instruction;
    }
    // .END is added unless the last instruction written is exactly ".END".
    if (last_written != ".END") out += "\t.END\r\n";
    return shell::Result<std::string>::ok(out);
}

}   // namespace asmedit
