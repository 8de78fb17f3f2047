/*
 * Splits one line of assembler or BASIC source into styled runs that cover the line end to end.
 * Each styler walks the line and picks a token kind from the current character and the one after
 * it. It extends the token by that kind's character class and passes it to push_run, which merges
 * it into the previous run when the styles match and the two runs touch. KeywordSet keeps its
 * words upper-cased when case is ignored, and separately maps each upper-cased word to its
 * first-added spelling.
 */
#include "platform/source_tokens.h"

#include "platform/plain_text.h"

namespace platform {
namespace {

bool is_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_hex(char c)
{
    return text::hex_digit_value(c) >= 0;
}
bool is_word(char c)
{
    return is_alpha(c) || text::is_digit(c) || c == '_' || c == '.' || c == '#';
}

bool is_number_char(char c)
{
    return is_alpha(c) || text::is_digit(c) || c == '$' || c == '.';
}

// 12, 0FFH, $FF, %101, &HFF, #0FFH; a lone $ is the location counter and #DEFINE a word.
bool starts_number(char c, char next)
{
    if (text::is_digit(c)) return true;
    if (c == '$') return is_hex(next);
    if (c == '%') return next == '0' || next == '1';
    // H alone also starts a number, and the run then takes every letter and digit after it, so
    // "&HFF" is one number run.
    if (c == '&') return is_hex(next) || text::ascii_upper(next) == 'H';
    if (c == '#') return text::is_digit(next) || next == '$' || next == '%';
    return false;
}

// Appends a run, joined to the last one when it has the same style.
void push_run(std::vector<StyledRun>& runs, int start, int end, AsmStyle s)
{
    // Zero-length runs are dropped, as when a BASIC line has no indent.
    if (end <= start) return;
    if (!runs.empty() && runs.back().style == s && runs.back().start + runs.back().length == start)
        runs.back().length += end - start;
    else runs.push_back({start, end - start, s});
}

// BASIC numbers: 12, 1.5, 0FFH, 0x1F, &HFF, &FF, %101, $FF.
bool starts_basic_number(char c, char next)
{
    if (text::is_digit(c)) return true;
    if (c == '.') return text::is_digit(next);
    if (c == '$') return is_hex(next);
    if (c == '%') return next == '0' || next == '1';
    if (c == '&') return is_hex(next) || text::ascii_upper(next) == 'H';
    return false;
}

bool is_basic_word(char c)
{
    return is_alpha(c) || text::is_digit(c) || c == '_';
}

}   // namespace

void KeywordSet::add(std::string_view word)
{
    std::string u(word);
    for (char& c : u) c = text::ascii_upper(c);
    // emplace keeps an existing key, so after "Ld" then "LD" the spelling stays "Ld".
    m_spellings.emplace(u, std::string(word));
    // In exact mode the word is stored as added, while the spelling map is upper-cased in both
    // modes.
    m_words.insert(m_ignore_case ? std::move(u) : std::string(word));
}

std::string KeywordSet::spelling(std::string_view word) const
{
    std::string u(word);
    for (char& c : u) c = text::ascii_upper(c);
    const auto it = m_spellings.find(u);
    return it == m_spellings.end() ? std::string() : it->second;
}

bool KeywordSet::contains(std::string_view word) const
{
    // Longer words are reported absent, which keeps the copy within the 32-byte buffer.
    if (word.size() > 32) return false;
    char buf[32];
    for (std::size_t i = 0; i < word.size(); ++i)
        buf[i] = m_ignore_case ? text::ascii_upper(word[i]) : word[i];
    return m_words.count(std::string(buf, word.size())) != 0;
}

void style_asm_line(std::string_view line, const KeywordSet& keywords, std::vector<StyledRun>& runs)
{
    runs.clear();
    const int n = static_cast<int>(line.size());
    auto push = [&runs](int start, int end, AsmStyle s) { push_run(runs, start, end, s); };
    int i = 0;
    while (i < n) {
        const char c = line[static_cast<std::size_t>(i)];
        const char next = i + 1 < n ? line[static_cast<std::size_t>(i + 1)] : '\0';
        int j = i + 1;
        AsmStyle s = AsmStyle::text;
        if (c == ';') {
            j = n;
            s = AsmStyle::comment;
        } else if (c == '\'' || c == '"') {
            while (j < n && line[static_cast<std::size_t>(j)] != c) ++j;
            if (j < n) ++j;
            s = AsmStyle::string;
        } else if (starts_number(c, next)) {
            while (j < n && is_number_char(line[static_cast<std::size_t>(j)])) ++j;
            s = AsmStyle::number;
        } else if (is_alpha(c) || c == '_' || c == '.' || c == '#') {
            while (j < n && is_word(line[static_cast<std::size_t>(j)])) ++j;
            if (keywords.contains(
                    line.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i))))
                s = AsmStyle::keyword;
            // In "AF'" the word is pushed first and the quote becomes a one-character text run, so
            // it opens no string.
            if (j < n && line[static_cast<std::size_t>(j)] == '\'') {   // AF'
                push(i, j, s);
                i = j;
                j = i + 1;
                s = AsmStyle::text;
            }
        }
        push(i, j, s);
        i = j;
    }
}

void style_basic_line(std::string_view line, const KeywordSet& keywords,
                      std::vector<StyledRun>& runs)
{
    runs.clear();
    const int n = static_cast<int>(line.size());
    // Reading past the end gives '\0', so lookahead needs no bounds checks.
    auto at = [&line, n](int k) { return k < n ? line[static_cast<std::size_t>(k)] : '\0'; };
    int i = 0;
    while (at(i) == '\t' || at(i) == ' ') ++i;
    push_run(runs, 0, i, AsmStyle::text);
    // The check is case-sensitive and made only after the indent; the rest of the line, "ASM:"
    // included, is one embedded_asm run.
    if (line.substr(static_cast<std::size_t>(i)).starts_with("ASM:")) {
        push_run(runs, i, n, AsmStyle::embedded_asm);
        return;
    }
    while (i < n) {
        const char c = at(i);
        int j = i + 1;
        AsmStyle s = AsmStyle::text;
        if (c == '\'' || (c == '/' && at(i + 1) == '/')) {
            j = n;
            s = AsmStyle::comment;
        } else if (c == '"') {
            while (j < n && at(j) != '"') ++j;
            if (j < n) ++j;
            s = AsmStyle::string;
        } else if (starts_basic_number(c, at(i + 1))) {
            while (j < n && (is_basic_word(at(j)) || at(j) == '.')) ++j;
            s = AsmStyle::number;
        } else if (is_alpha(c) || c == '_' || c == '#') {
            while (j < n && is_basic_word(at(j))) ++j;
            if (keywords.contains(
                    line.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i))))
                s = AsmStyle::keyword;
        }
        push_run(runs, i, j, s);
        i = j;
    }
}

}   // namespace platform
