/*
 * Works out where Definition leaves the editor's selection for a source explorer entry by
 * replaying the editor's chain of forward searches over the text. Caret holds a selection start
 * and a caret, and each find_next moves them only on a match. explorer_definition takes the owner
 * from the scope printed in the entry's own text, while explorer_row_definition takes it from the
 * full scope the scan recorded. Both pass it to definition_in, which picks the chain of searches
 * by tab. explorer_insert_keyword derives the inserted text from the entry alone.
 */
#include "basicedit/source_explorer_definition.h"

#include "platform/plain_text.h"

#include <algorithm>

namespace basicedit {

namespace {

// The editor's caret and selection as the chain of searches moves them.
class Caret {
public:
    explicit Caret(std::string_view text) : m_text(text) {}

    void find_next(std::string_view what)
    {
        // The search starts at the caret, so each step only finds text after the previous match; a
        // miss leaves both the start and the caret unchanged.
        const std::size_t at = m_text.find(what, m_caret);
        if (at == std::string_view::npos) return;
        m_start = at;
        m_caret = at + what.size();
    }

    // To the start of the line of the selection (a search text holds no line end).
    void to_line_start()
    {
        // The last CR or LF before the selection start ends the previous line. For "a\r\nbc" with
        // start 3, the LF at 2 gives start and caret 3, and a start of 0 stays 0. Because the
        // caret also moves back, the next search covers the owner's own line.
        const std::size_t end =
            m_start == 0 ? std::string_view::npos : m_text.find_last_of("\r\n", m_start - 1);
        m_start = m_caret = end == std::string_view::npos ? 0 : end + 1;
    }

    DefinitionPlace place() const
    {
        // The line ends before the caret, counted as the editor counts them.
        const auto line = 1 + static_cast<int>(text::line_end_count(m_text.substr(0, m_caret)));
        return {m_start, m_caret, line};
    }

private:
    std::string_view m_text;
    std::size_t m_start = 0;
    std::size_t m_caret = 0;
};

std::string cat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

// An entry's name, the text before its first blank, and the rest after it.
struct EntryParts {
    std::string_view name;
    std::string_view rest;
};

EntryParts parts_of(std::string_view entry)
{
    // With no blank, the whole entry is the name and rest is empty; otherwise rest is trimmed.
    const std::size_t blank = entry.find(' ');
    return {entry.substr(0, blank), blank == std::string_view::npos
                                        ? std::string_view()
                                        : text::trim(entry.substr(blank + 1))};
}

// The owner as the entry's text shows it: inside its last parentheses ("global", "P").
std::string_view shown_scope(std::string_view rest)
{
    // When there is no "(", rfind gives npos and min turns it into an empty tail. For rest
    // "(integer) (P)" the tail is "(P)" and the shown scope is "P".
    const std::string_view scope = rest.substr(std::min(rest.rfind('('), rest.size()));
    return scope.size() >= 2 ? scope.substr(1, scope.size() - 2) : std::string_view();
}

std::optional<DefinitionPlace> definition_in(std::string_view text, ExplorerTab tab,
                                             EntryParts entry, std::string_view scope)
{
    const std::string_view name = entry.name;
    const std::string_view rest = entry.rest;
    // Definitions inside included files are not searched.
    if (name.empty() || rest.find("(included)") != std::string_view::npos) return std::nullopt;
    // A name holding "(" is an array such as "buf(10)", matched by "Dim buf(10)" without " As ".
    const bool array = name.find('(') != std::string_view::npos;

    Caret c(text);
    // Moves the caret to the start of the owner's line: first past "End", then past the label,
    // Proc or Function header that names the scope. A global scope leaves the caret at 0, the
    // start of the text.
    auto to_owner = [&] {
        if (scope == "global") return;
        c.find_next("End");
        c.find_next(cat({scope, ":"}));
        c.find_next(cat({"Proc ", scope, "("}));
        c.find_next(cat({"Function ", scope, "("}));
        if (scope == "interrupt") c.find_next("Interrupt");
        c.to_line_start();
    };
    switch (tab) {
    case ExplorerTab::variables:
        to_owner();
        // A global non-array needs "Dim name As " so that an argument or local "name As " is not
        // taken. Other scopes match "name As " from the owner's line, which also finds the owner's
        // arguments.
        if (array) c.find_next(cat({"Dim ", name}));
        else if (scope == "global") c.find_next(cat({"Dim ", name, " As "}));
        else c.find_next(cat({name, " As "}));
        break;
    case ExplorerTab::symbols:
        to_owner();
        // The scan writes a constant's rest as "(const value) (scope)", so the word "const" picks
        // the Const search.
        c.find_next(rest.find("const") != std::string_view::npos ? cat({"Const ", name, " ="})
                                                                 : cat({"Symbol ", name, " ="}));
        break;
    case ExplorerTab::subroutines:
        // Subroutines are searched after "End" because the scan lists labels of the editor's text
        // as subroutines only once "End" has been passed.
        c.find_next("End");
        c.find_next(cat({name, ":"}));
        // The scan lists "interrupt" for an "On" line, so this entry is also looked for as "On
        // Interrupt" from wherever the earlier steps left the caret.
        if (name == "interrupt") c.find_next("On Interrupt");
        break;
    case ExplorerTab::procedures:
        c.find_next("End");
        c.find_next(cat({"Proc ", name, "("}));
        break;
    case ExplorerTab::functions:
        c.find_next("End");
        c.find_next(cat({"Function ", name, "("}));
        break;
    }
    return c.place();
}

}   // namespace

std::optional<DefinitionPlace> explorer_definition(std::string_view text, ExplorerTab tab,
                                                   std::string_view entry)
{
    const EntryParts parts = parts_of(entry);
    return definition_in(text, tab, parts, shown_scope(parts.rest));
}

std::optional<DefinitionPlace> explorer_row_definition(std::string_view text,
                                                       const ExplorerLists& lists,
                                                       const ExplorerShown& shown, ExplorerTab tab,
                                                       std::size_t row)
{
    // explorer_row_entries maps a shown row, which may be sorted, back to its entry index, and
    // that index selects the full scope the scan kept.
    if (row >= shown.explorer_rows.size() || row >= shown.explorer_row_entries.size())
        return std::nullopt;
    return definition_in(text, tab, parts_of(shown.explorer_rows[row]),
                         explorer_scope_of(lists, tab, shown.explorer_row_entries[row]));
}

std::string explorer_insert_keyword(std::string_view entry)
{
    // For example, "buf(10) (global)" gives "buf(" and "x   (integer) (P)" gives "x".
    std::string_view keyword = entry.substr(0, entry.find(' '));
    const std::size_t open = keyword.find('(');
    if (open != std::string_view::npos) keyword = keyword.substr(0, open + 1);
    return std::string(keyword);
}

}   // namespace basicedit
