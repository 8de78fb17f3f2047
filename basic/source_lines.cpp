#include <algorithm>

#include "basic/compiler_internal.h"
#include "basic/compiler_text.h"
#include "platform/file_read.h"
#include "platform/plain_text.h"

namespace basic {

namespace {

std::string banner(const std::string& path)
{
    const std::string bar = "'" + std::string(50, '=') + crlf;
    return bar + "'INCLUDED FROM FILE: " + path + crlf + bar;
}

// The lines an include adds as the compiler numbers them: its banner's, then its
// own, an ASM include's with one more after its last line end (that line, too, is
// put behind "ASM:").
std::int64_t include_lines(std::string_view text, bool assembler)
{
    return include_banner_lines
           + static_cast<std::int64_t>(assembler ? text::line_end_count(text) + 1
                                                 : text::line_count(text));
}

// An included file, or false after its compile error: one that is gone, is no
// regular file (a pipe would stop the compile) or cannot be read is not found; one
// reached only through another user's link in a shared folder is refused with the
// walk's reason; one
// larger than a source may be, or that takes the source with its includes past that
// (the same file named many times, say), is named with its size and, where they differ,
// its bytes as a source counts them (a CR LF one byte); one larger than such a text could
// be with its line ends is refused without a byte of it read, named with its size. One whose lines take the source with
// its includes past the lines a source may have (each costs the compile more than its
// bytes: 16 MB of bare line ends) is named with the lines the user counts in it, and
// not a line of it is made.
bool read_file(CompilerState& st, const std::string& path, bool assembler, std::string& text)
{
    const std::int64_t room =
        std::max<std::int64_t>(0, platform::source_bound.limit - st.comp_source_bytes);
    // A line may end in a CR LF, one byte more than the user counts.
    platform::FileRead r = read_named_file(st, path, room + st.comp_line_limit);
    // The file's size, and the bytes the bound counts (a file not read: its size).
    const std::int64_t file_size = r ? static_cast<std::int64_t>(r.bytes.size()) : r.size;
    if (r.end == platform::FileReadEnd::read)
        r.size = static_cast<std::int64_t>(text::seen_size(r.bytes));
    if (r.end == platform::FileReadEnd::too_large || (r && r.size > room))
        return compile_error(st, "Include file " + path + " has "
                                     + platform::source_bytes_text(file_size, r.size)
                                     + (r.size > platform::source_bound.limit
                                            ? ", more than the 16 MB a source may have."
                                            : ", which with the source and its other "
                                              "includes are more than the 16 MB a source may "
                                              "have."));
    // Another user's link in a shared folder on the way is not followed: the walk says which.
    if (r.end == platform::FileReadEnd::refused) return compile_error(st, r.why);
    if (!r) return compile_error(st, "Include file not found.");
    const std::int64_t line_limit = st.comp_line_limit;
    const std::int64_t lines = include_lines(r.bytes, assembler);
    if (lines > line_limit - st.comp_source_lines) {
        const auto own = static_cast<long long>(text::line_count(r.bytes));
        return compile_error(st, "Include file " + path + " has " + decimal(own)
                                     + (own > line_limit ? " lines, more than the "
                                                         : " lines, which with the source and "
                                                           "its other includes are more than the ")
                                     + decimal(line_limit) + " lines a source may have.");
    }
    st.comp_source_bytes += r.size;
    st.comp_source_lines += lines;
    text = std::move(r.bytes);
    return true;
}

std::string token(std::size_t n)
{
    return "#[" + decimal(static_cast<long long>(n)) + "]";
}

// Whether tokenize_literals has anything to do on the line.
bool has_literals(std::string_view line)
{
    return line.find('"') != std::string::npos || line.find("Qt") != std::string::npos
           || line.find("Cr") != std::string::npos || line.find("Lf") != std::string::npos;
}

}   // namespace

void clear_source_lines(CompilerState& st)
{
    st.comp_lines.clear();
    st.comp_texts.clear();
    st.comp_line_store.clear();
    st.comp_line_labels.clear();
    st.comp_scope_names.assign(1, std::string());
    st.comp_scope_places.clear();
    st.comp_source_lines = 0;
}

std::uint32_t scope_place(CompilerState& st, const std::string& scope)
{
    if (scope.empty()) return 0;
    const auto [it, added] = st.comp_scope_places.try_emplace(
        scope, static_cast<std::uint32_t>(st.comp_scope_names.size()));
    if (added) st.comp_scope_names.push_back(scope);
    return it->second;
}

namespace {

// Where the working text lies in the source: from `first` to `cut`.
std::pair<std::size_t, std::size_t> working_range(std::string_view source)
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
    return {first, cut};
}

// The working text as a piece of the source where it is one (no TAB inside to
// become a blank), else kept apart.
std::string_view working_view(CompilerState& st, std::string_view source)
{
    const auto [first, cut] = working_range(source);
    const std::string_view piece = source.substr(first, cut - first);
    if (piece.find('\t') == std::string_view::npos) return piece;
    std::string kept(piece);
    std::replace(kept.begin(), kept.end(), '\t', ' ');
    return st.keep(std::move(kept));
}

}   // namespace

