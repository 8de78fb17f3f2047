#include "basicedit/source_explorer_scan.h"

#include "basic/compiler.h"
#include "basic/compiler_text.h"
#include "platform/file_read.h"
#include "platform/plain_text.h"

#include <algorithm>
#include <set>

namespace basicedit {

namespace {

constexpr std::string_view global_scope = "global";

// An entry shows at most this much of its scope's name: every entry of a
// procedure repeating the whole of a very long name would make the lists grow
// with the square of the text.
constexpr std::size_t max_scope_shown = 64;

std::string_view shown_scope(std::string_view scope)
{
    return scope.substr(0, max_scope_shown);
}

struct TypeName {
    std::string_view as_text;   // as a "Dim" line or a declaration writes it
    std::string_view word;      // as a declaration entry shows it
    std::string_view suffix;    // as a variable entry shows it
};
// In the order the texts are tried and replaced.
constexpr TypeName type_names[] = {
    {"As Boolean", "boolean", "   (boolean)"}, {"As Short", "short", "   (short)"},
    {"As Integer", "integer", "   (integer)"}, {"As Long", "long", "   (long)"},
    {"As Single", "single", "   (single)"},
};

std::string_view suffix_of_type_text(std::string_view type_text)
{
    for (const TypeName& t : type_names)
        if (type_text.starts_with(t.as_text)) return t.suffix;
    return {};
}

std::string_view suffix_of_word(std::string_view word)
{
    for (const TypeName& t : type_names)
        if (word == t.word) return t.suffix;
    return {};
}

// A line's words: s is the line without blanks at its ends and with one blank
// appended, so every word, the last too, ends at a blank.
struct LineWords {
    std::string s;
    std::string_view first, second, rest;

    void read(std::string_view line)
    {
        s.assign(text::trim(line));
        s += ' ';
        const std::string_view v = s;
        const std::size_t b1 = v.find(' ');
        const std::size_t b2 = v.find(' ', b1 + 1);
        first = v.substr(0, b1);
        rest = v.substr(b1 + 1);
        second = b2 == std::string_view::npos ? std::string_view() : v.substr(b1 + 1, b2 - b1 - 1);
    }
};

// Calls f with each line of text, leading TABs removed and a comment line
// emptied. Lines are split as the compiler splits its sources, so an included file
// with other line ends is scanned as compiled.
template <class F>
void for_each_line(std::string_view text, F&& f)
{
    text::for_each_line(text, [&f](std::string_view line) {
        const std::size_t tabs = line.find_first_not_of('\t');
        line.remove_prefix(tabs == std::string_view::npos ? line.size() : tabs);
        if (line.starts_with('\'')) line = {};
        f(line);
    });
}

bool is_label(std::string_view first)
{
    return first.ends_with(':') && !first.starts_with("ASM:");
}

// The included files' text, each file read and taken once however often it is
// named.
class Includes {
public:
    Includes(std::string_view last_path, const IncludeReader& read, std::size_t text_size)
        : m_last_path(last_path), m_read(read),
          m_room(platform::source_file_limit - static_cast<std::int64_t>(text_size))
    {
    }

    void include_line(std::string_view rest)
    {
        const std::size_t open = rest.find('"');
        if (open == std::string_view::npos) return;
        const std::size_t close = rest.find('"', open + 1);
        if (close == std::string_view::npos) return;
        const std::string path =
            basic::include_path(m_last_path, rest.substr(open + 1, close - open - 1));
        // A file named again adds nothing: its entries are listed already.
        if (!m_files.insert(path).second) return;
        // The source and its includes together have the bound of one source.
        const std::optional<std::string> text = m_read(path, std::max<std::int64_t>(0, m_room));
        if (!text) return;
        m_room -= static_cast<std::int64_t>(text::seen_size(*text));
        m_text += *text;
        m_text += "\r\n";
    }

    const std::string& text() const { return m_text; }

private:
    std::string_view m_last_path;
    const IncludeReader& m_read;
    std::set<std::string> m_files;
    std::string m_text;
    std::int64_t m_room;
};

// One pass over a text: the editor's (with includes) or the included files'.
class Scanner {
public:
    Scanner(ExplorerLists& out, Includes* includes) : m_out(out), m_includes(includes) {}

    void line(std::string_view line)
    {
        m_w.read(line);
        const std::string_view first = m_w.first;
        if (first == "Include" && m_includes) m_includes->include_line(m_w.rest);
        else if (first == "Dim") variables();
        else if (first == "Symbol") symbol();
        else if (first == "Const") constant();
        else if (first == "Proc") declaration(false);
        else if (first == "Function") declaration(true);
        else if (is_label(first)) label();
        else statement();
    }

private:
    bool included() const { return m_includes == nullptr; }

    static std::string cat(std::initializer_list<std::string_view> parts)
    {
        std::string out;
        for (std::string_view p : parts) out += p;
        return out;
    }
    template <class... T>
    static std::string cat(const T&... parts)
    {
        return cat({std::string_view(parts)...});
    }

