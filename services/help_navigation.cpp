/*
 * Finds where context help lands in the reference manual and keeps a stored splitter position in
 * range. The statement's first word, prefixed with four blanks, is matched against the topic
 * entries and then the aliases; an entry number of 0 means no match.
 */
#include "services/help_navigation.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <string>

namespace services {

std::optional<HelpTarget> focus_keyword(const HelpDocument& doc, DocKind shown,
                                        std::string_view statement)
{
    if (shown != DocKind::reference)
        return std::nullopt;
    std::string blanked(statement);
    std::replace(blanked.begin(), blanked.end(), '\t', ' ');
    const std::string_view text = text::trim(blanked);
    if (text.empty())
        return std::nullopt;
    // Entries of topics have no leading blanks, so only subtopics, keywords and
    // aliases can match.
    const std::string key = "    " + std::string(text.substr(0, text.find(' ')));
    // 1-based; 0 stays when neither list matches, and an alias may carry a number outside the
    // list, so the range check below covers both.
    int entry = 0;
    const auto& entries = doc.topic_entries;
    const auto e = std::find_if(entries.begin(), entries.end(),
                                [&](const TopicEntry& t) { return t.text == key; });
    if (e != entries.end()) {
        entry = static_cast<int>(e - entries.begin()) + 1;
    } else {
        const auto& aliases = doc.topic_aliases;
        const auto a = std::find_if(aliases.begin(), aliases.end(),
                                    [&](const TopicAlias& t) { return t.text == key; });
        if (a != aliases.end())
            entry = a->entry;
    }
    if (entry < 1 || entry > static_cast<int>(entries.size()))
        return std::nullopt;
    // Entry 10 gives top row 5, current row 9 and entries[9].line; entry 3 gives top row 0, since
    // max keeps it from going negative.
    return HelpTarget{entry, std::max(entry - 5, 0), entry - 1,
                      entries[static_cast<std::size_t>(entry - 1)].line};
}

long clamp_help_line_position(long stored)
{
    // Values outside the range are pulled to the nearest bound.
    return std::clamp(stored, help_line_position_min, help_line_position_max);
}

}  // namespace services
