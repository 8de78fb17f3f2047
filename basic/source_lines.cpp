#include <algorithm>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "platform/file_read.h"

namespace basic {

namespace {

// Every line end (CR LF, a lone LF or a lone CR) becomes CR LF.
std::string normalize_line_ends(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += crlf;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += crlf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string banner(const std::string& path)
{
    const std::string bar = "'" + std::string(50, '=') + crlf;
    return bar + "'INCLUDED FROM FILE: " + path + crlf + bar;
}

// An included file, or false after its compile error: one that is gone, is no
// regular file (a pipe would stop the compile) or cannot be read is not found; one
// larger than a source may be, or that takes the source with its includes past that
// (the same file named many times, say), is named with its size, and not a byte of it
// is read.
bool read_file(CompilerState& st, const std::string& path, std::string& text)
{
    const std::int64_t room =
        std::max<std::int64_t>(0, platform::source_file_limit - st.comp_source_bytes);
    platform::FileRead r = platform::read_regular_file(path, room);
    if (r.end == platform::FileReadEnd::too_large)
        return compile_error(st, "Include file " + path + " has " + decimal(r.size)
                                     + (r.size > platform::source_file_limit
                                            ? " bytes, more than the 16 MB a source may have."
                                            : " bytes, which with the source and its other "
                                              "includes are more than the 16 MB a source may "
                                              "have."));
    if (!r) return compile_error(st, "Include file not found.");
    st.comp_source_bytes += static_cast<std::int64_t>(r.bytes.size());
    text = std::move(r.bytes);
    return true;
}

std::string token(std::size_t n)
{
    return "#[" + decimal(static_cast<long long>(n)) + "]";
}

}   // namespace

void clear_source_lines(CompilerState& st)
{
    st.comp_lines.clear();
}

std::string working_text(const std::string& source)
{
    bool quoted = false;
    std::size_t cut = 0;
    for (; cut < source.size(); ++cut) {
        const char c = source[cut];
        if (!quoted
            && (c == '\'' || (c == '/' && cut + 1 < source.size() && source[cut + 1] == '/')))
            break;
        if (c == '"') quoted = !quoted;
    }
    // A TAB counts as a blank, for the trim as well.
    auto blank = [&source](std::size_t i) { return source[i] == ' ' || source[i] == '\t'; };
    std::size_t first = 0;
    while (first < cut && blank(first)) ++first;
    while (cut > first && blank(cut - 1)) --cut;
    std::string kept(source, first, cut - first);
    std::replace(kept.begin(), kept.end(), '\t', ' ');
    return kept;
}

void load_source_lines(CompilerState& st, std::string_view text)
{
    // Line ends as normalize_line_ends makes them: CR LF, a lone LF or a lone
    // CR each end a line; a last line without an end still counts.
    std::size_t ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++ends;
    st.comp_lines.reserve(st.comp_lines.size() + ends + 1);
    std::size_t start = 0;
    bool any = false;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (end == text.size()) end = std::string_view::npos;
        if (end == std::string_view::npos && any && start >= text.size()) break;
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view raw = text.substr(start, stop - start);
        SourceLine& line = st.comp_lines.emplace_back();
        // The editor's line cleaning leaves no NUL inside a line; then the
        // leading TABs go.
        if (raw.find('\0') == std::string_view::npos) {
            while (!raw.empty() && raw.front() == '\t') raw.remove_prefix(1);
            line.source.assign(raw);
        } else {
            line.source.assign(raw);
            line.source.erase(std::remove(line.source.begin(), line.source.end(), '\0'),
                              line.source.end());
            const std::size_t tabs = line.source.find_first_not_of('\t');
            line.source.erase(0, tabs == std::string::npos ? line.source.size() : tabs);
        }
        if (!line.source.empty()) line.text = working_text(line.source);
        any = true;
        if (end == std::string_view::npos) break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

void clear_includes(CompilerState& st)
{
    st.comp_include_paths.clear();
    st.comp_include_texts.clear();
    st.comp_include_end_line.clear();
}

void load_includes(CompilerState& st)
{
    st.comp_include_end_line.assign(1, st.comp_line_count());
    for (const std::string& text : st.comp_include_texts) {
        load_source_lines(st, text);
        st.comp_include_end_line.push_back(st.comp_line_count());
    }
}

bool read_include_bas(CompilerState& st, const std::string& path)
{
    std::string text;
    if (!read_file(st, path, text)) return false;
    st.comp_include_paths.push_back(path);
    st.comp_include_texts.push_back(banner(path) + normalize_line_ends(text));
    return true;
}

bool read_include_asm(CompilerState& st, const std::string& path)
{
    std::string text;
    if (!read_file(st, path, text)) return false;
    text = "ASM:" + replace_all(normalize_line_ends(text), crlf, std::string(crlf) + "ASM:");
    st.comp_include_paths.push_back(path);
    st.comp_include_texts.push_back(banner(path) + text);
    return true;
}

bool expand_includes(CompilerState& st)
{
    clear_includes(st);
    const long main_lines = st.comp_line_count();
    Words words;
    for (long n = 1; n <= main_lines; ++n) {
        st.comp_cur_line = n;
        const std::string& text = st.line(n).text;
        if (word_count(text) > max_line_words) return compile_error(st, "Line too long.");
        // Only a line that starts with the word can include.
        if (text.compare(0, 7, "Include") != 0) continue;
        split_words(text, words);
        if (words[1] == "Include" && !words[2].empty()) {
            if (!include_bas(st, join_tokens_from(words, 2))) return false;
        } else if (words[1] == "IncludeASM" && !words[2].empty()) {
            if (!include_asm(st, join_tokens_from(words, 2))) return false;
        }
    }
    load_includes(st);
    for (long n = 1; n <= st.comp_line_count(); ++n) {
        st.comp_cur_line = n;
        if (!tokenize_literals(st, st.line(n).text)) return false;
    }
    return true;
}

bool tokenize_literals(CompilerState& st, std::string& line)
{
    if (count_occurrences(line, "\"") % 2 != 0)
        return compile_error(st, "Bad expression: Improper use of double quotes.");
    struct Word {
        const char* text;
        const char* entry;
    };
    static const Word words[] = {{"Qt", "\""}, {"CrLf", "\r\n"}, {"Cr", "\r"}, {"Lf", "\n"}};
    // Without a quote or a word to replace the line stays as it is.
    if (line.find('"') == std::string::npos && line.find("Qt") == std::string::npos
        && line.find("Cr") == std::string::npos && line.find("Lf") == std::string::npos)
        return true;
    std::string result;
    bool in_literal = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char before = i == 0 ? ' ' : line[i - 1];
        if (!in_literal && line.compare(i, 4, "\"\"\"\"") == 0) {
            st.comp_literals.push_back("\"");
            result += token(st.comp_literals.size());
            i += 4;
            continue;
        }
        bool matched = false;
        if (!in_literal && before == ' ') {
            for (const Word& w : words) {
                std::string_view word = w.text;
                if (line.compare(i, word.size(), word) == 0) {
                    st.comp_literals.push_back(w.entry);
                    result += token(st.comp_literals.size());
                    i += word.size();
                    matched = true;
                    break;
                }
            }
        }
        if (matched) continue;
        const char c = line[i];
        if (!in_literal && c == '"') {
            st.comp_literals.emplace_back();
            in_literal = true;
        } else if (in_literal && c == '"') {
            result += token(st.comp_literals.size());
            in_literal = false;
        } else if (in_literal) {
            st.comp_literals.back() += c;
        } else {
            result += c;
        }
        ++i;
    }
    line = result;
    return true;
}

std::string restore_literals(const CompilerState& st, const std::string& text)
{
    if (text.find("#[") == std::string::npos) return text;
    std::string out = text;
    for (std::size_t n = st.comp_literals.size(); n >= 1; --n) {
        const std::string& entry = st.comp_literals[n - 1];
        std::string source = entry == "\""     ? "Qt"
                             : entry == "\r\n" ? "CrLf"
                             : entry == "\r"   ? "Cr"
                             : entry == "\n"   ? "Lf"
                                               : "\"" + entry + "\"";
        out = replace_all(out, token(n), source);
    }
    return out;
}

long resolve_literal(CompilerState& st, std::string& tok)
{
    long c = find_constant(st, tok);
    if (c != 0 && st.comp_consts[static_cast<std::size_t>(c - 1)].is_text) {
        tok = st.comp_consts[static_cast<std::size_t>(c - 1)].value;
        return 1000000;
    }
    if (tok.size() > 3 && tok.compare(0, 2, "#[") == 0 && tok.back() == ']') {
        const std::string digits = tok.substr(2, tok.size() - 3);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0'
            && digits.size() < 10) {
            const long n = static_cast<long>(whole_number(digits));
            if (n >= 1 && n <= static_cast<long>(st.comp_literals.size())) {
                tok = st.comp_literals[static_cast<std::size_t>(n - 1)];
                return n;
            }
        }
    }
    return 0;
}

}   // namespace basic
