#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The source explorer's scan: what a BASIC text and the BASIC files it includes
// declare, as the display texts of five lists. The scan is shallow and never
// fails: a line of an unexpected shape adds nothing or a shortened entry.
//
//   ExplorerLists l = explorer_build(editor_text, last_path);   // after New, Open, Save...
//   ExplorerShown s = explorer_select(l, explorer_tab_from_setting(sel), sort != 0);
//
// Words are compared exactly and case-sensitively ("dim" is not "Dim"). Entry
// texts keep the name before the first blank, " (included)" at the end of what
// an included file declares, and the scope inside the last parentheses (its
// first 64 characters: the lists stay in proportion to the text). What a
// variable or symbol entry belongs to is kept apart, in full.
namespace basicedit {

// The five tabs, numbered as "Source Explorer Sel" stores them.
enum class ExplorerTab { variables = 1, symbols, subroutines, procedures, functions };

// The tab a stored "Source Explorer Sel" chooses; a value outside 1-5 chooses the
// first tab, so the pane never keeps the rows of an earlier list.
ExplorerTab explorer_tab_from_setting(long stored);

// The five lists, each in the order its entries stand in the text; the entries of
// included files follow those of the editor's text.
struct ExplorerLists {
    std::vector<std::string> explorer_vars{};      // "Dim" names and arguments
    std::vector<std::string> explorer_symbols{};   // "Symbol" and "Const"
    std::vector<std::string> explorer_subs{};      // labels after "End", "interrupt"
    std::vector<std::string> explorer_procs{};     // "Proc"
    std::vector<std::string> explorer_funcs{};     // "Function"
    // The full scope of each entry of explorer_vars and explorer_symbols, as an
    // index into explorer_scopes, which holds a scope once for each stretch of
    // the text it covers.
    std::vector<std::string> explorer_scopes{};
    std::vector<std::size_t> explorer_var_scopes{};
    std::vector<std::size_t> explorer_symbol_scopes{};
    bool operator==(const ExplorerLists&) const = default;
};

// The bytes of an included file, or none when it is missing, is no regular file
// (a pipe or a device would block the scan), cannot be read or holds more than
// `limit` bytes as the user counts them (text::seen_size): what is left of the bound of
// a source (platform::source_file_limit) after the text and the files included before
// it.
using IncludeReader =
    std::function<std::optional<std::string>(const std::string& path, std::int64_t limit)>;

// Reads a regular file from disk; the reader explorer_build uses by default.
std::optional<std::string> read_include_file(const std::string& path, std::int64_t limit);

// A complete scan of the editor's text and the files its "Include" lines name
// (basic::include_path), read as the compile reads them.
// Each file is read and listed once per scan, at its first Include line,
// however often it is included.
ExplorerLists explorer_build(std::string_view text, std::string_view last_path,
                             const IncludeReader& read = read_include_file);

// The list a tab shows: its header and a copy of its entries, sorted by
// character codes (upper case before lower case, a blank before letters and
// digits, a beginning before the longer text) when sorted is set. Equal
// entries keep their order. The lists themselves stay in text order.
struct ExplorerShown {
    std::string explorer_title;
    std::vector<std::string> explorer_rows;
    std::vector<std::size_t> explorer_row_entries{};   // each row's place in its list
    bool operator==(const ExplorerShown&) const = default;
};
ExplorerShown explorer_select(const ExplorerLists& lists, ExplorerTab tab, bool sorted);

// The full scope of an entry of the variables or symbols list, as its text shows
// it at most cut; empty for the other lists and past the end of the list.
std::string_view explorer_scope_of(const ExplorerLists& lists, ExplorerTab tab, std::size_t entry);

const char* explorer_title_of(ExplorerTab tab);

}   // namespace basicedit