    void add(std::vector<std::string>& list, std::string entry)
    {
        if (included()) entry += " (included)";
        list.push_back(std::move(entry));
    }

    // An entry that shows its scope, with the scope kept in full beside it.
    void add_scoped(std::vector<std::string>& list, std::vector<std::size_t>& scopes,
                    std::string entry)
    {
        if (!m_scope_listed) {
            m_out.explorer_scopes.push_back(m_scope);
            m_scope_at = m_out.explorer_scopes.size() - 1;
            m_scope_listed = true;
        }
        scopes.push_back(m_scope_at);
        add(list, std::move(entry));
    }

    void set_scope(std::string_view scope)
    {
        m_scope = scope;
        m_scope_listed = false;
    }

    void variables()
    {
        const std::size_t as = m_w.rest.find(" As ");
        if (as == std::string_view::npos) return;
        const std::string_view suffix = suffix_of_type_text(m_w.rest.substr(as + 1));
        std::string_view names = m_w.rest.substr(0, as);
        while (true) {
            const std::size_t comma = names.find(',');
            const std::string_view name = text::trim(names.substr(0, comma));
            if (!name.empty())
                add_scoped(m_out.explorer_vars, m_out.explorer_var_scopes,
                           cat(name, suffix, " (", shown_scope(m_scope), ")"));
            if (comma == std::string_view::npos) break;
            names.remove_prefix(comma + 1);
        }
    }

    void symbol()
    {
        add_scoped(m_out.explorer_symbols, m_out.explorer_symbol_scopes,
                   cat(m_w.second, "   (", shown_scope(m_scope), ")"));
    }

    void constant()
    {
        // The value stands two characters after the second blank ("= " of
        // "Const NAME = value"); a bare "Const" has no second blank.
        const std::string_view s = m_w.s;
        const std::size_t b2 = s.find(' ', s.find(' ') + 1);
        std::string_view v = b2 == std::string_view::npos ? s : s.substr(b2 + 1);
        v = v.size() > 2 ? v.substr(2) : std::string_view();
        std::string_view value;
        const std::size_t quote = v.starts_with('"') ? v.find('"', 1) : std::string_view::npos;
        if (quote != std::string_view::npos) value = v.substr(0, quote + 1);
        else value = v.substr(0, v.find(' ') == std::string_view::npos ? 0 : v.find(' '));
        add_scoped(m_out.explorer_symbols, m_out.explorer_symbol_scopes,
                   value.empty()
                       ? cat(m_w.second, " (", shown_scope(m_scope), ")")
                       : cat(m_w.second, "   (const ", value, ") (", shown_scope(m_scope), ")"));
    }

    void declaration(bool function)
    {
        std::vector<std::string>& list = function ? m_out.explorer_funcs : m_out.explorer_procs;
        const std::string_view rest = m_w.rest;
        const std::size_t open = rest.find('(');
        if (open == std::string_view::npos) {
            add(list, {});
            return;
        }
        const std::string name(rest.substr(0, open));
        set_scope(name);
        const std::size_t close = rest.find(')', open);
        if (close == std::string_view::npos) {
            add(list, name);
            return;
        }
        std::string entry = cat(name, "   ", rest.substr(open, close - open + 1));
        if (function) {
            // A function keeps its return type, and any passing word.
            entry += rest.substr(close + 1);
        } else {
            for (std::string_view word : {" ByVal ", " ByRef ", " ByRefOut "})
                entry = basic::replace_all(std::move(entry), word, " ");
            for (std::string_view word : {"(ByVal ", "(ByRef ", "(ByRefOut "})
                entry = basic::replace_all(std::move(entry), word, "(");
        }
        for (const TypeName& t : type_names)
            entry = basic::replace_all(std::move(entry), t.as_text, t.word);
        arguments(entry);
        add(list, std::move(entry));
    }

    // One row per item of the declaration's parentheses, owned by the scope the
    // declaration opened. Items are taken to be separated by a comma and one
    // blank: without the blank the next item loses its first character.
    void arguments(std::string_view declaration)
    {
        const std::size_t open = declaration.find('(');
        const std::size_t close = declaration.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return;
        std::string_view a = declaration.substr(open + 1, close - open - 1);
        while (!a.empty()) {
            std::string_view item = a;
            const std::size_t comma = a.find(',');
            if (comma != std::string_view::npos) {
                item = a.substr(0, comma);
                a = comma + 2 < a.size() ? a.substr(comma + 2) : std::string_view();
            } else {
                a = {};
            }
            const std::size_t blank = item.find(' ');
            const std::string_view type_word =
                blank == std::string_view::npos ? std::string_view() : item.substr(blank + 1);
            add_scoped(m_out.explorer_vars, m_out.explorer_var_scopes,
                       cat(item.substr(0, blank), suffix_of_word(type_word), " (",
                           shown_scope(m_scope), ")"));
        }
    }