std::string working_text(std::string_view source)
{
    const auto [first, cut] = working_range(source);
    std::string kept(source.substr(first, cut - first));
    std::replace(kept.begin(), kept.end(), '\t', ' ');
    return kept;
}

namespace {

// The lines of a text the compile keeps until its next pass.
void make_lines(CompilerState& st, std::string_view all)
{
    auto add = [&st](std::string_view raw) {
        SourceLine& line = st.comp_lines.emplace_back();
        // The editor's line cleaning leaves no NUL inside a line; then the
        // leading TABs go.
        if (raw.find('\0') == std::string_view::npos) {
            while (!raw.empty() && raw.front() == '\t') raw.remove_prefix(1);
            line.source = raw;
        } else {
            std::string clean(raw);
            clean.erase(std::remove(clean.begin(), clean.end(), '\0'), clean.end());
            const std::size_t tabs = clean.find_first_not_of('\t');
            clean.erase(0, tabs == std::string::npos ? clean.size() : tabs);
            line.source = st.keep(std::move(clean));
        }
        if (!line.source.empty()) line.text = working_view(st, line.source);
    };
    if (all.empty()) add(all);   // an empty text is one empty line
    text::for_each_line(all, add);
}

}   // namespace

void load_source_lines(CompilerState& st, std::string text)
{
    make_lines(st, st.comp_texts.emplace_back(std::move(text)));
}

bool load_main_source(CompilerState& st, const std::string& path, std::string_view text)
{
    clear_source_lines(st);
    clear_includes(st);
    // An empty text is one empty line.
    const auto lines = std::max<std::int64_t>(1, static_cast<std::int64_t>(text::line_count(text)));
    if (lines > st.comp_line_limit) {
        show_message(st, platform::too_many_lines_text(path, lines, st.comp_line_limit,
                                                       platform::source_bound.holder, "compiled"));
        return false;
    }
    st.comp_lines.reserve(static_cast<std::size_t>(lines));
    // The lines look into the compile's own copy, made once for both passes.
    if (text.data() != st.comp_main_text.data()) st.comp_main_text.assign(text);
    make_lines(st, st.comp_main_text);
    st.comp_source_bytes = static_cast<std::int64_t>(text::seen_size(text));
    st.comp_source_lines = lines;
    return true;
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
    // Every include is read before any of its lines is made: the table grows once,
    // not once an include.
    st.comp_lines.reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(st.comp_source_lines, 0)));
    for (std::size_t i = 0; i < st.comp_include_texts.size(); ++i) {
        // The banner ends in a line end: its lines and the file's are those of the two
        // joined, without a copy of the file to join them.
        load_source_lines(st, banner(st.comp_include_paths[i]));
        if (!st.comp_include_texts[i].empty())
            load_source_lines(st, std::move(st.comp_include_texts[i]));
        st.comp_include_end_line.push_back(st.comp_line_count());
    }
    st.comp_include_texts.clear();
}

bool read_include_bas(CompilerState& st, const std::string& path)
{
    std::string text;
    if (!read_file(st, path, false, text)) return false;
    st.comp_include_paths.push_back(path);
    // The lines split as the main text's do: no copy with its line ends made CR LF.
    st.comp_include_texts.push_back(std::move(text));
    return true;
}

bool read_include_asm(CompilerState& st, const std::string& path)
{
    std::string text;
    if (!read_file(st, path, true, text)) return false;
    // Every line, the one after a last line end too, behind "ASM:", in one pass.
    std::string out;
    out.reserve(text.size() + (text::line_end_count(text) + 1) * 6);
    for (std::size_t start = 0;;) {
        const std::size_t end = text::line_end(text, start);
        out += "ASM:";
        out.append(text, start, end - start);
        if (end == text.size()) break;
        out += crlf;
        start = end + text::line_end_length(text, end);
    }
    st.comp_include_paths.push_back(path);
    st.comp_include_texts.push_back(std::move(out));
    return true;
}

bool expand_includes(CompilerState& st)
{
    clear_includes(st);
    const long main_lines = st.comp_line_count();
    Words words;
    for (long n = 1; n <= main_lines; ++n) {
        st.comp_cur_line = n;
        const std::string_view text = st.line(n).text;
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
        SourceLine& line = st.line(n);
        if (!has_literals(line.text)) continue;
        std::string text(line.text);
        if (!tokenize_literals(st, text)) return false;
        line.text = st.keep(std::move(text));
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
    if (!has_literals(line)) return true;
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
