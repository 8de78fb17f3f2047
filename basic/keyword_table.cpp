/*
 * Builds and queries a case-insensitive table of BASIC keywords, passing each accepted word to an
 * optional sink and logging it. Words are appended in order and found by a 1-based position, where
 * 0 means absent. A duplicate is rejected and noted in the load log instead. Closing a set records
 * where the next block starts, which stops per-word logging once that start is nonzero, and either
 * moves the pending log ahead of the load log or discards both.
 */
#include "basic/keyword_table.h"

#include "basic/compiler_text.h"

namespace basic {

namespace {

constexpr const char* keyword_list[] = {
    "Dim",     "As",      "Boolean", "Short",      "Integer",  "Long",   "Single",  "VarAddr",
    "True",    "False",   "Mod",     "Sqr",        "Ln",       "Log",    "Exp",     "Sin",
    "Cos",     "Tan",     "Include", "IncludeASM", "Const",    "Define", "#define", "RAMEND",
    "ASM",     "Not",     "Or",      "And",        "Xor",      "Nor",    "Nand",    "Nxor",
    "While",   "Wend",    "If",      "Then",       "Else",     "Endif",  "For",     "To",
    "Step",    "Next",    "Goto",    "Gosub",      "Return",   "End",    "Proc",    "Function",
    "Exit",    "Call",    "ByVal",   "ByRef",      "ByRefOut", "Print",  "CrLf",    "Cr",
    "Lf",      "Qt",      "Peek",    "Poke",       "Get",      "Put",    "SetBit",  "ResetBit",
    "TestBit", "MakeBit",
};

}   // namespace

void clear_basic_keywords(KeywordTable& table)
{
    // Resets every field, including both logs and the block start, to its default.
    table = KeywordTable{};
}

void fill_basic_keywords(KeywordTable& table, const KeywordSink& control)
{
    for (const char* word : keyword_list) add_basic_keyword(table, control, word, true);
}

void add_basic_keyword(KeywordTable& table, const KeywordSink& control, const std::string& word,
                       bool reserved)
{
    // Rejecting duplicates before appending keeps the word and reserved-flag vectors the same
    // length and aligned by index.
    if (find_basic_keyword(table, word) != 0) {
        table.comp_load_log += "keyword blocked (main): " + word + crlf;
        return;
    }
    table.basic_keywords.push_back(word);
    table.basic_keyword_reserved.push_back(reserved);
    if (control) control(word);
    // Only words added before a nonempty set is closed are logged, because closing makes the block
    // start nonzero.
    if (table.basic_keyword_block_start == 0)
        table.basic_keyword_log_part += "keyword (main): " + word + crlf;
}

long find_basic_keyword(const KeywordTable& table, const std::string& word)
{
    for (std::size_t i = 0; i < table.basic_keywords.size(); ++i)
        if (equals_ignore_case(table.basic_keywords[i], word)) return static_cast<long>(i) + 1;
    return 0;
}

void close_basic_keyword_set(KeywordTable& table, bool load_log_on)
{
    table.basic_keyword_block_start = table.basic_keyword_count();
    if (load_log_on) {
        // Adds a blank line between the keyword lines and the blocked messages that follow them.
        if (!table.comp_load_log.empty()) table.basic_keyword_log_part += crlf;
        table.comp_load_log = table.basic_keyword_log_part + table.comp_load_log;
        table.basic_keyword_log_part.clear();
    } else {
        table.comp_load_log.clear();
        table.basic_keyword_log_part.clear();
    }
}

void build_basic_keywords(KeywordTable& table, const KeywordSink& control)
{
    clear_basic_keywords(table);
    fill_basic_keywords(table, control);
}

void resend_basic_keywords(const KeywordTable& table, const KeywordSink& second_editor)
{
    if (!second_editor) return;
    for (const std::string& word : table.basic_keywords) second_editor(word);
}

KeywordTable standard_keyword_table()
{
    KeywordTable table;
    // The empty sink sends no notifications, and closing with logging off drops both logs.
    build_basic_keywords(table, {});
    close_basic_keyword_set(table, false);
    return table;
}

}   // namespace basic
