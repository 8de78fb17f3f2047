#pragma once

#include "platform/plain_text.h"

#include <string>
#include <string_view>
#include <vector>

// Small text helpers of the compiler. Every comparison here is case-sensitive
// unless the name says otherwise.
namespace basic {

inline constexpr const char* crlf = "\r\n";
inline constexpr int max_line_words = 300;
// Slots split_words always gives: more than any statement test reads.
inline constexpr int min_word_slots = 16;

// Non-overlapping occurrences of part in text; 0 for an empty part.
long count_occurrences(std::string_view text, std::string_view part);

// The statement words: slot 0 empty, slot K the K-th blank-separated word,
// at least min_word_slots slots. Adjacent blanks give empty words.
std::vector<std::string> split_words(std::string_view text);
// The same into words, reusing their storage (for a loop over the lines).
void split_words(std::string_view text, std::vector<std::string>& words);
// Word 1 of split_words, without splitting.
inline std::string_view first_word(std::string_view text)
{
    return text.substr(0, text.find(' '));
}
// Number of blank-separated words of a text (an empty text has one, empty).
long word_count(std::string_view text);
// The line's text from word k on, the words joined by single blanks.
std::string join_tokens_from(const std::vector<std::string>& words, int k);

// A copy, as the compiler keeps the trimmed words it reads.
inline std::string trim(std::string_view t)
{
    return std::string(text::trim(t));
}
using text::equals_ignore_case;
using text::find_ignore_case;
using text::split_on;
using text::to_lower;
using text::to_upper;
std::string replace_all(std::string text, std::string_view from, std::string_view to);

// The numeric value of the leading number of a text, the way BASIC's Val reads
// it: blanks skipped, an optional sign, digits with one point and an exponent,
// or &H/&O notation; 0 when nothing numeric leads.
double leading_value(std::string_view text);
// The value of a whole decimal number such as the constant parsers leave in
// their text, read locale-free; 0 when the text is not one.
long long whole_number(std::string_view text);
// Whole number nearest to x, a half going to the even one.
long long round_half_even(double x);
// Decimal text of a whole number.
std::string decimal(long long v);

}   // namespace basic
