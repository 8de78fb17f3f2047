/*
 * Pure helpers the viewer calls: keyword lookup for context help, the splitter and font-size
 * arithmetic, and the wheel's row stepping over hidden rows.
 */
#include "services/help/help_navigation.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace services {

std::optional<HelpTarget> focus_keyword(const HelpDocument& doc, DocKind shown,
                                        std::string_view statement)
{
    if (shown != DocKind::reference) return std::nullopt;
    std::string blanked(statement);
    std::replace(blanked.begin(), blanked.end(), '\t', ' ');
    const std::string_view text = text::trim(blanked);
    if (text.empty()) return std::nullopt;
    // Entries of topics have no leading blanks, so only subtopics, keywords and
    // aliases can match.
    const std::string key = "    " + std::string(text.substr(0, text.find(' ')));
    int entry = 0;
    const auto& entries = doc.topic_entries;
    const auto e = std::find_if(entries.begin(), entries.end(),
                                [&](const TopicEntry& t) { return t.text == key; });
    if (e != entries.end()) {
        // A direct match is numbered 1-based here; an alias already holds a 1-based number, and
        // its 0 fails the range check below.
        entry = static_cast<int>(e - entries.begin()) + 1;
    } else {
        const auto& aliases = doc.topic_aliases;
        const auto a = std::find_if(aliases.begin(), aliases.end(),
                                    [&](const TopicAlias& t) { return t.text == key; });
        if (a != aliases.end()) entry = a->entry;
    }
    if (entry < 1 || entry > static_cast<int>(entries.size())) return std::nullopt;
    // Entry 10 gives top row 5, four rows above current row 9; near the start the top row stays 0.
    return HelpTarget{entry, std::max(entry - 5, 0), entry - 1,
                      entries[static_cast<std::size_t>(entry - 1)].line};
}

long clamp_help_line_position(long stored)
{
    return std::clamp(stored, help_line_position_min, help_line_position_max);
}

long dragged_help_line_position(int left, int dx, int width)
{
    if (width <= 0) return help_line_position_default;
    // A splitter at 300 moved 30 in a width of 1000 gives 3300; clamping before rounding keeps the
    // value within the range of long.
    const double p = (static_cast<double>(left) + dx) * 10000.0 / width;
    return clamp_help_line_position(std::lround(std::clamp(p, -1e9, 1e9)));
}

int help_font_increase(int size)
{
    // 8 goes to 9, 9 to 10, 10 to 12, 12 to 14 and 13 to 15; from 14 up the size stays.
    if (size < 10) return size + 1;
    return size < 14 ? size + 2 : size;
}

int help_font_decrease(int size)
{
    // From 11 up the size drops by 2 (12 to 10), from 8 to 10 by 1, and below 8 it stays.
    if (size > 10) return size - 2;
    return size >= 8 ? size - 1 : size;
}

namespace {
constexpr int wheel_rows = 3;
}   // namespace

int scroll_topics_down(const std::vector<bool>& visible, int top_row)
{
    const int rows = static_cast<int>(visible.size());
    if (rows == 0) return 0;
    int count = 0;
    // The third visible row below the top becomes the new top; when fewer follow, the last row
    // does, whatever its visibility.
    for (int r = std::max(top_row + 1, 0); r < rows; ++r) {
        if (visible[static_cast<std::size_t>(r)] && ++count == wheel_rows) return r;
    }
    return rows - 1;
}

int scroll_topics_up(const std::vector<bool>& visible, int top_row)
{
    const int rows = static_cast<int>(visible.size());
    int count = 0;
    // Counting starts at the row above the top; min keeps a top row past the end within range.
    for (int r = std::min(top_row, rows) - 1; r >= 0; --r) {
        if (visible[static_cast<std::size_t>(r)] && ++count == wheel_rows) return r;
    }
    return 0;
}

}   // namespace services
