/*
 * Parses a help document line by line. A leading tag, if any, sets the line's style or turns it
 * into a list of keywords or aliases; headings add topic entries and list lines are dropped from
 * the shown text. Each kept line records its offset in the joined text, counting two for every
 * break whatever the source used. After the loop, entry lines are clamped into doc_lines and
 * shown_text is built from the kept lines.
 */
#include "services/help/help_text.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <array>

namespace services {
namespace {

constexpr std::string_view line_break = "\r\n";
constexpr std::string_view entry_indent = "    ";

enum class Tag {
    topic,
    subtopic,
    keywords_above,
    keywords_below,
    alias,
    code,
    highlight,
    term,
    none
};

struct TagText {
    std::string_view text;
    Tag tag;
};

// Tested in this order; the first whose text starts the line wins.
constexpr std::array<TagText, 8> tags = {{
    {"<topic>", Tag::topic},
    {"<subtopic>", Tag::subtopic},
    {"<keywords1>", Tag::keywords_above},
    {"<keywords2>", Tag::keywords_below},
    {"<alias>", Tag::alias},
    {"<style1>", Tag::code},
    {"<style2>", Tag::highlight},
    {"<style3>", Tag::term},
}};

// The items of a list, each ended by a comma and taken as written.
std::vector<std::string_view> list_items(std::string_view list)
{
    // "A,B," and "A,B" both give A and B; "A,,B" gives an empty item between them, and " B" after
    // a comma keeps its blank.
    std::vector<std::string_view> items;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        items.push_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return items;
}

std::string indented(std::string_view item)
{
    // The four-blank indent marks subtopics and keywords; focus_keyword builds its key the same
    // way so that topics never match.
    return std::string(entry_indent) + std::string(item);
}

}   // namespace

HelpDocument parse_help_text(std::string_view text)
{
    HelpDocument doc;
    if (text.empty()) return doc;
    int shown_length = 0;
    std::size_t from = 0;
    text::LineEnds ends(text);
    for (;;) {
        // Lines end by the one rule (CR LF, a bare LF or a bare CR); a final line end
        // still leaves an empty last line.
        const std::size_t end = ends.line_end(from);
        const std::size_t end_length = text::line_end_length(text, end);
        const std::string_view raw = text.substr(from, end - from);
        Tag tag = Tag::none;
        std::string_view rest = raw;
        for (const TagText& t : tags) {
            // Only a tag at the very start counts; one elsewhere stays part of the text.
            if (raw.starts_with(t.text)) {
                tag = t.tag;
                rest = raw.substr(t.text.size());
                break;
            }
        }
        // The index the next kept line takes: removed lines never count.
        const int kept = static_cast<int>(doc.doc_lines.size());
        LineStyle style = LineStyle::plain;
        bool keep = true;
        switch (tag) {
        case Tag::topic:
            style = LineStyle::topic;
            doc.topic_entries.push_back({std::string(rest), kept, EntryKind::topic});
            break;
        case Tag::subtopic:
            style = LineStyle::subtopic;
            doc.topic_entries.push_back({indented(rest), kept, EntryKind::subtopic});
            break;
        case Tag::keywords_above:
        case Tag::keywords_below: {
            const int line = tag == Tag::keywords_above ? std::max(kept - 2, 0) : kept;
            for (std::string_view item : list_items(rest))
                doc.topic_entries.push_back({indented(item), line, EntryKind::subtopic});
            keep = false;
            break;
        }
        case Tag::alias:
            for (std::string_view item : list_items(rest))
                doc.topic_aliases.push_back(
                    {indented(item), static_cast<int>(doc.topic_entries.size())});
            keep = false;
            break;
        case Tag::code: style = LineStyle::code; break;
        case Tag::highlight: style = LineStyle::highlight; break;
        case Tag::term: style = LineStyle::term; break;
        case Tag::none: break;
        }
        if (keep) {
            doc.doc_lines.push_back({std::string(rest), shown_length, style});
            // Every break counts two, as in shown_text, so start stays an offset into it even
            // where the source used a bare LF.
            shown_length += static_cast<int>(rest.size() + line_break.size());
        }
        // A zero-length line end marks the last line; after a final line end the next pass still
        // reads an empty line.
        if (end_length == 0) break;
        from = end + end_length;
    }
    // A <keywords2> line with no kept line after it points at the last line.
    const int last_line = std::max(static_cast<int>(doc.doc_lines.size()) - 1, 0);
    // A <keywords2> list at the end pointed one past the last kept line and is pulled back here.
    for (TopicEntry& e : doc.topic_entries) e.line = std::min(e.line, last_line);
    for (std::size_t i = 0; i < doc.doc_lines.size(); ++i) {
        // No break follows the last line, so shown_text ends at the last line's start plus its
        // length.
        if (i > 0) doc.shown_text += line_break;
        doc.shown_text += doc.doc_lines[i].text;
    }
    return doc;
}

std::string_view term_of(std::string_view line)
{
    // " - " wins over an earlier ": ", so "A: b - c" gives "A: b".
    std::size_t at = line.find(" - ");
    if (at == std::string_view::npos) at = line.find(": ");
    return line.substr(0, at);
}

std::string strip_leading_dash(std::string_view text)
{
    // "  - PRINT " gives "PRINT"; only one dash goes, so "--x" gives "-x".
    std::string_view t = text::trim(text);
    if (t.starts_with('-')) t.remove_prefix(1);
    return std::string(text::trim(t));
}

}   // namespace services
