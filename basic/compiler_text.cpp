/*
 * Text helpers the compiler runs on every statement: counting, splitting into numbered word slots,
 * rejoining, replacing, and reading numbers out of text. split_words sizes its slots from the
 * blank count that count_occurrences gives, and join_tokens_from walks the same slot layout back
 * to an offset in the rejoined text. The number readers return 0 rather than failing, so a caller
 * cannot tell a bad text from a real zero.
 */
#include "basic/compiler_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace basic {

long count_occurrences(std::string_view text, std::string_view part)
{
    if (part.empty()) return 0;
    // A one-character part is counted with std::count, without a search per match.
    if (part.size() == 1) return static_cast<long>(std::count(text.begin(), text.end(), part[0]));
    long n = 0;
    // Each search resumes past the last match, so matches never overlap: "aa" occurs once in
    // "aaa".
    for (std::size_t p = text.find(part); p != std::string_view::npos;
         p = text.find(part, p + part.size()))
        ++n;
    return n;
}

void split_words(std::string_view text, std::vector<std::string>& words)
{
    // One slot for the empty word 0 plus one per word, and a text has one word more than blanks:
    // "If X" has one blank, so used is 3, giving slots 1 "If" and 2 "X".
    const std::size_t used = static_cast<std::size_t>(count_occurrences(text, " ")) + 2;
    words.resize(std::max<std::size_t>(used, min_word_slots));
    words[0].clear();
    // Assigning into the slots keeps their storage from the previous line.
    std::size_t start = 0;
    for (std::size_t k = 1; k < used; ++k) {
        // Only the last word runs to the end of the text; a blank right after the previous one
        // gives p equal to start, an empty word.
        const std::size_t p = k + 1 < used ? text.find(' ', start) : text.size();
        words[k].assign(text.substr(start, p - start));
        start = p + 1;
    }
    // The extra slots are cleared so that no word of the previous line is left behind.
    for (std::size_t k = used; k < words.size(); ++k) words[k].clear();
}

std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    split_words(text, words);
    return words;
}

long word_count(std::string_view text)
{
    return count_occurrences(text, " ") + 1;
}

std::string join_tokens_from(const std::vector<std::string>& words, int k)
{
    std::string joined;
    // Empty trailing slots would only add blanks that the trim takes off.
    std::size_t end = words.size();
    while (end > 0 && words[end - 1].empty()) --end;
    for (std::size_t i = 0; i < end; ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    // Word 0 is empty, so the join starts with a blank that the trim removes.
    joined = trim(joined);
    std::size_t pos = 0;
    // pos is where word k begins in the joined text: for slots "", "If", "X", "Then" and k 3, pos
    // is 2 + 1 = 3, giving "X Then".
    for (int i = 1; i < k && i < static_cast<int>(words.size()); ++i) pos += words[i].size() + 1;
    return pos < joined.size() ? joined.substr(pos) : std::string();
}

std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    if (from.empty()) return text;
    std::size_t p = text.find(from);
    if (p == std::string::npos) return text;
    if (to.size() <= from.size()) {
        // In place, in one pass: what is kept moves down behind what was written, so the
        // generated file's megabyte is neither copied nor made anew.
        char* const t = text.data();
        std::size_t read = p, write = p;
        // read marks the unconsumed source and write the end of the output; write never passes
        // read because each replacement is no longer than what it replaces.
        for (; p != std::string::npos; p = text.find(from, read)) {
            write = static_cast<std::size_t>(std::copy(t + read, t + p, t + write) - t);
            write = static_cast<std::size_t>(std::copy(to.begin(), to.end(), t + write) - t);
            read = p + from.size();
        }
        // The text after the last match moves down, and the string shrinks to what was written.
        write = static_cast<std::size_t>(std::copy(t + read, t + text.size(), t + write) - t);
        text.resize(write);
        return text;
    }
    // Built in one pass: replacing in place moves the rest of the text every time.
    std::string out;
    // An eighth more than the input allows for growth before the first reallocation.
    out.reserve(text.size() + text.size() / 8);
    std::size_t done = 0;
    for (; p != std::string::npos; p = text.find(from, done)) {
        out.append(text, done, p - done);
        out += to;
        done = p + from.size();
    }
    out.append(text, done, std::string::npos);
    return out;
}

double leading_value(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i + 1 < t.size() && t[i] == '&') {
        const char kind = text::ascii_upper(t[i + 1]);
        // Base 0 means the & starts no known notation, and the text is read as decimal: "&H1F"
        // gives 31.
        int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (base != 0) {
            double v = 0;
            for (i += 2; i < t.size(); ++i) {
                const int d = text::hex_digit_value(t[i]);
                // A digit outside the base ends the number, so "&O78" reads 7.
                if (d < 0 || d >= base) break;
                v = v * base + d;
            }
            return v;
        }
    }
    std::string num;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) num += t[i++];
    bool point = false;
    bool digits = false;
    for (; i < t.size(); ++i) {
        if (text::is_digit(t[i])) {
            digits = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        num += t[i];
    }
    // A sign or point without digits, such as "-.", reads as 0.
    if (!digits) return 0;
    // The exponent is taken only when digits follow it: "2e" reads 2, "1.5e-3" reads 0.0015.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '-' || t[j] == '+')) exp += t[j++];
        std::size_t k = j;
        while (k < t.size() && text::is_digit(t[k])) exp += t[k++];
        if (k > j) num += exp;
    }
    return text::decimal_value(num);
}

long long whole_number(std::string_view text)
{
    long long v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: "12a" gives 0, not 12.
    return error == std::errc() && end == text.data() + text.size() ? v : 0;
}

long long round_half_even(double x)
{
    // In the default rounding mode nearbyint rounds halves to even: 2.5 gives 2, 3.5 gives 4.
    const double r = std::nearbyint(x);
    if (std::isnan(r)) return 0;
    // Saturates instead of leaving the range of the result.
    if (r >= 9.2e18) return std::numeric_limits<long long>::max();
    if (r <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

std::string decimal(long long v)
{
    return std::to_string(v);
}

}   // namespace basic
