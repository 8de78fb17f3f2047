#pragma once

#include "services/help_documents.h"
#include "services/help_text.h"

#include <optional>
#include <string_view>

// Where the viewer goes: context help for a BASIC keyword, and the splitter's place.
namespace services {

// A row of the topic grid and the text line it scrolls to.
struct HelpTarget {
    int entry = 0;         // 1-based
    int top_row = 0;       // the grid's top row: four rows above the entry's when there are
    int current_row = 0;   // entry - 1
    int line = 0;          // the entry's line in doc_lines
};

// The entry a statement of the BASIC editor reaches in the reference manual: its
// first word (TABs count as blanks), matched exactly against the subtopic and
// keyword entries, then against the aliases. None in any other document, for an
// empty text or for a word the manual lacks.
std::optional<HelpTarget> focus_keyword(const HelpDocument& doc, DocKind shown,
                                        std::string_view statement);

// "Help Line Position": the grid's width in ten-thousandths of the client width.
inline constexpr long help_line_position_default = 3000;
inline constexpr long help_line_position_min = 2000;
inline constexpr long help_line_position_max = 8000;
long clamp_help_line_position(long stored);

}  // namespace services
