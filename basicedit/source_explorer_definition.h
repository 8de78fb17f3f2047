#pragma once

#include "basicedit/source_explorer_scan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the source explorer's entries do in the editor: where Definition (a
// double click) puts the caret, and the text Insert Keyword puts at the caret.
namespace basicedit {

// The editor's selection after Definition, as byte offsets into the text the
// search ran over; start equals caret when nothing is selected.
struct DefinitionPlace {
    std::size_t selection_start = 0;
    std::size_t caret = 0;
    int line = 1;   // the caret's line, counted from 1
    bool operator==(const DefinitionPlace&) const = default;
};

// Definition of the entry shown in the tab. The search runs as a chain: each
// step looks for its text, case-sensitively, from where the previous step left
// the caret to the end of the text (a declaration on the first line is found);
// a step that finds nothing leaves the caret where it was, so an entry whose
// declaration is not found leaves it at the start of the text or after the
// program's "End". Matched text is selected. An empty entry, an empty name and
// an entry of an included file do nothing (none).
//   variables    global: "Dim name As " ("Dim name" for an array); other scopes:
//                the owner's line ("End", then "scope:", "Proc scope(",
//                "Function scope(", and "Interrupt" for interrupt), from its
//                start "name As " (which also finds an argument), or "Dim name"
//   symbols      placed as variables, then "Const name =" or "Symbol name ="
//   subroutines  "End", then "name:" (and "On Interrupt" for interrupt)
//   procedures   "End", then "Proc name("
//   functions    "End", then "Function name("
std::optional<DefinitionPlace> explorer_definition(std::string_view text, ExplorerTab tab,
                                                   std::string_view entry);

// Definition of a row of the shown list (counted from 0), as above, with the
// owner of a variable or symbol taken from its entry's full scope: two scopes
// whose names share the characters an entry shows have entries of the same text.
// A row past the end does nothing.
std::optional<DefinitionPlace> explorer_row_definition(std::string_view text,
                                                       const ExplorerLists& lists,
                                                       const ExplorerShown& shown, ExplorerTab tab,
                                                       std::size_t row);

// The text Insert Keyword puts at the caret: the entry's name (the text before
// its first blank), cut after its first "(" so an array gives "buf(". Empty
// for an empty entry.
std::string explorer_insert_keyword(std::string_view entry);

}   // namespace basicedit
