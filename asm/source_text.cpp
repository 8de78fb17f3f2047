/*
 * Line-level text helpers that track single- and double-quoted strings, so that semicolons and
 * commas inside strings are not taken as syntax. after_af keeps the apostrophe of AF' from opening
 * a string. strip_comment and blank_strings share the quote tracking, find_comma_outside_strings
 * builds on blank_strings, and assembled_text drops a trailing editor marks line.
 */
#include "asm/source_text.h"

namespace assembler {
namespace {

// True when the two characters before position i read "af" in any case.
bool after_af(std::string_view t, std::size_t i)
{
    // Guards i >= 2 before reading t[i-2].
    return i >= 2 && text::ascii_lower(t[i - 2]) == 'a' && text::ascii_lower(t[i - 1]) == 'f';
}

}   // namespace

std::string strip_comment(std::string_view line)
{
    bool in_double = false, in_single = false;
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ';' && !in_double && !in_single) {
            end = i;
            break;
        }
        // A quote of one kind inside a string of the other kind does not toggle anything.
        if (c == '\'' && !in_double && !after_af(line, i)) in_single = !in_single;
        else if (c == '"' && !in_single) in_double = !in_double;
    }
    std::string out(line.substr(0, end));
    // Tabs are changed after the cut; only trailing blanks are trimmed, so leading ones remain.
    for (char& c : out)
        if (c == '\t') c = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string blank_strings(std::string_view line)
{
    std::string out(line);
    // A line with no quote comes back unchanged.
    if (line.find_first_of("'\"") == std::string_view::npos) return out;
    bool in_double = false, in_single = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (in_single) {
            // Reads out, where earlier string characters are already blanked, so in 'af' the
            // closing quote still closes.
            if (c == '\'' && !after_af(out, i)) in_single = false;   // the closing quote stays
            else out[i] = ' ';
        } else if (in_double) {
            if (c == '"') in_double = false;
            else out[i] = ' ';
        } else if (c == '\'' && !after_af(out, i)) {
            in_single = true;
            out[i] = ' ';
        } else if (c == '"') {
            in_double = true;
            out[i] = ' ';
        }
    }
    return out;
}

std::string collapse_blanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        // A blank run is written only before the next non-blank and never at the start, so "  LD
        // A  " becomes "LD A".
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::size_t find_comma_outside_strings(std::string_view t)
{
    // Without quotes, no copy is needed.
    if (t.find_first_of("'\"") == std::string_view::npos) return t.find(',');
    return blank_strings(t).find(',');
}

std::string_view assembled_text(std::string_view file)
{
    const std::string_view last = text::last_line(file);
    if (last.find(marks_line_tag) == std::string_view::npos) return file;
    // The line end the editor puts before the marks line is not the user's either.
    auto text_end = static_cast<std::size_t>(last.data() - file.data());
    // Drops a LF, then a CR, covering both CRLF and LF endings.
    if (text_end > 0 && file[text_end - 1] == '\n') --text_end;
    if (text_end > 0 && file[text_end - 1] == '\r') --text_end;
    return file.substr(0, text_end);
}

}   // namespace assembler
