#pragma once

#include "shell/form.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The words the assembler editor's panes colour as keywords: the Z80 mnemonics and
// the directives of the integrated and of the outside assembler, with a duplicate
// check and a load log; and the predefined-label list the assembler merges.
namespace asmedit {

class AsmKeywordList {
public:
    // The pane that receives each new word (keyword_add); it is called only while
    // the assembler editor window is open.
    using Pane = std::function<void(const std::string& word)>;

    explicit AsmKeywordList(const shell::WindowOpen& window_open) : m_window_open(window_open) {}

    // clear_asm_keywords, then fill_asm_keywords into the pane.
    void build_asm_keywords(const Pane& pane);
    void fill_asm_keywords(const Pane& pane);
    void add_asm_keyword(const Pane& pane, const std::string& word);
    // 1-based index of the word, ignoring letter case; 0 when not listed.
    int find_asm_keyword(std::string_view word) const;
    void clear_asm_keywords();
    // Ends the main set; the load log is kept only when load_log_on is 1.
    void close_asm_keyword_set(int load_log_on);
    // Every keyword, in order, to the listing pane while the window is open.
    void resend_asm_keywords(const Pane& pane) const;

    const std::vector<std::string>& asm_keywords() const { return m_words; }
    int asm_keyword_count() const { return static_cast<int>(m_words.size()); }
    int asm_keyword_main_count() const { return m_main_count; }
    std::string asm_load_log;
    std::string asm_load_log_part;
    std::vector<std::pair<std::string, std::int32_t>> predefined_labels;

private:
    bool window_open() const { return m_window_open[shell::Form::assembler_editor]; }

    const shell::WindowOpen& m_window_open;
    std::vector<std::string> m_words;
    int m_main_count = 0;
};

}   // namespace asmedit
