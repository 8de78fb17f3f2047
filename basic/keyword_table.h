#pragma once

#include <functional>
#include <string>
#include <vector>

// The BASIC keyword list: coloured by the source editors, refused as user
// names by the compiler (whatever their letter case).
namespace basic {

struct KeywordTable {
    std::vector<std::string> basic_keywords;
    std::vector<bool> basic_keyword_reserved;
    long basic_keyword_block_start = 0;
    std::string basic_keyword_log_part;
    std::string comp_load_log;

    long basic_keyword_count() const { return static_cast<long>(basic_keywords.size()); }
};

// Receives each added keyword (the editor control's keyword_add); empty when
// the editor window is not open.
using KeywordSink = std::function<void(const std::string&)>;

void clear_basic_keywords(KeywordTable& table);
void fill_basic_keywords(KeywordTable& table, const KeywordSink& control);
void add_basic_keyword(KeywordTable& table, const KeywordSink& control, const std::string& word,
                       bool reserved);
// One-based entry equal to the word ignoring case, 0 when none.
long find_basic_keyword(const KeywordTable& table, const std::string& word);
void close_basic_keyword_set(KeywordTable& table, bool load_log_on);
void build_basic_keywords(KeywordTable& table, const KeywordSink& control);
void resend_basic_keywords(const KeywordTable& table, const KeywordSink& second_editor);

// The table as the editor's set-up leaves it.
KeywordTable standard_keyword_table();

}   // namespace basic
