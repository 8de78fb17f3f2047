#pragma once

#include "services/help/help_documents.h"
#include "services/help/help_text.h"

#include <optional>
#include <string_view>
#include <vector>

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

// The splitter dragged by dx pixels from `left` in a client area `width` wide: the
// new "Help Line Position", rounded and clamped.
long dragged_help_line_position(int left, int dx, int width);

// "Help Font Size" one step up or down: by 1 below 10, by 2 from 10; nothing above
// 13 or below 8. The default is 8.
inline constexpr int help_font_size_default = 8;
int help_font_increase(int size);
int help_font_decrease(int size);

// The topic grid's top row after one wheel notch, three visible rows away;
// `visible` holds every row's visibility. Down stops at the last row, up at row 0.
int scroll_topics_down(const std::vector<bool>& visible, int top_row);
int scroll_topics_up(const std::vector<bool>& visible, int top_row);

}   // namespace services
