/*
 * Turns a parsed help document into two clipboard formats. export_html writes a whole page or only
 * its body, and export_rtf writes a chosen range of the shown text as rich text. Both take each
 * line's colour from style_colour and build their output line by line, HTML through body_line and
 * RTF through rtf_line. Their escaping helpers keep every byte of the output within 7-bit ASCII.
 * The HTML anchors are named by doc_lines index so the contents links reach them, and the RTF
 * colour table order must match the LineStyle numbers that rtf_colour_index returns.
 */
#include "services/help/help_export.h"

#include "services/help/help_style.h"

#include <algorithm>
#include <string>
#include <vector>

namespace services {
namespace {

constexpr std::string_view crlf = "\r\n";

// Bytes above 127 become decimal character references, so byte 0xE9 comes out as "&#233;", which
// under the declared iso-8859-1 charset is the same character; control bytes below 32 pass through
// unchanged.
std::string html_escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if (c < 128) out += ch;
            else out += "&#" + std::to_string(c) + ";";
        }
    }
    return out;
}

// The search resumes just past the inserted text, so anything `with` itself contains is never
// replaced again; four blanks searched for "  " give two replacements, at 0 and then at 2 of the
// original.
std::string replaced(std::string text, std::string_view what, std::string_view with)
{
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A code line keeps its indent: a TAB is three fixed blanks and each pair of
// blanks, from the left, two.
std::string code_blanks(const std::string& escaped)
{
    // TABs go first; the escaped text's entities hold no blank or TAB, so only the line's own
    // whitespace changes. Five blanks become two &nbsp; pairs and one ordinary blank.
    return replaced(replaced(escaped, "\t", "&nbsp;&nbsp;&nbsp;"), "  ", "&nbsp;&nbsp;");
}

// Each component is taken as 0..255 and written as two upper-case hex digits: {0, 150, 200} gives
// "#0096C8".
std::string html_colour(StyleRgb c)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (const int v : {c.red, c.green, c.blue}) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

// Every line begins with <br>, so the page's line breaks come from the markup and not from the CR
// LF that add puts between output lines.
std::string body_line(const DocLine& line)
{
    std::string e = html_escaped(line.text);
    // An empty line still gets a character after its <br>.
    if (e.empty()) e = "&nbsp;";
    const std::string colour = html_colour(style_colour(line.style));
    switch (line.style) {
    case LineStyle::plain: return "<br>" + e;
    case LineStyle::topic:
        return "<br><font color='" + colour + "'><b>&#9679; <u>" + e + "</u></b></font>";
    case LineStyle::subtopic:
    case LineStyle::highlight: return "<br><font color='" + colour + "'>" + e + "</font>";
    case LineStyle::code:
        // Code lines get three leading &nbsp; as their indent and the fixed font, and code_blanks
        // keeps their own blanks and TABs.
        return "<br><font face='" + std::string(code_font) + "' color='" + colour
               + "'>&nbsp;&nbsp;&nbsp;" + code_blanks(e) + "</font>";
    case LineStyle::term: {
        // The term and the rest are escaped separately because term_of measures bytes of the raw
        // text and escaping changes lengths: "KEY - text" underlines "KEY" and writes " - text"
        // plain.
        const std::string_view term = term_of(line.text);
        std::string t = html_escaped(term);
        // Only a wholly empty line gets the filler; a line that starts with " - " keeps an empty
        // underline.
        if (t.empty() && line.text.empty()) t = "&nbsp;";
        return "<br><font color='" + colour + "'><u>" + t + "</u></font>"
               + html_escaped(std::string_view(line.text).substr(term.size()));
    }
    }
    // Reached only for a style value outside the enum's named ones.
    return "<br>" + e;
}

void add(std::string& out, std::string_view line)
{
    out += line;
    out += crlf;
}

// Backslash and braces are escaped as RTF requires, a TAB becomes \tab, and every other byte below
// 32 or from 127 up becomes a \' escape in lower-case hex, so 0xE9 gives "\'e9" under the declared
// code page 1252.
std::string rtf_escaped(std::string_view text)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (ch == '\t') {
            out += "\\tab ";
        } else if (ch == '\n' || ch == '\r') {   // a bare LF or CR inside a line
            out += "\\line ";
        } else if (c < 32 || c >= 127) {
            out += "\\'";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Colour table index of a style; plain text takes the default colour 0.
int rtf_colour_index(LineStyle s)
{
    // This holds because export_rtf writes the colour table as an empty entry 0 followed by topic,
    // subtopic, code, highlight and term, the order of their LineStyle numbers 1 to 5.
    return s == LineStyle::plain ? 0 : static_cast<int>(s);
}

std::string rtf_run(std::string_view text, std::string_view format)
{
    // An empty slice writes nothing, so no empty groups appear; the blank after the format ends
    // its last control word before the text.
    if (text.empty()) return {};
    if (format.empty()) return rtf_escaped(text);
    return "{" + std::string(format) + " " + rtf_escaped(text) + "}";
}

std::string rtf_line(const DocLine& line, std::size_t from, std::size_t to)
{
    // from and to are byte offsets within this line, already clamped to its length by export_rtf.
    const std::string_view text = std::string_view(line.text).substr(from, to - from);
    const std::string colour = "\\cf" + std::to_string(rtf_colour_index(line.style));
    switch (line.style) {
    case LineStyle::plain: return rtf_run(text, "");
    case LineStyle::topic: return rtf_run(text, colour + "\\b\\ul");
    case LineStyle::subtopic:
    case LineStyle::highlight: return rtf_run(text, colour);
    case LineStyle::code: return rtf_run(text, "\\f1" + colour);
    case LineStyle::term: {
        // The term's end is clamped into the slice, so a range starting inside or past the term
        // underlines only what it holds: for "KEY - desc" with from 1 and to 8 the end is 3, "EY"
        // is underlined and " - de" is plain.
        const std::size_t term_end = std::clamp(term_of(line.text).size(), from, to);
        return rtf_run(text.substr(0, term_end - from), colour + "\\ul")
               + rtf_run(text.substr(term_end - from), "");
    }
    }
    return rtf_run(text, "");
}

}   // namespace

// Output comes in a fixed order: the optional head and table, the centred block of app title and
// caption, the contents list, the body lines, and the optional end. Every output line goes through
// add, so each ends with CR LF.
std::string export_html(const HelpDocument& doc, std::string_view app_title,
                        std::string_view caption, bool body_only)
{
    const std::string title = html_escaped(app_title);
    const std::string heading = html_escaped(caption);
    std::string out;
    if (!body_only) {
        for (const char* l : {"<html>", "<head>",
                              "<meta http-equiv='Content-Type' content='text/html; "
                              "charset=iso-8859-1'>"})
            add(out, l);
        add(out, "<title>" + title + " " + heading + "</title>");
        for (const char* l : {"</head>", "<body>", "<center>",
                              "<table width='600' border='0' cellpadding='5' cellspacing='0' "
                              "cols='1'>",
                              "<tr><td valign='top'>", ""})
            add(out, l);
    }
    add(out, "<p align='center'>");
    add(out, "<font face='Microsoft Sans Serif' size=+2><b>");
    add(out, "<br>" + title);
    add(out, "<br>" + heading);
    for (const char* l :
         {"</b></font>", "</p>", "", "<p align='left'>",
          "<font face='Microsoft Sans Serif' size=-1>", "<br><b>Table Of Contents:</b>"})
        add(out, l);

    const std::string topic_colour = html_colour(style_colour(LineStyle::topic));
    const std::string subtopic_colour = html_colour(style_colour(LineStyle::subtopic));
    // Starts true, so subtopics ahead of any topic also begin on a new line.
    bool first_after_topic = true;
    for (const TopicEntry& e : doc.topic_entries) {
        // Links name the entry's doc_lines index, the same number the body's anchors carry.
        const std::string href = "<a href='#" + std::to_string(e.line) + "'>";
        const std::string t = html_escaped(strip_leading_dash(e.text));
        if (e.kind == EntryKind::topic) {
            add(out, "<br><br>" + href + "<font color='" + topic_colour + "'><b>" + t
                         + "</b></font></a>");
            first_after_topic = true;
        } else {
            // The first subtopic after a topic starts a new line; later ones run on in that line,
            // each followed by a comma.
            add(out, std::string(first_after_topic ? "<br>" : "") + href + "<font color='"
                         + subtopic_colour + "'>" + t + "</font></a>,");
            first_after_topic = false;
        }
    }
    for (const char* l :
         {"</font>", "</p>", "", "<p align='left'>", "<font face='Microsoft Sans Serif' size=-1>"})
        add(out, l);

    // Each line gets at most one anchor even when several entries point at it; an entry line
    // outside doc_lines is skipped, not indexed.
    std::vector<bool> anchored(doc.doc_lines.size(), false);
    for (const TopicEntry& e : doc.topic_entries)
        if (e.line >= 0 && static_cast<std::size_t>(e.line) < anchored.size())
            anchored[static_cast<std::size_t>(e.line)] = true;
    for (std::size_t d = 0; d < doc.doc_lines.size(); ++d) {
        if (anchored[d]) add(out, "<a name='" + std::to_string(d) + "'></a>");
        add(out, body_line(doc.doc_lines[d]));
    }
    add(out, "</font>");
    add(out, "</p>");
    if (!body_only) {
        for (const char* l : {"", "</td></tr>", "</table>", "</center>", "</body>", "</html>"})
            add(out, l);
    }
    return out;
}

// from and to are offsets into shown_text, where each line break counts two, as DocLine::start
// does. A line is written with its slice and, when the break after it is in the range, a \par.
// Lines wholly outside the range are left out.
std::string export_rtf(const HelpDocument& doc, int from, int to, const RtfFont& font)
{
    // Font 0 is the caller's font, its name escaped; font 1 is the code font that rtf_line selects
    // with \f1.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil "
                      + rtf_escaped(font.name) + ";}{\\f1\\fmodern " + std::string(code_font)
                      + ";}}\r\n{\\colortbl ;";
    for (const LineStyle s : {LineStyle::topic, LineStyle::subtopic, LineStyle::code,
                              LineStyle::highlight, LineStyle::term}) {
        const StyleRgb c = style_colour(s);
        out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue"
               + std::to_string(c.blue) + ";";
    }
    // \fs counts half-points, so 8 points gives \fs16.
    out += "}\r\n\\f0\\fs" + std::to_string(font.points * 2) + "\r\n";
    std::string tabs;
    // The tab stops are repeated on every paragraph because each \pard resets paragraph
    // formatting.
    for (const int t : tab_stops_twips) tabs += "\\tx" + std::to_string(t);
    const std::size_t count = doc.doc_lines.size();
    for (std::size_t d = 0; d < count; ++d) {
        const DocLine& line = doc.doc_lines[d];
        const int length = static_cast<int>(line.text.size());
        const int end = line.start + length;
        // a and b are the range clamped into this line: a line starting at 10 with length 6, from
        // 12 and to 30, gives a 2 and b 6.
        const int a = std::clamp(from - line.start, 0, length);
        const int b = std::clamp(to - line.start, 0, length);
        // The break after this line is in the range when the range ends beyond the line's end and
        // starts before the next line's start at end + 2. The last line never gets one, so the
        // output does not end with an empty paragraph.
        const bool line_break = d + 1 < count && to > end && from < end + 2;
        // A line with no selected characters and no selected break is skipped, so lines around the
        // range are not written.
        if (a >= b && !line_break) continue;
        out += "\\pard" + tabs;
        if (line.style == LineStyle::code) out += "\\li" + std::to_string(code_indent_twips);
        out += " " + rtf_line(line, static_cast<std::size_t>(a), static_cast<std::size_t>(b));
        if (line_break) out += "\\par\r\n";
    }
    // Closes the group opened by {\rtf1.
    out += "}";
    return out;
}

}   // namespace services