    void label()
    {
        // In the editor's text only labels after the program's "End" are
        // subroutines; an included file has no main program.
        if (m_scope == global_scope && (included() || m_after_end)) {
            std::string name(m_w.first.substr(0, m_w.first.size() - 1));
            set_scope(name);
            add(m_out.explorer_subs, std::move(name));
        }
        if (m_w.second == "End") {
            set_scope(global_scope);
            if (!included()) m_after_end = true;
        } else if (m_w.second == "Return" || m_w.second == "Resume") {
            set_scope(global_scope);
        }
    }

    void statement()
    {
        const std::string_view first = m_w.first;
        if (first == "End") {
            if (m_w.second == "Proc" || m_w.second == "Function") set_scope(global_scope);
            else if (!included()) m_after_end = true;
        } else if (first == "Return" || first == "Resume") {
            set_scope(global_scope);
        } else if (first == "On") {
            set_scope("interrupt");
            if (!included()) m_out.explorer_subs.emplace_back("interrupt");
        }
    }

    ExplorerLists& m_out;
    Includes* m_includes;
    LineWords m_w;
    std::string m_scope{global_scope};
    bool m_scope_listed = false;   // the scope stands at m_scope_at in explorer_scopes
    std::size_t m_scope_at = 0;
    bool m_after_end = false;
};

}   // namespace

ExplorerTab explorer_tab_from_setting(long stored)
{
    return stored >= 1 && stored <= 5 ? static_cast<ExplorerTab>(stored) : ExplorerTab::variables;
}

std::optional<std::string> read_include_file(const std::string& path, std::int64_t limit)
{
    // Each line may end in a CR LF that counts one byte.
    platform::FileRead r =
        platform::read_regular_file(path, limit + *platform::source_bound.line_limit);
    if (!r || static_cast<std::int64_t>(text::seen_size(r.bytes)) > limit) return std::nullopt;
    return std::move(r.bytes);
}

ExplorerLists explorer_build(std::string_view text, std::string_view last_path,
                             const IncludeReader& read)
{
    ExplorerLists out;
    Includes includes(last_path, read, text::seen_size(text));
    Scanner main(out, &includes);
    for_each_line(text, [&main](std::string_view line) { main.line(line); });
    if (!includes.text().empty()) {
        // The scope runs on from one included file into the next.
        Scanner included(out, nullptr);
        for_each_line(includes.text(), [&included](std::string_view line) { included.line(line); });
    }
    return out;
}

const char* explorer_title_of(ExplorerTab tab)
{
    switch (tab) {
    case ExplorerTab::variables: return "Variables";
    case ExplorerTab::symbols: return "Symbols & Constants";
    case ExplorerTab::subroutines: return "Subroutines";
    case ExplorerTab::procedures: return "Procedures";
    case ExplorerTab::functions: return "Functions";
    }
    return "";
}

namespace {

const std::vector<std::string>& list_of(const ExplorerLists& lists, ExplorerTab tab)
{
    switch (tab) {
    case ExplorerTab::variables: return lists.explorer_vars;
    case ExplorerTab::symbols: return lists.explorer_symbols;
    case ExplorerTab::subroutines: return lists.explorer_subs;
    case ExplorerTab::procedures: return lists.explorer_procs;
    case ExplorerTab::functions: return lists.explorer_funcs;
    }
    return lists.explorer_vars;
}

}   // namespace

ExplorerShown explorer_select(const ExplorerLists& lists, ExplorerTab tab, bool sorted)
{
    ExplorerShown shown;
    shown.explorer_title = explorer_title_of(tab);
    const std::vector<std::string>& list = list_of(lists, tab);
    std::vector<std::size_t>& order = shown.explorer_row_entries;
    order.resize(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // std::string compares bytes as unsigned values, a prefix first: the
    // character-code order of Latin-1 text.
    if (sorted)
        std::stable_sort(order.begin(), order.end(),
                         [&list](std::size_t a, std::size_t b) { return list[a] < list[b]; });
    shown.explorer_rows.reserve(list.size());
    for (std::size_t i : order) shown.explorer_rows.push_back(list[i]);
    return shown;
}

std::string_view explorer_scope_of(const ExplorerLists& lists, ExplorerTab tab, std::size_t entry)
{
    const std::vector<std::size_t>* scopes =
        tab == ExplorerTab::variables ? &lists.explorer_var_scopes
        : tab == ExplorerTab::symbols ? &lists.explorer_symbol_scopes
                                      : nullptr;
    if (scopes == nullptr || entry >= scopes->size()) return {};
    const std::size_t at = (*scopes)[entry];
    return at < lists.explorer_scopes.size() ? std::string_view(lists.explorer_scopes[at])
                                             : std::string_view();
}

}   // namespace basicedit
