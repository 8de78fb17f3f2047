#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// How an assembler source line is coloured: keywords, comments, numbers, strings.
namespace platform {

enum class AsmStyle : int { text = 0, keyword = 1, comment = 2, number = 3, string = 4 };

struct StyledRun {
    int start = 0;    // byte offset in the line
    int length = 0;
    AsmStyle style = AsmStyle::text;
    bool operator==(const StyledRun&) const = default;
};

// Words compared without regard to ASCII letter case.
class KeywordSet {
public:
    void add(std::string_view word);
    void clear() { m_words.clear(); }
    bool contains(std::string_view word) const;
    std::size_t size() const { return m_words.size(); }

private:
    std::unordered_set<std::string> m_words;   // upper case
};

// The runs of one line (no line end) in order, covering it whole; runs of plain
// text are included. A quote right after a word (AF') belongs to the word.
void style_asm_line(std::string_view line, const KeywordSet& keywords,
                    std::vector<StyledRun>& runs);

}  // namespace platform
