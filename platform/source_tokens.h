#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// How a source line is coloured: keywords, comments, numbers, strings, and in a
// BASIC source the lines of assembler text it carries.
namespace platform {

enum class AsmStyle : int {
    text = 0,
    keyword = 1,
    comment = 2,
    number = 3,
    string = 4,
    embedded_asm = 5,   // a BASIC "ASM:" line
};

struct StyledRun {
    int start = 0;   // byte offset in the line
    int length = 0;
    AsmStyle style = AsmStyle::text;
    bool operator==(const StyledRun&) const = default;
};

// Words compared without regard to ASCII letter case, or exactly when so made
// (the BASIC compiler reads its statements' words only as the table spells them).
class KeywordSet {
public:
    explicit KeywordSet(bool ignore_case = true) : m_ignore_case(ignore_case) {}
    void add(std::string_view word);
    void clear()
    {
        m_words.clear();
        m_spellings.clear();
    }
    bool contains(std::string_view word) const;
    // The word as the list spells it, its letter case aside (the first one added
    // of words that differ only in case); empty when it is none of them.
    std::string spelling(std::string_view word) const;
    std::size_t size() const { return m_words.size(); }

private:
    std::unordered_set<std::string> m_words;                    // upper case unless exact
    std::unordered_map<std::string, std::string> m_spellings;   // upper case -> as added
    bool m_ignore_case = true;
};

// The runs of one line (no line end) in order, covering it whole; runs of plain
// text are included. A quote right after a word (AF') belongs to the word.
void style_asm_line(std::string_view line, const KeywordSet& keywords,
                    std::vector<StyledRun>& runs);

// The same for a BASIC line: "'" and "//" begin a comment outside a string, a
// line whose first word begins "ASM:" is assembler text from there on.
void style_basic_line(std::string_view line, const KeywordSet& keywords,
                      std::vector<StyledRun>& runs);

}   // namespace platform
