#pragma once

#include <string>
#include <string_view>
#include <vector>

// The help documents: plain Latin-1 text whose lines may start with a tag.
//   <topic>, <subtopic>         a heading, kept, and an entry of the topic grid
//   <keywords1>, <keywords2>    a removed line of comma-ended words, each an entry
//                               of the kept line two above, or of the next kept line
//   <alias>                     a removed line of words that reach the latest entry
//   <style1>, <style2>, <style3> a kept line in the code, highlight or term style
// Lines end by the one rule of every reader (CR LF, a bare LF or a bare CR); a final
// line end leaves an empty last line. The shown text joins the lines with CR LF.
namespace services {

enum class LineStyle { plain = 0, topic = 1, subtopic = 2, code = 3, highlight = 4, term = 5 };

// A subtopic and a keyword are the same kind of entry everywhere.
enum class EntryKind { topic = 1, subtopic = 2 };

struct DocLine {
    std::string text;   // without its tag
    int start = 0;      // offset in the shown text; a line break counts two
    LineStyle style = LineStyle::plain;
};

struct TopicEntry {
    std::string text;   // a topic's text, or four blanks and the subtopic or keyword
    int line = 0;       // index into doc_lines
    EntryKind kind = EntryKind::topic;
};

struct TopicAlias {
    std::string text;   // four blanks and the alias word
    int entry = 0;      // 1-based entry it reaches, 0 when it came before any entry
};

struct HelpDocument {
    std::vector<DocLine> doc_lines;
    std::vector<TopicEntry> topic_entries;   // entry n is topic_entries[n - 1]
    std::vector<TopicAlias> topic_aliases;
    std::string shown_text;   // the kept lines joined with CR LF
};

// Every entry's line lies in doc_lines (line 0 when the document has no lines):
// a <keywords1> line near the top points at the first line, a <keywords2> line at
// the end at the last one. A list's last item needs no comma.
HelpDocument parse_help_text(std::string_view text);

// What a term line underlines: the text before its first " - ", else before its
// first ": ", else the whole line.
std::string_view term_of(std::string_view line);

// A grid row's tooltip and a contents link: trimmed, one leading "-" dropped,
// trimmed again.
std::string strip_leading_dash(std::string_view text);

}   // namespace services
